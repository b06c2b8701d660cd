// PLevelSource.h - a level as the level tool sees it: its size, its sun and its object records,
// read from the authored text source (docs/level-files.md) or filled in by code (test fixtures).
//
// Rotations are the objects' rotations in the world; the writer turns them into the file's
// quaternions (the loader conjugates those of level objects and checkpoints, not the car's).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SPLevelRecord {
    std::string name;                            // as written into the file, digits and all
    float       x = 0.0f, y = 0.0f, z = 0.0f;
    float       qx = 0.0f, qy = 0.0f, qz = 0.0f, qw = 1.0f; // world rotation
    // The file's quaternion as given, bypassing the rotation rule (damaged-file fixtures).
    bool        raw = false;
};

struct SPLevelSource {
    float    width = 0.0f;                       // along x; a multiple of 10
    float    depth = 0.0f;                       // along y; a multiple of 10
    bool     hasSun = false;
    uint8_t  sunRed = 255, sunGreen = 255, sunBlue = 255;
    float    sunX = 0.3f, sunY = 0.4f, sunZ = -1.0f; // the direction the light travels
    // Light records written: 0 without a sun, else 1 (the sun) plus filler records that the
    // loader skips; -1: 1 when hasSun, else 0.
    int      lightCount = -1;
    // The recipe of the ground textures (CPLevelGroundTextures): "fields", "desert" or "snow".
    std::string ground = "fields";
    std::vector<SPLevelRecord> records;          // in file order

    // Appends a record at (x, y, z) turned by heading degrees about z: the compass bearing the
    // model faces, clockwise seen from above in the left-handed world (0 faces north, -y; 90
    // east, +x; 180 south, +y).
    SPLevelRecord& Add(const std::string& name, float x, float y, float z, float heading = 0.0f);
};

class CPLevelSource {
public:
    // Reads the text source. False with error set to "line N: why" for a line that cannot be
    // read, a size that is not a positive multiple of 10, an object outside the level, an
    // object line before the size, or a ground without a recipe.
    static bool Parse(const std::string& text, SPLevelSource& out, std::string& error);
    // The promises every level keeps (docs/level-files.md): the car's start lies at least
    // kStartMargin inside every edge, so it does not start against the border; every checkpoint
    // lies inside the fog ring (kBorderDepth from every edge), where the car can reach it. False
    // with error naming the record and the rule it breaks.
    static bool CheckPlayable(const SPLevelSource& level, std::string& error);
    static constexpr float kStartMargin = 25.0f;
    static constexpr float kBorderDepth = 10.0f;
    // Whether the ground textures have a recipe of that name.
    static bool IsGround(const std::string& name);
    // The base name that decides a record's kind: the name without its trailing digits.
    static std::string BaseName(const std::string& name);
};
