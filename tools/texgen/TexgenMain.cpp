// korsavia_texgen - draws the demo textures into a game folder's "Data/Textures".
//
//   korsavia_texgen --game <game folder> [--png <folder>]
//
// With --png every texture is also written as a PNG into that folder, to look at.
#include "PTextureGenerator.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string game, png;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--game") == 0)
            game = argv[i + 1];
        else if (std::strcmp(argv[i], "--png") == 0)
            png = std::filesystem::absolute(argv[i + 1]).string();
    }
    if (game.empty()) {
        std::fprintf(stderr, "usage: korsavia_texgen --game <game folder> [--png <folder>]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(game, error);
    std::filesystem::current_path(game, error);
    if (error || !CPTextureGenerator::SaveAll()) {
        std::fprintf(stderr, "korsavia_texgen: cannot write the textures into %s\n", game.c_str());
        return 1;
    }
    if (!png.empty()) {
        std::filesystem::create_directories(png, error);
        for (const std::string& name : CPTextureGenerator::GetNames()) {
            SPImage image;
            bool alpha = false;
            CPTextureGenerator::Make(name, image, alpha);
            CPImageWriter::SavePng(image, png + "/" + name.substr(0, name.find('.')) + ".png", alpha);
        }
    }
    return 0;
}
