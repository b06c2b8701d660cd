// Image decoding: one small fixture per format and variant (made here), damaged files, and the
// texture D3DX makes from a file in memory.
#include "D3DTestSupport.h"

#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PImageDecoder.h"
#include "platform/d3d/PImageSource.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace image_files;

TEST(ImageDecoder, EveryFormatAndVariantGivesTheSamePicture)
{
    const DWORD opaque[4] = {kPicture[0], kPicture[1], kPicture[2], kPicture[3] | 0xFF000000};
    const DWORD grey[4] = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};
    const DWORD red = 0xFFFF0000, blue = 0xFF0000FF, third = 0xFFAA0055, twoThirds = 0xFF5500AA;
    const DWORD dxt1[4] = {red, blue, third, twoThirds};
    const DWORD dxt1Transparent[4] = {blue, red, 0xFF7F007F, 0x00000000};
    // The picture's texels stored in file order under other origins: right to left (top or
    // bottom row first) turns them into the picture.
    auto tgaOrdered = [](uint8_t descriptor, std::initializer_list<int> order) {
        Bytes b = TgaHeader(2, 32, descriptor);
        for (int i : order)
            Put32(b, kPicture[i]);
        return b;
    };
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
        {"TGA 32-bit right-to-left", tgaOrdered(0x38, {1, 0, 3, 2}), kPicture, true},
        {"TGA 32-bit bottom-up right-to-left", tgaOrdered(0x18, {3, 2, 1, 0}), kPicture, true},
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

