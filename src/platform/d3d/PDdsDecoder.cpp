// DDS: the top level of 2-D surfaces, uncompressed (16, 24, 32 bits with channel masks) or
// block-compressed DXT1, DXT3, DXT5.
#include "base/PByteReader.h"
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

namespace {

// The header-size field must hold this value. Because the header follows the 4-byte magic, pixel
// data starts at byte 128.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Pixel-format flag bits, telling whether the alpha mask, the fourCC code and the RGB masks apply.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kRgb = 0x40;
// A file with any of these caps2 bits set is rejected.
constexpr uint32_t kCubeOrVolume = 0x200 | 0x200000;

struct SPDdsHeader {
    uint32_t height, width, caps2;
    uint32_t formatFlags, fourCC, bits, masks[4];
};

bool Fail(const char* why)
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: DDS: %s", why);
    return false;
}

DWORD Expand565(uint16_t c)
{
    // Each field is widened by repeating its top bits, so 0 stays 0 and full scale becomes 255.
    // For example, r = 31 gives (31 << 3) | (31 >> 2) = 248 | 7 = 255. The result is always
    // opaque.
    const DWORD r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

DWORD Mix(DWORD a, DWORD b, DWORD wa, DWORD wb)
{
    // Takes a weighted per-channel mean of the RGB bytes, rounding down, and forces alpha to
    // opaque. For example, weights 2 and 1 on red 255 and 0 give 510 / 3 = 170.
    DWORD result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((a >> shift) & 0xFF) * wa + ((b >> shift) & 0xFF) * wb) / (wa + wb)) << shift;
    return result;
}

// The 16 colours of a colour block; DXT1 blocks with c0 <= c1 have a transparent fourth.
void DecodeColours(CPByteReader& in, bool dxt1, DWORD out[16])
{
    const uint16_t c0 = in.ReadU16(), c1 = in.ReadU16();
    const uint32_t indices = in.ReadUInt();
    DWORD palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
    // Four-colour mode is used for every DXT3 and DXT5 block, and for DXT1 blocks with c0 > c1.
    // Other DXT1 blocks use three colours, and index 3 is all zero, which means transparent black.
    if (c0 > c1 || !dxt1) {
        palette[2] = Mix(palette[0], palette[1], 2, 1);
        palette[3] = Mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1);
        palette[3] = 0;
    }
    // Each texel has two index bits, with texel 0 in the lowest bits and rows of four in order.
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeAlpha(CPByteReader& in, uint32_t fourCC, BYTE alpha[16])
{
    // DXT3 stores four explicit bits per texel, scaled by 17 so that 15 becomes 255.
    if (fourCC == D3DFMT_DXT3) {
        for (int i = 0; i < 16; i += 4) {
            const uint16_t row = in.ReadU16();
            for (int k = 0; k < 4; ++k)
                alpha[i + k] = BYTE(((row >> (4 * k)) & 15) * 17);
        }
        return;
    }
    // DXT5 stores two endpoints, then 48 bits of 3-bit indices, assembled little-endian.
    const DWORD a0 = in.ReadU8(), a1 = in.ReadU8();
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(in.ReadU8()) << (8 * i);
    DWORD palette[8] = {a0, a1};
    for (DWORD i = 1; i < 7; ++i)
        palette[i + 1] = a0 > a1 ? ((7 - i) * a0 + i * a1) / 7 : i < 5 ? ((5 - i) * a0 + i * a1) / 5 : i == 5 ? 0 : 255;
    for (int i = 0; i < 16; ++i)
        alpha[i] = BYTE(palette[(bits >> (3 * i)) & 7]);
}

bool DecodeBlocks(CPByteReader& in, const SPDdsHeader& h, SPImage& image)
{
    const bool dxt1 = h.fourCC == D3DFMT_DXT1;
    // Blocks that cover the right and bottom edges are still read in full; their texels outside
    // the image are skipped. For example, a width of 6 takes 2 blocks.
    const UINT blocksWide = (image.width + 3) / 4, blocksHigh = (image.height + 3) / 4;
    bool transparent = false;
    for (UINT by = 0; by < blocksHigh; ++by)
        for (UINT bx = 0; bx < blocksWide; ++bx) {
            BYTE alpha[16];
            // In DXT3 and DXT5 the 8-byte alpha block comes before the colour block, so the order
            // of these reads matters.
            if (!dxt1)
                DecodeAlpha(in, h.fourCC, alpha);
            DWORD colours[16];
            DecodeColours(in, dxt1, colours);
            for (UINT i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x >= image.width || y >= image.height)
                    continue;
                // DXT1 texels keep the alpha that the colour palette gives; the other formats
                // replace it with the decoded alpha.
                const DWORD texel = dxt1 ? colours[i] : (colours[i] & 0xFFFFFFu) | (DWORD(alpha[i]) << 24);
                transparent |= (texel >> 24) != 0xFF;
                image.pixels[size_t(y) * image.width + x] = texel;
            }
        }
    // DXT3 and DXT5 always count as having alpha; DXT1 counts only when some texel came out less
    // than fully opaque.
    image.hasAlpha = !dxt1 || transparent;
    return true;
}

