// PImageWriter.h - an RGBA image in memory, written as an uncompressed TGA or as a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SPImage {
    int                  width = 0;
    int                  height = 0;
    std::vector<uint8_t> rgba;                   // rows from the top, 4 bytes a pixel

    SPImage() = default;
    SPImage(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 255) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

class CPImageWriter {
public:
    // The bytes of an uncompressed TGA: 32-bit with alpha, or 24-bit without.
    static std::vector<uint8_t> Tga(const SPImage& image, bool alpha);
    // Writes a PNG file (RGBA, or RGB without alpha) at path; false when it cannot.
    static bool SavePng(const SPImage& image, const std::string& path, bool alpha);
};
