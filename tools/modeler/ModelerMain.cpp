// korsavia_modeler - writes the geometry file and the render-object description of each model
// source into a game folder's "Data/Meshes".
//
//   korsavia_modeler --game <game folder> <source.model>...
//
// Exits with 1 on the first source that cannot be read or written, after saying why.
#include "PGeometryWriter.h"
#include "PModelSource.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string game;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc)
            game = argv[++i];
        else
            sources.push_back(std::filesystem::absolute(argv[i]).string());
    }
    if (game.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: korsavia_modeler --game <game folder> <source.model>...\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(game, error);
    std::filesystem::current_path(game, error);
    if (error) {
        std::fprintf(stderr, "korsavia_modeler: cannot enter %s\n", game.c_str());
        return 1;
    }
    for (const std::string& source : sources) {
        SPModel model;
        std::string message;
        if (!CPModelSource::Load(source, model, message)) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), message.c_str());
            return 1;
        }
        if (CPGeometryWriter::Save(model) != 0) {
            std::fprintf(stderr, "%s: cannot write %s or %s\n", source.c_str(), model.geometryFile.c_str(),
                         model.descriptionFile.c_str());
            return 1;
        }
    }
    return 0;
}
