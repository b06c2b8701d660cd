// PLevelWriter.h - writes a level as a ".lvl" file (layout in docs/level-files.md).
#pragma once
#include "PLevelSource.h"

#include <cstdint>
#include <string>
#include <vector>

class CPLevelWriter {
public:
    static constexpr int kLightRecordBytes = 52;  // the first light
    static constexpr int kExtraLightBytes = 28;   // every further light, skipped by the loader

    // The bytes of the file.
    static std::vector<uint8_t> Bytes(const SPLevelSource& level);
    // Writes the file at a game path ("Data\Levels\level1.lvl") through the safe writer; the
    // folders on the way are made. False when it cannot be written.
    static bool Save(const SPLevelSource& level, const std::string& gamePath);
};
