// Image decoding: one small fixture per format and variant (made here), damaged files, and the
// texture D3DX makes from a file in memory.
#include "D3DTestSupport.h"

#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PImageDecoder.h"
#include "support/LogCapture.h"

#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

// The 2x2 test picture, top row first: red, green / blue, half-transparent white.
const DWORD kPicture[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

Bytes TgaHeader(uint8_t type, uint8_t bits, uint8_t descriptor, uint16_t width = 2, uint16_t height = 2)
{
    Bytes b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width);
    Put16(b, height);
    b.insert(b.end(), {bits, descriptor});
    return b;
}

void PutBgr(Bytes& b, DWORD c) { b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)}); }

Bytes Tga24BottomUp()
{
    Bytes b = TgaHeader(2, 24, 0);
    for (int i : {2, 3, 0, 1})                    // bottom row first
        PutBgr(b, kPicture[i]);
    return b;
}

Bytes Tga32TopDown()
{
    Bytes b = TgaHeader(2, 32, 0x28);
    for (DWORD c : kPicture)
        Put32(b, c);
    return b;
}

Bytes Tga32Rle()
{
    Bytes b = TgaHeader(10, 32, 0x28);
    b.push_back(0x81);                            // a run of two reds
    Put32(b, kPicture[0]);
    b.push_back(0x01);                            // two raw texels
    Put32(b, kPicture[2]);
    Put32(b, kPicture[3]);
    return b;
}

Bytes TgaGrey()
{
    Bytes b = TgaHeader(3, 8, 0x20);
    b.insert(b.end(), {0x00, 0x40, 0x80, 0xFF});
    return b;
}

Bytes Bmp(uint16_t bits, bool topDown)
{
    const uint32_t stride = (2 * bits + 31) / 32 * 4;
    const uint32_t palette = bits == 8 ? 4 * 4 : 0;
    Bytes b = {'B', 'M'};
    Put32(b, 54 + palette + stride * 2);
    Put32(b, 0);
    Put32(b, 54 + palette);
    Put32(b, 40);
    Put32(b, 2);
    Put32(b, topDown ? uint32_t(-2) : 2u);
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, stride * 2);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, bits == 8 ? 4 : 0);
    Put32(b, 0);
    if (bits == 8)
        for (DWORD c : kPicture)
            Put32(b, c & 0xFFFFFF);
    for (int row = 0; row < 2; ++row) {
        const int y = topDown ? row : 1 - row;
        const size_t start = b.size();
        for (int x = 0; x < 2; ++x) {
            const int i = y * 2 + x;
            if (bits == 8)
                b.push_back(uint8_t(i));
            else if (bits == 24)
                PutBgr(b, kPicture[i]);
            else
                Put32(b, kPicture[i]);
        }
        b.resize(start + stride, 0);
    }
    return b;
}

Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t flags, uint32_t fourCC, uint32_t bits,
                std::initializer_list<uint32_t> masks)
{
    Bytes b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1007);
    Put32(b, height);
    Put32(b, width);
    for (int i = 0; i < 14; ++i)
        Put32(b, 0);                              // pitch, depth, mip count, reserved
    Put32(b, 32);
    Put32(b, flags);
    Put32(b, fourCC);
    Put32(b, bits);
    for (uint32_t mask : masks)
        Put32(b, mask);
    for (int i = 0; i < 5; ++i)
        Put32(b, i == 0 ? 0x1000 : 0);            // caps, caps2..4, reserved
    return b;
}

Bytes DdsArgb()
{
    Bytes b = DdsHeader(2, 2, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    for (DWORD c : kPicture)
        Put32(b, c);
    return b;
}

// One 4x4 block: colours red and blue; texel i takes palette index (i % 4).
Bytes Dxt(uint32_t fourCC, bool transparentMode)
{
    Bytes b = DdsHeader(4, 4, 0x4, fourCC, 0, {0, 0, 0, 0});
    if (fourCC == D3DFMT_DXT3)
        for (int i = 0; i < 4; ++i)
            Put16(b, 0xF840);                     // alphas 0, 4, 8, 15 (x17)
    if (fourCC == D3DFMT_DXT5) {
        b.insert(b.end(), {255, 0});              // a0 > a1: eight alphas
        for (int i = 0; i < 6; ++i)
            b.push_back(0x00);                    // every texel index 0: alpha 255
        b[b.size() - 6] = 0x01;                   // texel 0: index 1, alpha 0
    }
    Put16(b, transparentMode ? 0x001F : 0xF800);
    Put16(b, transparentMode ? 0xF800 : 0x001F);
    Put32(b, 0xE4E4E4E4);                         // indices 0, 1, 2, 3 on every row
    return b;
}

Bytes Png(bool alpha)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 2;
    png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    Bytes pixels;
    for (DWORD c : kPicture) {
        PutBgr(pixels, c);
        if (alpha)
            pixels.push_back(uint8_t(c >> 24));
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr);
    return out;
}

