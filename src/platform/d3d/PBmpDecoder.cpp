// BMP: uncompressed 8-bit (palette), 24-bit and 32-bit images, bottom-up or top-down, and 32-bit
// images with bit-field masks.
#include "base/PByteReader.h"
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"

namespace {

// These are the two compression codes accepted: plain RGB and bit-field masks.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t   kFileHeaderSize = 14;

bool Fail(const char* why)
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: BMP: %s", why);
    return false;
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, SPImage& image)
{
    CPByteReader in(data, size);
    // After skipping the first 10 header bytes, the reads follow the header in order: data offset,
    // info size, width, height, planes, bits, compression, 12 skipped bytes, then the colours-used
    // count.
    in.Skip(10);
    const uint32_t dataOffset = in.ReadUInt();
    const uint32_t infoSize = in.ReadUInt();
    const int32_t width = int32_t(in.ReadUInt());
    const int32_t height = int32_t(in.ReadUInt());
    const uint16_t planes = in.ReadU16();
    const uint16_t bits = in.ReadU16();
    const uint32_t compression = in.ReadUInt();
    in.Skip(12);
    uint32_t paletteSize = in.ReadUInt();
    // The reader's failure is checked once, after all the header reads.
    if (in.HasFailed() || infoSize < 40 || planes != 1)
        return Fail("truncated or malformed header");
    // Bit-field masks are accepted only for 32-bit images.
    const bool fields = compression == kBiBitfields && bits == 32;
    if (!(compression == kBiRgb && (bits == 8 || bits == 24 || bits == 32)) && !fields)
        return Fail("only uncompressed 8, 24 and 32-bit images are read");
    // A negative height means the rows are stored top-down.
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    // A negative width counts as 0 columns, and CheckImageSize decides what to do with that.
    const uint64_t columns = uint64_t(width < 0 ? 0 : width);
    if (!CheckImageSize("BMP", columns, uint64_t(rows)))
        return false;
    // The default masks read the 32-bit pixel bytes as B, G, R and one unused byte, with no alpha.
    uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u};
    if (fields) {
        in.Seek(kFileHeaderSize + 40);
        // The masks follow the 40-byte info header; a header of 56 bytes or more carries a fourth
        // mask for alpha.
        for (int i = 0; i < (infoSize >= 56 ? 4 : 3); ++i)
            masks[i] = in.ReadUInt();
    }
    std::vector<DWORD> palette;
    if (bits == 8) {
        // A count of 0 means a full palette of 256 entries.
        paletteSize = paletteSize == 0 ? 256 : paletteSize;
        if (paletteSize > 256)
            return Fail("palette larger than 256 colours");
        in.Seek(kFileHeaderSize + size_t(infoSize));
        for (uint32_t i = 0; i < paletteSize; ++i)
            palette.push_back(0xFF000000u | (in.ReadUInt() & 0xFFFFFFu));
    }
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes.
    const uint64_t stride = (columns * bits + 31) / 32 * 4;
    // dataOffset is checked against size before the subtraction, so it cannot wrap around.
    if (in.HasFailed() || dataOffset > size || stride * uint64_t(rows) > size - dataOffset)
        return Fail("pixel data truncated");
    PrepareImage("BMP", columns, uint64_t(rows), image);
    for (UINT y = 0; y < image.height; ++y) {
        CPByteReader row(data + dataOffset + stride * y, size_t(stride));
        // Bottom-up files fill the image from its last row upward.
        DWORD* out = &image.pixels[size_t(topDown ? y : image.height - 1 - y) * image.width];
        for (UINT x = 0; x < image.width; ++x) {
            if (bits == 8) {
                const uint8_t index = row.ReadU8();
                // An index past the palette gives opaque black.
                out[x] = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bits == 24) {
                const DWORD b = row.ReadU8(), g = row.ReadU8(), r = row.ReadU8();
                out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            } else {
                const uint32_t v = row.ReadUInt();
                out[x] = (MaskedChannel(v, masks[3], 0xFF) << 24) | (MaskedChannel(v, masks[0], 0) << 16) |
                         (MaskedChannel(v, masks[1], 0) << 8) | MaskedChannel(v, masks[2], 0);
            }
        }
    }
    // Alpha is reported only when an explicit alpha mask is present.
    image.hasAlpha = fields && masks[3] != 0;
    return true;
}
