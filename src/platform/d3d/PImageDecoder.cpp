/*
 * Sends bytes to a format decoder by their signature and holds the size checks all decoders share:
 * CheckImageSize bounds a header's sides and texel count, and PrepareImage sizes the image only
 * after that check passes.
 */
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"
#include "platform/d3d/PImageSource.h"

#include <cstring>

bool CheckImageSize(const char* format, uint64_t width, uint64_t height)
{
    // Each side is bounded before the product is taken, so the 64-bit product cannot overflow.
    // Example: 4096 x 1024 is exactly 4 Mi texels and passes; 4096 x 1025 is refused.
    if (width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image,
                    "IMAGE: %s%s: %llu x %llu pixels, where an image has 1 to %u a side and %llu in all; not decoded",
                    CPImageSource::LogPrefix().c_str(), format, (unsigned long long)width, (unsigned long long)height,
                    kMaxImageSide, (unsigned long long)kMaxImagePixels);
    return false;
}

bool PrepareImage(const char* format, uint64_t width, uint64_t height, SPImage& image)
{
    if (!CheckImageSize(format, width, height))
        return false;
    image.width = UINT(width);
    image.height = UINT(height);
    image.pixels.assign(size_t(width) * size_t(height), 0);
    image.hasAlpha = false;
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, SPImage& image)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A null or empty buffer is refused before any signature is compared.
    if (!data || size == 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: empty file");
        return false;
    }
    // Each signature test first checks that the file holds that many bytes; TGA has no signature,
    // so it is the fallback.
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
        return DecodePng(data, size, image);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return DecodeJpeg(data, size, image);
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
        return DecodeDds(data, size, image);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, image);
    return DecodeTga(data, size, image);
}

DWORD MaskedChannel(uint32_t value, uint32_t mask, DWORD absent)
{
    if (mask == 0)
        return absent;
    int shift = 0;
    // The mask is nonzero here, so this loop stops at its lowest set bit.
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    // The 64-bit product keeps a 32-bit channel times 255 from overflowing, and adding max / 2
    // rounds. Example: mask 0x7C00 gives shift 10 and max 31; a channel of 16 gives (4080 + 15) /
    // 31 = 132.
    return DWORD((uint64_t((value & mask) >> shift) * 255 + max / 2) / max);
}