// An 8x8 JPEG of one colour.
Bytes Jpeg(uint8_t r, uint8_t g, uint8_t b)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row;
    for (int x = 0; x < 8; ++x)
        row.insert(row.end(), {r, g, b});
    while (info.next_scanline < 8) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

TEST(ImageDecoder, EveryFormatAndVariantGivesTheSamePicture)
{
    const DWORD opaque[4] = {kPicture[0], kPicture[1], kPicture[2], kPicture[3] | 0xFF000000};
    const DWORD grey[4] = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};
    const DWORD red = 0xFFFF0000, blue = 0xFF0000FF, third = 0xFFAA0055, twoThirds = 0xFF5500AA;
    const DWORD dxt1[4] = {red, blue, third, twoThirds};
    const DWORD dxt1Transparent[4] = {blue, red, 0xFF7F007F, 0x00000000};
    const struct {
        const char*  name;
        Bytes        file;
        const DWORD* expected;                    // the first four texels, row by row
        bool         hasAlpha;
    } cases[] = {
        {"TGA 24-bit bottom-up", Tga24BottomUp(), opaque, false},
        {"TGA 32-bit top-down", Tga32TopDown(), kPicture, true},
        {"TGA 32-bit run-length", Tga32Rle(), nullptr, true},
        {"TGA grey", TgaGrey(), grey, false},
        {"BMP 24-bit bottom-up", Bmp(24, false), opaque, false},
        {"BMP 32-bit top-down", Bmp(32, true), opaque, false},
        {"BMP 8-bit palette", Bmp(8, false), opaque, false},
        {"DDS A8R8G8B8", DdsArgb(), kPicture, true},
        {"DDS DXT1", Dxt(D3DFMT_DXT1, false), dxt1, false},
        {"DDS DXT1 with transparency", Dxt(D3DFMT_DXT1, true), dxt1Transparent, true},
        {"PNG with alpha", Png(true), kPicture, true},
        {"PNG without alpha", Png(false), opaque, false},
    };
    for (const auto& c : cases) {
        SPImage image;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), image)) << c.name;
        EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.name;
        if (!c.expected)
            continue;
        for (int i = 0; i < 4; ++i) {              // 2x2 pictures, or the first row of a block
            const DWORD texel = image.pixels[size_t(i)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((texel >> shift) & 0xFF), int((c.expected[i] >> shift) & 0xFF), 1)
                    << c.name << " texel " << i << std::hex << " got " << texel;
        }
    }
    SPImage rle;
    const Bytes file = Tga32Rle();
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), rle));
    EXPECT_EQ(rle.pixels, (std::vector<DWORD>{kPicture[0], kPicture[0], kPicture[2], kPicture[3]}));
}

TEST(ImageDecoder, CompressedAlphaBlocks)
{
    const struct { const char* name; Bytes file; BYTE alpha[4]; } cases[] = {
        {"DXT3 explicit alpha", Dxt(D3DFMT_DXT3, false), {0, 68, 136, 255}},
        {"DXT5 interpolated alpha", Dxt(D3DFMT_DXT5, false), {0, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SPImage image;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), image)) << c.name;
        EXPECT_EQ(image.width, 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.pixels[size_t(i)] >> 24, c.alpha[i]) << c.name << " texel " << i;
    }
}

