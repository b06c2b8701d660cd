// PNG through libpng's simplified reader: any PNG becomes 8-bit BGRA.
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

#include <png.h>

#include <cstring>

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
    if (!PrepareImage("PNG", png.width, png.height, image)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;                // memory order of 0xAARRGGBB texels
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), png_int_32(image.width * 4), nullptr)) {
        GetLog().Printf(0, "IMAGE: PNG: %s", png.message);
        png_image_free(&png);
        return false;
    }
    image.hasAlpha = alpha;
    return true;
}