bool DecodeUncompressed(CPByteReader& in, const SPDdsHeader& h, SPImage& image)
{
    // Texels are read little-endian, 2, 3 or 4 bytes each, and each channel is extracted through
    // its mask by MaskedChannel. When the format has no alpha, the alpha channel is extracted with
    // mask 0 and 0xFF as the third argument.
    const size_t bytes = h.bits / 8;
    // Alpha is used only when the flag is set and its mask is non-zero.
    const bool alpha = (h.formatFlags & kAlphaPixels) && h.masks[3] != 0;
    for (DWORD& texel : image.pixels) {
        uint32_t v = 0;
        for (size_t b = 0; b < bytes; ++b)
            v |= uint32_t(in.ReadU8()) << (8 * b);
        texel = (MaskedChannel(v, alpha ? h.masks[3] : 0, 0xFF) << 24) | (MaskedChannel(v, h.masks[0], 0) << 16) |
                (MaskedChannel(v, h.masks[1], 0) << 8) | MaskedChannel(v, h.masks[2], 0);
    }
    image.hasAlpha = alpha;
    return true;
}

} // namespace

bool DecodeDds(const uint8_t* data, size_t size, SPImage& image)
{
    // The fields below are read at fixed offsets without checking each read. The reader's failure
    // state, the sizes and the format are all checked afterwards, before any pixel is decoded.
    CPByteReader in(data, size);
    in.Skip(4);                                  // "DDS "
    const uint32_t headerSize = in.ReadUInt();
    SPDdsHeader h;
    in.ReadUInt();                                    // flags
    h.height = in.ReadUInt();
    h.width = in.ReadUInt();
    in.Skip(56);                                 // pitch, depth, mip count, 11 reserved
    const uint32_t formatSize = in.ReadUInt();
    h.formatFlags = in.ReadUInt();
    h.fourCC = in.ReadUInt();
    h.bits = in.ReadUInt();
    for (uint32_t& mask : h.masks)
        mask = in.ReadUInt();
    in.ReadUInt();                                    // caps
    h.caps2 = in.ReadUInt();
    // Seeking to byte 128 places the reader at the pixel data no matter how far the header reads
    // got.
    in.Seek(4 + size_t(kHeaderSize));
    if (in.HasFailed() || headerSize != kHeaderSize || formatSize != kPixelFormatSize)
        return Fail("truncated or malformed header");
    if (h.caps2 & kCubeOrVolume)
        return Fail("cube and volume maps are not read");
    if (!CheckImageSize("DDS", h.width, h.height))
        return false;
    const bool compressed = (h.formatFlags & kFourCC) != 0;
    if (compressed && h.fourCC != D3DFMT_DXT1 && h.fourCC != D3DFMT_DXT3 && h.fourCC != D3DFMT_DXT5)
        return Fail("compression other than DXT1, DXT3 and DXT5");
    if (!compressed && (!(h.formatFlags & kRgb) || (h.bits != 16 && h.bits != 24 && h.bits != 32)))
        return Fail("neither DXT data nor 16, 24 or 32-bit RGB");
    // The needed bytes are computed in 64 bits. For example, a 1000x1000 DXT5 image needs 250 *
    // 250 * 16 = 1,000,000 bytes, and a 10x10 24-bit image needs 300. Only the top level is
    // decoded, so any data after it is ignored.
    const uint64_t blocks = uint64_t((h.width + 3) / 4) * ((h.height + 3) / 4);
    const uint64_t needed = compressed ? blocks * (h.fourCC == D3DFMT_DXT1 ? 8 : 16)
                                       : uint64_t(h.width) * h.height * (h.bits / 8);
    if (needed > in.GetRemaining())
        return Fail(compressed ? "compressed data truncated" : "pixel data truncated");
    PrepareImage("DDS", h.width, h.height, image);
    return compressed ? DecodeBlocks(in, h, image) : DecodeUncompressed(in, h, image);
}