// 16-bit samples keep their value: a file without a gamma chunk is not taken for linear light
// (grey 68 stays 68, as ImageMagick and libpng's own tools read it); one with a chunk keeps
// the correction it asks for.
TEST(ImageDecoder, SixteenBitPngsKeepTheirLevels)
{
    const uint16_t g = 68 * 257, h = 200 * 257;
    const struct {
        const char*           name;
        uint8_t               colourType;
        std::vector<uint16_t> samples;
        uint32_t              gama;
        DWORD                 first, last;     // texels 0 and 3
    } cases[] = {
        {"grey", 0, {g, h, h, g}, 0, 0xFF444444, 0xFF444444},
        {"RGB", 2, {g, h, 0, 0, 0, 0, 0, 0, 0, 65535, 65535, 65535}, 0, 0xFF44C800, 0xFFFFFFFF},
        {"grey and alpha", 4, {g, 65535, 0, 0, 0, 0, h, 65535}, 0, 0xFF444444, 0xFFC8C8C8},
        {"RGBA", 6, {g, g, h, 65535, 0, 0, 0, 0, 0, 0, 0, 0, h, g, 0, 65535}, 0, 0xFF4444C8, 0xFFC84400},
        {"grey with gamma 1 / 2.2", 0, {g, h, h, g}, 45455, 0xFF444444, 0xFF444444},
    };
    for (const auto& c : cases) {
        const Bytes file = Png16(c.colourType, c.samples, c.gama);
        SPImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image)) << c.name;
        for (const auto& [texel, expected] : {std::pair{image.pixels[0], c.first}, std::pair{image.pixels[3], c.last}})
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int((texel >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1)
                    << c.name << std::hex << " got " << texel;
    }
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
    Bytes tgaWide = TgaHeader(2, 32, 0x28, 2000, 2000);
    Bytes bmpPalette = Bmp(8, false);
    bmpPalette[46] = 0x00;                        // 65536 palette entries
    bmpPalette[48] = 0x01;
    const struct { const char* name; Bytes file; const char* log; } cases[] = {
        {"TGA truncated", truncated(Tga24BottomUp()), "IMAGE: TGA: truncated"},
        {"TGA run-length truncated", truncated(Tga32Rle()), "IMAGE: TGA: truncated"},
        {"TGA header promising 2000x2000", tgaWide, "IMAGE: TGA: truncated"},
        {"not an image at all", Bytes{'h', 'e', 'l', 'l', 'o'}, "IMAGE: TGA: not an image"},
        {"BMP header cut", truncated(Bmp(24, false)), "IMAGE: BMP: truncated or malformed header"},
        {"BMP pixels cut", cut(Bmp(24, false), 60), "IMAGE: BMP: pixel data truncated"},
        {"BMP oversized width", bmpHuge, "IMAGE: BMP: 32767 x 2 pixels"},
        {"BMP palette too long", bmpPalette, "IMAGE: BMP: palette"},
        {"DDS header cut", Bytes{'D', 'D', 'S', ' ', 124, 0}, "IMAGE: DDS: truncated or malformed header"},
        {"DDS oversized width", ddsHuge, "IMAGE: DDS: 65536 x 2 pixels"},
        {"DXT1 block cut", cut(Dxt(D3DFMT_DXT1, false), 132), "IMAGE: DDS: compressed data truncated"},
        {"PNG truncated", truncated(Png(true)), "IMAGE: PNG:"},
        {"JPEG truncated", truncated(Jpeg(1, 2, 3)), "IMAGE: JPEG:"},
        {"PNG of 68 bytes promising 2048x2048", PngClaiming(2048, 2048), "IMAGE: PNG: 2048x2048 image in a file of 68 bytes"},
        {"JPEG promising 2048x2048", JpegClaiming(2048, 2048), "IMAGE: JPEG: 2048x2048 image in a file of"},
        {"empty", Bytes{}, "IMAGE: empty file"},
    };
    for (const auto& c : cases) {
        CPLogCapture log;
        SPImage image;
        EXPECT_FALSE(DecodeImage(c.file.data(), c.file.size(), image)) << c.name;
        EXPECT_TRUE(log.Contains(c.log)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
}

// Every format's header meets one bound before anything is sized from it: 4096 a side and 4 Mi
// texels in all (three times the largest shipped image). Past it the file is refused with one
// line naming it; at it the decoder goes on to check the bytes present (these headers have none).
TEST(ImageDecoder, EveryFormatRefusesAnImagePastTheSizeBound)
{
    const struct {
        const char* format;
        Bytes (*claim)(uint16_t width, uint16_t height);
    } formats[] = {
        {"PNG", [](uint16_t w, uint16_t h) { return PngClaiming(w, h); }},
        {"JPEG", [](uint16_t w, uint16_t h) { return JpegClaiming(w, h); }},
        {"TGA", [](uint16_t w, uint16_t h) { return TgaHeader(2, 32, 0x28, w, h); }},
        {"BMP", [](uint16_t w, uint16_t h) { return BmpClaiming(w, h); }},
        {"DDS", [](uint16_t w, uint16_t h) { return DdsHeader(w, h, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}); }},
    };
    const struct {
        uint16_t width, height;
        bool     refused;
    } sizes[] = {
        {4097, 1, true}, {1, 4097, true}, {2049, 2048, true}, {8192, 8192, true}, {4096, 1024, false}, {2048, 2048, false},
    };
    const CPImageSource source("Data\\Textures\\big.img");
    for (const auto& f : formats) {
        for (const auto& size : sizes) {
            CPLogCapture log;
            const Bytes file = f.claim(size.width, size.height);
            SPImage image;
            EXPECT_FALSE(DecodeImage(file.data(), file.size(), image));
            const std::string line = std::string("IMAGE: [Data\\Textures\\big.img] ") + f.format + ": " +
                                     std::to_string(size.width) + " x " + std::to_string(size.height) +
                                     " pixels, where an image has 1 to 4096 a side and 4194304 in all; not decoded";
            EXPECT_EQ(log.Contains(line), size.refused) << line;
            EXPECT_EQ(log.Lines().size(), 1u) << line;
        }
    }
}

// The compressed formats may promise no more than their compression can give from the file's
// size; a picture that does is read whatever its size.
TEST(ImageDecoder, CompressedImagesWithinTheirLimitStillDecode)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = 1024;
    png.height = 1024;
    png.format = PNG_FORMAT_GRAY;
    const std::vector<uint8_t> black(1024 * 1024, 0);   // deflate's best case
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, black.data(), 0, nullptr);
    Bytes file(size);
    ASSERT_TRUE(png_image_write_to_memory(&png, file.data(), &size, 0, black.data(), 0, nullptr));
    file.resize(size);
    SPImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image)) << file.size() << " bytes";
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.pixels[1024 * 1024 - 1], 0xFF000000u);
}

