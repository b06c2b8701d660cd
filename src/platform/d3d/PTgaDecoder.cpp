// TGA: true-colour (16, 24, 32 bits) and grey (8 bits) images, raw or run-length encoded.
#include "base/PByteReader.h"
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

#include <algorithm>

namespace {

// Descriptor bit 5: when it is clear, rows are stored bottom first and DecodeTga flips them.
constexpr uint8_t kTopLeftOrigin = 0x20;
// Descriptor bit 4: when it is set, each row is stored right to left and DecodeTga reverses it.
constexpr uint8_t kRightToLeft = 0x10;

// Holds only the header fields the decoder uses; the first map entry and the origin are read and
// dropped.
struct SPTgaHeader {
    uint8_t  idLength, colourMapType, imageType;
    uint16_t mapLength;
    uint8_t  mapEntryBits;
    uint16_t width, height;
    uint8_t  bits, descriptor;
};

// Types 9 and above count as run-length encoded; ReadHeader lets through only 10 and 11 of them.
bool IsRle(uint8_t type) { return type >= 9; }
bool IsGrey(uint8_t type) { return type == 3 || type == 11; }

// The fields are filled even when the header is rejected, so the caller can log the type and
// depth; true only when every read succeeded, the colour map type is 0 or 1, and the type and
// depth pair as true colour (2 or 10 with 16, 24 or 32 bits) or grey (3 or 11 with 8 bits).
bool ReadHeader(CPByteReader& in, SPTgaHeader& h)
{
    h.idLength = in.ReadU8();
    h.colourMapType = in.ReadU8();
    h.imageType = in.ReadU8();
    in.ReadU16();                                    // first map entry
    h.mapLength = in.ReadU16();
    h.mapEntryBits = in.ReadU8();
    in.ReadUInt();                                    // x and y origin
    h.width = in.ReadU16();
    h.height = in.ReadU16();
    h.bits = in.ReadU8();
    h.descriptor = in.ReadU8();
    const bool colour = (h.imageType == 2 || h.imageType == 10) && (h.bits == 16 || h.bits == 24 || h.bits == 32);
    const bool grey = IsGrey(h.imageType) && h.bits == 8;
    return !in.HasFailed() && h.colourMapType <= 1 && (colour || grey);
}

// Returns 0xAARRGGBB: grey is copied into all three channels, 24-bit data is stored B, G, R, and
// 16-bit fields widen by repeating their top bits (31 becomes 248|7 = 255, 16 becomes 128|4 =
// 132), with bit 15 as alpha only when keepAlpha is set.
DWORD ReadTexel(CPByteReader& in, uint8_t bits, bool keepAlpha)
{
    switch (bits) {
    case 8: {
        const DWORD g = in.ReadU8();
        return 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    case 16: {
        const DWORD v = in.ReadU16();
        auto expand = [](DWORD c) { return (c << 3) | (c >> 2); };
        const DWORD a = keepAlpha ? ((v & 0x8000) ? 0xFFu : 0u) : 0xFFu;
        return (a << 24) | (expand((v >> 10) & 31) << 16) | (expand((v >> 5) & 31) << 8) | expand(v & 31);
    }
    case 24: {
        const DWORD b = in.ReadU8(), g = in.ReadU8(), r = in.ReadU8();
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    default:
        return in.ReadUInt();
    }
}

// Texels in file order into `texels`; false when the data ends early.
bool ReadTexels(CPByteReader& in, const SPTgaHeader& h, std::vector<DWORD>& texels)
{
    // Nonzero low descriptor bits declare alpha bits; only 16-bit texels read them.
    const bool keepAlpha = (h.descriptor & 0x0F) != 0;
    const size_t bytes = h.bits / 8;
    size_t i = 0;
    while (i < texels.size()) {
        size_t count = 1;
        bool run = false;
        if (IsRle(h.imageType)) {
            const uint8_t packet = in.ReadU8();
            run = (packet & 0x80) != 0;
            // The top bit marks a run and the low 7 bits hold the count minus one (0x83 is a run
            // of 4); the clamp keeps a packet that crosses the image end inside the vector.
            count = std::min<size_t>((packet & 0x7F) + 1u, texels.size() - i);
        } else {
            count = texels.size();
        }
        // A run needs one texel of data and a raw packet needs count texels, so a short file fails
        // before any read.
        if (in.GetRemaining() < (run ? 1 : count) * bytes)
            return false;
        const DWORD first = ReadTexel(in, h.bits, keepAlpha);
        texels[i++] = first;
        for (size_t k = 1; k < count; ++k)
            texels[i++] = run ? first : ReadTexel(in, h.bits, keepAlpha);
    }
    return !in.HasFailed();
}

} // namespace

bool DecodeTga(const uint8_t* data, size_t size, SPImage& image)
{
    CPByteReader in(data, size);
    SPTgaHeader h;
    if (!ReadHeader(in, h)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: TGA: not an image this reader knows (type %d, %d bits)", h.imageType, h.bits);
        return false;
    }
    // Skips the image ID and the colour map, with entry bytes rounded up: 256 entries of 24 bits
    // skip 768 bytes.
    in.Skip(h.idLength + size_t(h.colourMapType) * h.mapLength * ((h.mapEntryBits + 7u) / 8u));
    if (in.HasFailed() || !CheckImageSize("TGA", h.width, h.height))
        return false;
    const uint64_t count = uint64_t(h.width) * h.height, bytes = h.bits / 8u;
    // The least data that could hold the image: RLE needs at best one header byte and one texel
    // per 128 texels, so 1000 24-bit texels need 8 × 4 = 32 bytes. Short files are rejected before
    // allocating.
    const uint64_t least = IsRle(h.imageType) ? (count + 127) / 128 * (1 + bytes) : count * bytes;
    if (in.GetRemaining() < least) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: TGA: truncated %ux%u image", h.width, h.height);
        return false;
    }
    PrepareImage("TGA", h.width, h.height, image);
    // Read in file order, then turned in place into rows top first, columns left to right.
    if (!ReadTexels(in, h, image.pixels)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: TGA: truncated %ux%u image", image.width, image.height);
        return false;
    }
    DWORD* const pixels = image.pixels.data();
    const size_t width = image.width;
    // Swaps rows pairwise from both ends; an odd middle row stays put.
    if ((h.descriptor & kTopLeftOrigin) == 0)
        for (size_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels + top * width, pixels + (top + 1) * width, pixels + bottom * width);
    if ((h.descriptor & kRightToLeft) != 0)
        for (size_t y = 0; y < image.height; ++y)
            std::reverse(pixels + y * width, pixels + (y + 1) * width);
    // Alpha is reported for 32 bits, or for 16 bits when the descriptor declares alpha bits.
    image.hasAlpha = h.bits == 32 || (h.bits == 16 && (h.descriptor & 0x0F) != 0);
    return true;
}
