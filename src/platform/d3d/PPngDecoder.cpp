// PNG through libpng's simplified reader: any PNG becomes 8-bit BGRA.
//
// Allocation limit: the image data is deflate-compressed, and deflate never expands more than
// 1032 to 1, so the filtered rows the header promises (one filter byte and the packed samples
// per row) may be at most kMaxDeflateRatio times the file's size. A header that promises more
// is refused before the image is sized.
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

#include <png.h>

#include <cstring>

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

} // namespace

bool DecodePng(const uint8_t* data, size_t size, SPImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        GetLog().Printf(0, "IMAGE: PNG: %s", png.message);
        return false;
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!CheckImageSize("PNG", png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    if (PromisedRowBytes(data, png.width, png.height) > uint64_t(size) * kMaxDeflateRatio) {
        GetLog().Printf(0, "IMAGE: PNG: %ux%u image in a file of %zu bytes", png.width, png.height, size);
        png_image_free(&png);
        return false;
    }
    PrepareImage("PNG", png.width, png.height, image);
    png.format = PNG_FORMAT_BGRA;                // memory order of 0xAARRGGBB texels
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), png_int_32(image.width * 4), nullptr)) {
        GetLog().Printf(0, "IMAGE: PNG: %s", png.message);
        png_image_free(&png);
        return false;
    }
    image.hasAlpha = alpha;
    return true;
}
