// ImageFiles.h - small image files of every format the decoders read, made in memory: the
// fixtures of the decoder tests and the seeds of the image fuzz corpora. Most show the same
// 2x2 picture.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace image_files {

using Bytes = std::vector<uint8_t>;

// The 2x2 test picture, top row first: red, green / blue, half-transparent white.
constexpr DWORD kPicture[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

void Put16(Bytes& b, unsigned v);                // little-endian
void Put32(Bytes& b, uint32_t v);
void PutBgr(Bytes& b, DWORD c);                  // blue, green, red

Bytes TgaHeader(uint8_t type, uint8_t bits, uint8_t descriptor, uint16_t width = 2, uint16_t height = 2);
Bytes Tga24BottomUp();
Bytes Tga32TopDown();
Bytes Tga32Rle();
Bytes TgaGrey();
Bytes Bmp(uint16_t bits, bool topDown);          // 8 (palette), 24 or 32 bits
Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t flags, uint32_t fourCC, uint32_t bits,
                std::initializer_list<uint32_t> masks);
Bytes DdsArgb();
// One 4x4 block: colours red and blue; texel i takes palette index (i % 4).
Bytes Dxt(uint32_t fourCC, bool transparentMode);
Bytes Png(bool alpha);
Bytes Jpeg(uint8_t r, uint8_t g, uint8_t b);     // 8x8 of one colour
// A 68-byte PNG (true colour with alpha, one tiny data chunk) whose header says width x height.
Bytes PngClaiming(uint32_t width, uint32_t height);
// A 2x2 PNG of 16 bits a sample: colour type 0 (grey), 2 (RGB), 4 (grey and alpha) or 6 (RGBA),
// samples row by row; gama (0: no chunk) is the gAMA chunk's value (45455 for 1 / 2.2).
Bytes Png16(uint8_t colourType, const std::vector<uint16_t>& samples, uint32_t gama = 0);
// The 8x8 JPEG with a frame header that says width x height.
Bytes JpegClaiming(uint16_t width, uint16_t height);
// A 24-bit BMP header (and no pixels) that says width x height.
Bytes BmpClaiming(int32_t width, int32_t height);
// A grey width x height progressive JPEG of `scans` scans (2 to 64): the DC coefficients, then
// the AC ones 1 to 63 in scans - 1 bands.
Bytes ProgressiveJpeg(uint16_t width, uint16_t height, int scans);
// ProgressiveJpeg(width, height, 10) with the header of its last scan repeated `repeats` times
// more, each with six bytes of data (16 bytes a repeat): every repeat is a walk of the image.
Bytes JpegRepeatingItsLastScan(uint16_t width, uint16_t height, int repeats);
// A PNG written by libpng: 8 or 16 bits a sample of grey, RGB or RGBA (colourType 0, 2 or 6),
// Adam7-interlaced or not, of a pattern that differs from texel to texel.
Bytes PngWritten(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, bool interlaced);
// The PNG with its image data inflated, `runOn` zero bytes put after its rows, deflated again
// into IDAT chunks whose last holds the stream's last `lastChunk` bytes (0: one chunk).
Bytes WithImageData(const Bytes& png, size_t runOn, size_t lastChunk);
// The PNG with `chunks` zTXt chunks after its header, each of a text that inflates to
// `textBytes` bytes.
Bytes WithCompressedText(const Bytes& png, int chunks, size_t textBytes);
// A whole PNG of width x height black pixels of 1-bit grey: deflate shrinks it some thousand
// times (8192 x 8192 in 8 KB), within the ratio the decoder allows.
Bytes BlankOneBitPng(uint32_t width, uint32_t height);

} // namespace image_files