TEST(ImageDecoder, JpegDecodesNearItsColour)
{
    const Bytes file = Jpeg(200, 100, 50);
    SPImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 8u);
    EXPECT_FALSE(image.hasAlpha);
    const DWORD texel = image.pixels[27];
    EXPECT_NEAR(int((texel >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((texel >> 8) & 0xFF), 100, 3);
    EXPECT_NEAR(int(texel & 0xFF), 50, 3);
    EXPECT_EQ(texel >> 24, 0xFFu);
}

TEST(ImageDecoder, DamagedFilesFailWithALogLine)
{
    auto truncated = [](Bytes b) { b.resize(b.size() / 2 + 10); return b; };
    auto cut = [](Bytes b, size_t size) { b.resize(size); return b; };
    Bytes bmpHuge = Bmp(24, false);
    bmpHuge[18] = 0xFF;                           // width 0x...FF02: beyond any image
    bmpHuge[19] = 0x7F;
    Bytes ddsHuge = DdsArgb();
    ddsHuge[16] = 0x00;                           // width 0x10000...
    ddsHuge[18] = 0x01;
    Bytes tgaWide = TgaHeader(2, 32, 0x28, 8000, 8000);
    Bytes bmpPalette = Bmp(8, false);
    bmpPalette[46] = 0x00;                        // 65536 palette entries
    bmpPalette[48] = 0x01;
    const struct { const char* name; Bytes file; const char* log; } cases[] = {
        {"TGA truncated", truncated(Tga24BottomUp()), "IMAGE: TGA: truncated"},
        {"TGA run-length truncated", truncated(Tga32Rle()), "IMAGE: TGA: truncated"},
        {"TGA header promising 8000x8000", tgaWide, "IMAGE: TGA: truncated"},
        {"not an image at all", Bytes{'h', 'e', 'l', 'l', 'o'}, "IMAGE: TGA: not an image"},
        {"BMP header cut", truncated(Bmp(24, false)), "IMAGE: BMP: truncated or malformed header"},
        {"BMP pixels cut", cut(Bmp(24, false), 60), "IMAGE: BMP: pixel data truncated"},
        {"BMP oversized width", bmpHuge, "IMAGE: BMP: size"},
        {"BMP palette too long", bmpPalette, "IMAGE: BMP: palette"},
        {"DDS header cut", Bytes{'D', 'D', 'S', ' ', 124, 0}, "IMAGE: DDS: truncated or malformed header"},
        {"DDS oversized width", ddsHuge, "IMAGE: DDS: size"},
        {"DXT1 block cut", cut(Dxt(D3DFMT_DXT1, false), 132), "IMAGE: DDS: compressed data truncated"},
        {"PNG truncated", truncated(Png(true)), "IMAGE: PNG:"},
        {"JPEG truncated", truncated(Jpeg(1, 2, 3)), "IMAGE: JPEG:"},
        {"empty", Bytes{}, "IMAGE: empty file"},
    };
    for (const auto& c : cases) {
        CPLogCapture log;
        SPImage image;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), image)) << c.name;
        EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
}

TEST(D3DXTexture, MadeFromAFileInMemoryWithItsSizeAndFullChain)
{
    CPD3DBackend::SetType(EPD3DBackend::Recording);
    IDirect3DDevice9* device = CreateTestDevice(EPD3DBackend::Recording, 640, 480);
    ASSERT_NE(device, nullptr);
    Bytes file = TgaHeader(2, 24, 0x20, 256, 128);
    file.resize(file.size() + 256 * 128 * 3, 0x10);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture), D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 128u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(texture->GetLevelCount(), 9u);
    D3DLOCKED_RECT locked;
    texture->LockRect(8, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(*static_cast<DWORD*>(locked.pBits), 0xFF101010u) << "the 1x1 level averages the picture";
    texture->UnlockRect(8);
    texture->Release();

    const Bytes keyed = Tga32TopDown();           // the green texel is the colour key
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, keyed.data(), UINT(keyed.size()), 0, 0, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0xFF00FF00, nullptr, nullptr, &texture), D3D_OK);
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[1], 0u);
    texture->UnlockRect(0);
    texture->Release();

    CPLogCapture log;
    const Bytes damaged = {'B', 'M', 1, 2, 3};
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, damaged.data(), UINT(damaged.size()), &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(log.Contains("IMAGE: BMP"));
    device->Release();
    CPD3DBackend::Reset();
}

} // namespace
