// PNG through libpng's simplified reader: any PNG becomes 8-bit BGRA.
//
// Levels: the reader takes a file without a colour-space chunk (gAMA, sRGB, iCCP) for sRGB when
// its samples have 8 bits or fewer, but for linear light when they have 16, and then brightens
// them on the way to 8 bits (grey 68 would come out 140). A 16-bit file gives no gamma, so none
// is applied: such a file is read as if it carried an sRGB chunk, which keeps its levels, as
// other readers keep them.
//
// Allocation limit: the image data is deflate-compressed, and deflate never expands more than
// 1032 to 1, so the filtered rows the header promises (one filter byte and the packed samples
// per row) may be at most kMaxDeflateRatio times the file's size. A header that promises more
// is refused before the image is sized.
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr size_t   kIhdrDepth = 24;              // after the signature, length, type, width, height

// The bytes of the unfiltered image data the header promises (not interlaced: the least).
uint64_t PromisedRowBytes(const uint8_t* data, uint64_t width, uint64_t height)
{
    const unsigned depth = data[kIhdrDepth];
    const unsigned colourType = data[kIhdrDepth + 1];
    const unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    return height * (1 + (width * depth * channels + 7) / 8);
}

constexpr size_t kSignature = 8;
constexpr size_t kIhdrEnd = kSignature + 4 + 4 + 13 + 4;   // length, type, header, CRC

uint32_t ReadBig32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Whether a chunk before the image data gives the samples' transfer function.
bool HasColourSpace(const uint8_t* data, size_t size)
{
    for (size_t at = kSignature; size - at >= 12;) {
        const uint32_t length = ReadBig32(data + at);
        const uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0)
            return false;
        if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
            std::memcmp(type, "iCCP", 4) == 0)
            return true;
        if (length > size - at - 12)
            return false;                        // cut short: libpng reports it
        at += 12 + size_t(length);
    }
    return false;
}

// The file with an sRGB chunk (perceptual) right after its header.
std::vector<uint8_t> WithSrgbChunk(const uint8_t* data, size_t size)
{
    const uint8_t chunk[9] = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};   // length, type, intent
    std::vector<uint8_t> out(data, data + kIhdrEnd);
    out.insert(out.end(), chunk, chunk + sizeof(chunk));
    const uLong crc = crc32(0, chunk + 4, 5);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(crc >> shift));
    out.insert(out.end(), data + kIhdrEnd, data + size);
    return out;
}

// Starts reading; false (logged) when the file is no PNG libpng can read.
bool BeginRead(png_image& png, const uint8_t* data, size_t size)
{
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size))
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: PNG: %s", png.message);
    return false;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, SPImage& image)
{
    png_image png;
    if (!BeginRead(png, data, size))
        return false;
    std::vector<uint8_t> srgb;                   // the copy read instead, when one is needed
    if (data[kIhdrDepth] == 16 && !HasColourSpace(data, size)) {
        png_image_free(&png);
        srgb = WithSrgbChunk(data, size);
        if (!BeginRead(png, srgb.data(), srgb.size()))
            return false;
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!CheckImageSize("PNG", png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    if (PromisedRowBytes(data, png.width, png.height) > uint64_t(size) * kMaxDeflateRatio) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: PNG: %ux%u image in a file of %zu bytes", png.width, png.height, size);
        png_image_free(&png);
        return false;
    }
    PrepareImage("PNG", png.width, png.height, image);
    png.format = PNG_FORMAT_BGRA;                // memory order of 0xAARRGGBB texels
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), png_int_32(image.width * 4), nullptr)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: PNG: %s", png.message);
        png_image_free(&png);
        return false;
    }
    image.hasAlpha = alpha;
    return true;
}
