// PImageDecoder.h - image files in memory to SPImage: PNG (libpng), JPEG (libjpeg), and our own
// readers of TGA (true-colour and grey, raw and run-length), BMP (8-bit palette, 24 and
// 32 bits) and DDS (32/24-bit uncompressed, DXT1, DXT3, DXT5; the top level only).
//
// Every size in a header is checked before anything is read or sized from it: first against
// the one bound of every format (kMaxImageSide a side, kMaxImagePixels in all; the refusal's
// line names the file, PImageSource.h), then against the bytes present: TGA, BMP and DDS
// against the pixel bytes they must hold, PNG and JPEG against the most their compression can
// give from the file's size (the limit is beside each decoder). A malformed file logs one line
// ("IMAGE: <format>: why") and the call answers false.
//
// The work is bounded by the picture too, not only its memory: every decoder's work follows the
// bytes it reads or the texels it makes. Where a format lets a few bytes make much work, the
// decoder stops it: a JPEG holds at most kMaxJpegScans scans, and a PNG is inflated no further
// than its rows, its text and other ancillary chunks passed over unread (beside each decoder).
#pragma once
#include "platform/d3d/PImage.h"

#include <cstddef>
#include <cstdint>

// Finds the format from the content (signatures; a file with none is read as TGA).
bool DecodeImage(const uint8_t* data, size_t size, SPImage& image);

bool DecodePng(const uint8_t* data, size_t size, SPImage& image);
bool DecodeJpeg(const uint8_t* data, size_t size, SPImage& image);
// The most scans a JPEG may hold: libjpeg walks the whole image once a scan (PJpegDecoder.cpp).
constexpr int kMaxJpegScans = 32;
bool DecodeTga(const uint8_t* data, size_t size, SPImage& image);
bool DecodeBmp(const uint8_t* data, size_t size, SPImage& image);
bool DecodeDds(const uint8_t* data, size_t size, SPImage& image);

// True when both sides are 1 to kMaxImageSide and the texels at most kMaxImagePixels; else
// logs for that format, naming the file. Decoders call it as soon as the header gives the size,
// then check the bytes present, and only then PrepareImage, so no header makes them allocate.
bool CheckImageSize(const char* format, uint64_t width, uint64_t height);
// CheckImageSize, then sizes the image (pixels zeroed).
bool PrepareImage(const char* format, uint64_t width, uint64_t height, SPImage& image);

// A channel of a texel read through its bit mask, scaled to 0..255; `absent` when the mask is 0.
DWORD MaskedChannel(uint32_t value, uint32_t mask, DWORD absent);
