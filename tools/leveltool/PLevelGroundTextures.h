// PLevelGroundTextures.h - the ground textures of a level, drawn from its source by the recipe
// its "ground" line names: the colour map "<level>\color.dds" (fields, desert or snow, with the
// route from the car's start through the checkpoints painted in as a road or track) and the
// two grain textures "detail1.dds" and "detail2.dds".
#pragma once
#include "PImageWriter.h"
#include "PLevelSource.h"

#include <cstdint>
#include <string>
#include <vector>

class CPLevelGroundTextures {
public:
    static constexpr int kColourSize = 256;      // texels across the whole level
    static constexpr int kDetailSize = 128;      // texels across one land tile

    // The colour map: u grows with x, v falls as y grows (row 0 is the level's +y edge).
    static SPImage Colour(const SPLevelSource& level, uint32_t seed);
    // Grain around the neutral grey of the land effect (128) for the ground recipe: detail1 is
    // multiplied in (x2), detail2 added (signed).
    static SPImage Detail(int which, uint32_t seed, const std::string& ground = "fields");
    // The bytes of an uncompressed 32-bit DDS (A8R8G8B8) of the image.
    static std::vector<uint8_t> Dds(const SPImage& image);
    // Writes the three textures into "Data\Textures\<levelName>\" (folders made); false when
    // one cannot be written.
    static bool SaveAll(const SPLevelSource& level, const std::string& levelName);
};
