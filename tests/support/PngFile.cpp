#include "support/PngFile.h"

#include "app/PAppScriptFunctions.h"

#include <cstdio>
#include <filesystem>

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<uint8_t> png;
    if (!EncodePng(pixels, width, height, png))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

std::string TestPicturePath(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(KORSAVIA_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
}
