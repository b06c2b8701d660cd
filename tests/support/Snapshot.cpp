#include "support/Snapshot.h"

#include "PImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

void SaveSnapshot(const std::vector<DWORD>& pixels, int width, int height, const std::string& name)
{
    const char* folder = std::getenv("KORSAVIA_SNAPSHOT_DIR");
    if (!folder || pixels.size() != size_t(width) * size_t(height))
        return;
    SPImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[size_t(y) * size_t(width) + size_t(x)];
            uint8_t* out = image.At(x, y);
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
    EXPECT_TRUE(CPImageWriter::SavePng(image, std::string(folder) + "/" + name + ".png", false)) << name;
}
