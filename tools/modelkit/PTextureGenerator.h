// PTextureGenerator.h - the demo textures, drawn from recipes by name with the project's
// random generator (so every build makes the same pictures).
#pragma once
#include "PImageWriter.h"

#include <string>
#include <vector>

class CPTextureGenerator {
public:
    // The names of every recipe ("crate.tga", "glow.tga", ...).
    static std::vector<std::string> GetNames();
    // The picture of that name; false for a name without a recipe. alpha: the file keeps an
    // alpha channel (glows).
    static bool Make(const std::string& name, SPImage& image, bool& alpha);
    // Writes every recipe as a TGA into "Data\Textures" below the working directory (folders
    // made) through the engine's safe writer; false when one cannot be written.
    static bool SaveAll();
};
