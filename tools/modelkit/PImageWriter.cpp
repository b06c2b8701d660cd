/*
 * Turns an SPImage's RGBA bytes into image files. Tga builds an uncompressed TGA in memory,
 * reordering each pixel to blue, green, red (and alpha). SavePng streams the same rows through
 * libpng into a file, packing only three bytes a pixel when alpha is off.
 */
#include "PImageWriter.h"

#include <png.h>

#include <cstdio>

std::vector<uint8_t> CPImageWriter::Tga(const SPImage& image, bool alpha)
{
    // The 18-byte TGA header starts zeroed, and width and height go in little-endian at offsets 12
    // to 15.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;                                  // uncompressed true colour
    out[12] = uint8_t(image.width);
    out[13] = uint8_t(image.width >> 8);
    out[14] = uint8_t(image.height);
    out[15] = uint8_t(image.height >> 8);
    out[16] = alpha ? 32 : 24;
    out[17] = uint8_t((alpha ? 8 : 0) | 0x20);   // alpha bits; rows from the top
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            // TGA stores blue, green, red, so each pixel's first three RGBA bytes are written in
            // reverse.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (alpha)
                out.push_back(p[3]);
        }
    }
    return out;
}

bool CPImageWriter::SavePng(const SPImage& image, const std::string& path, bool alpha)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<uint8_t> row(size_t(image.width) * 4);   // made before the error jump point
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A later libpng error longjmps back here with setjmp nonzero, so this one branch frees the
    // structs and closes the file for setup and write failures alike.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        size_t k = 0;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            // Without alpha only three bytes of each pixel are packed, so just the first 3 × width
            // bytes of row are used.
            for (int c = 0; c < (alpha ? 4 : 3); ++c)
                row[k++] = p[c];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes can still fail to reach the file at close, so fclose's result decides the
    // answer.
    return std::fclose(file) == 0;
}