// A decoder's work is bounded by what it builds, not by what a file makes it walk or inflate. A
// JPEG may hold 32 scans (libjpeg walks the whole image once a scan, and a scan repeated takes
// 16 bytes): the scan past them is refused. A PNG's image data is inflated only as far as its
// rows: what a file puts past them is not read (the cut files carry a wrong checksum at the end
// of their image data, which a reader that went on would meet and fail on), and the image is
// kept. Each refusal and cut says so, naming the file.
TEST(ImageDecoder, CraftedFilesCostNoMoreThanTheirPicture)
{
    const Bytes plain = PngWritten(64, 64, 8, 2, false), interlaced = PngWritten(64, 64, 8, 2, true);
    auto checksumBroken = [](Bytes png) {
        png[png.size() - 12 - 1] ^= 0xFF;         // the last IDAT's checksum, before IEND
        return png;
    };
    const std::string tooManyScans = "IMAGE: [Data\\Textures\\crafted.img] JPEG: more than 32 scans; not decoded";
    const std::string runsOn = "IMAGE: [Data\\Textures\\crafted.img] PNG: the image data runs on past the last row; "
                               "the rest of the file is not read";
    const struct {
        const char* name;
        Bytes       file;
        bool        decoded;
        std::string line;                          // the one line said; empty: none
    } cases[] = {
        {"JPEG of 32 scans", ProgressiveJpeg(64, 64, 32), true, ""},
        {"JPEG of 33 scans", ProgressiveJpeg(64, 64, 33), false, tooManyScans},
        {"JPEG repeating its last scan 3000 times", JpegRepeatingItsLastScan(512, 512, 3000), false, tooManyScans},
        {"PNG whose stream ends in an IDAT of its own", WithImageData(plain, 0, 4), true, ""},
        {"PNG with 4 MB of data past its rows", checksumBroken(WithImageData(plain, 4u << 20, 0)), true, runsOn},
        {"interlaced PNG with 4 MB of data past its rows", checksumBroken(WithImageData(interlaced, 4u << 20, 0)), true,
         runsOn},
    };
    SPImage picture;
    ASSERT_TRUE(DecodeImage(plain.data(), plain.size(), picture));
    const CPImageSource source("Data\\Textures\\crafted.img");
    for (const auto& c : cases) {
        CPLogCapture log;
        SPImage image;
        EXPECT_EQ(DecodeImage(c.file.data(), c.file.size(), image), c.decoded) << c.name;
        EXPECT_EQ(log.Lines().size(), c.line.empty() ? 0u : 1u) << c.name;
        if (!c.line.empty()) {
            EXPECT_TRUE(log.Contains(c.line)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
        }
        if (c.decoded && c.file[0] == 0x89) {
            EXPECT_EQ(image.pixels, picture.pixels) << c.name;
        }
    }
}

// Interlaced files give the picture of their plain twins, 16-bit samples too.
TEST(ImageDecoder, InterlacedPngsGiveThePictureOfTheirPlainTwins)
{
    for (const uint8_t depth : {8, 16})
        for (const uint8_t colourType : {0, 2, 6}) {
            const Bytes plain = PngWritten(13, 7, depth, colourType, false);
            const Bytes interlaced = PngWritten(13, 7, depth, colourType, true);
            SPImage expected, image;
            ASSERT_TRUE(DecodeImage(plain.data(), plain.size(), expected));
            ASSERT_TRUE(DecodeImage(interlaced.data(), interlaced.size(), image));
            EXPECT_EQ(image.pixels, expected.pixels) << int(depth) << " bits, colour type " << int(colourType);
            EXPECT_EQ(image.hasAlpha, colourType == 6);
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
