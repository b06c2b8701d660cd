// korsavia_leveltool - turns level sources (levels/*.level) into ".lvl" files and the levels'
// ground textures in a game folder.
//
//   korsavia_leveltool --game <game folder> [--png <folder>] <source.level>...
//
// A level is named after its source file ("level1.level" gives "Data\Levels\level1.lvl" and
// "Data\Textures\level1\color.dds", "detail1.dds", "detail2.dds"). A source with a faulty line
// is refused with its line number, one whose start or checkpoints break the level's promises
// (CPLevelSource::CheckPlayable) with the record's name; nothing of it is written. With --png
// the colour maps are also written as PNGs into that folder, to look at: each shows its level
// from above, north (-y) at the top and east (+x) on the right, as the game's picture has it.
#include "PLevelGroundTextures.h"
#include "PLevelSource.h"
#include "PLevelWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The colour map as seen from above: its rows run from the level's +y (south) edge, so they
// are turned upside down to put north at the top.
SPImage FromAbove(const SPImage& map)
{
    SPImage view(map.width, map.height);
    const size_t row = size_t(map.width) * 4;
    for (int y = 0; y < map.height; ++y)
        std::copy_n(map.rgba.begin() + std::ptrdiff_t(row * size_t(y)), row,
                    view.rgba.begin() + std::ptrdiff_t(row * size_t(map.height - 1 - y)));
    return view;
}

}   // namespace

int main(int argc, char** argv)
{
    std::string game, png;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc)
            game = argv[++i];
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = std::filesystem::absolute(argv[++i]).string();
        else
            sources.push_back(std::filesystem::absolute(argv[i]).string());
    }
    if (game.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: korsavia_leveltool --game <game folder> [--png <folder>] <source.level>...\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(game, error);
    std::filesystem::current_path(game, error);
    if (error) {
        std::fprintf(stderr, "korsavia_leveltool: cannot enter %s\n", game.c_str());
        return 1;
    }
    int result = 0;
    for (const std::string& path : sources) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SPLevelSource level;
        std::string why;
        if (!in || !CPLevelSource::Parse(text.str(), level, why) || !CPLevelSource::CheckPlayable(level, why)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), in ? why.c_str() : "cannot be read");
            result = 1;
            continue;
        }
        const std::string name = std::filesystem::path(path).stem().string();
        if (!CPLevelWriter::Save(level, "Data\\Levels\\" + name + ".lvl") ||
            !CPLevelGroundTextures::SaveAll(level, name)) {
            std::fprintf(stderr, "korsavia_leveltool: cannot write the level %s\n", name.c_str());
            result = 1;
            continue;
        }
        if (!png.empty()) {
            std::filesystem::create_directories(png, error);
            CPImageWriter::SavePng(FromAbove(CPLevelGroundTextures::Colour(level, 11)), png + "/" + name + "_color.png",
                                   false);
        }
    }
    return result;
}
