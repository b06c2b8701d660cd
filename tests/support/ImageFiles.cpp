// ImageFiles.cpp - small image files of every format the decoders read.
#include "support/ImageFiles.h"

#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace image_files {

// Little-endian: Put16(b, 0x1234) appends 0x34 then 0x12, and Put32 writes its low half first,
// giving four bytes from low to high.
void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

// Builds the 18-byte TGA header: twelve bytes with only the image type set at offset 2, then width
// and height little-endian, then bits per texel and the descriptor byte.
Bytes TgaHeader(uint8_t type, uint8_t bits, uint8_t descriptor, uint16_t width, uint16_t height)
{
    Bytes b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width);
    Put16(b, height);
    b.insert(b.end(), {bits, descriptor});
    return b;
}

// Takes a DWORD laid out as ARGB, like kPicture, and writes its low three bytes: 0xFFFF0000 gives
// 00, 00, FF, and alpha is dropped.
void PutBgr(Bytes& b, DWORD c) { b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)}); }

Bytes Tga24BottomUp()
{
    // Descriptor 0 puts the origin at the bottom left, so the texels are written as blue, white,
    // then red, green.
    Bytes b = TgaHeader(2, 24, 0);
    for (int i : {2, 3, 0, 1})                    // bottom row first
        PutBgr(b, kPicture[i]);
    return b;
}

Bytes Tga32TopDown()
{
    // Descriptor 0x28 sets the top-origin bit (0x20) with eight alpha bits, so kPicture goes out
    // in its own order; Put32 writes each texel as B, G, R, A.
    Bytes b = TgaHeader(2, 32, 0x28);
    for (DWORD c : kPicture)
        Put32(b, c);
    return b;
}

Bytes Tga32Rle()
{
    // Type 10 is run-length true colour: a packet byte's high bit marks a run, and its low seven
    // bits hold the count minus one.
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
    // Type 3 is uncompressed grey, one byte a texel, with the top-origin bit set so the bytes run
    // top row first.
    Bytes b = TgaHeader(3, 8, 0x20);
    b.insert(b.end(), {0x00, 0x40, 0x80, 0xFF});
    return b;
}

Bytes Bmp(uint16_t bits, bool topDown)
{
    // Row bytes rounded up to a multiple of four: for two texels, 24 bits gives (48 + 31) / 32 * 4
    // = 8, 32 bits gives 8, and 8 bits gives (16 + 31) / 32 * 4 = 4.
    const uint32_t stride = (2 * bits + 31) / 32 * 4;
    // The 8-bit file carries a four-entry palette built from kPicture, so each texel's index is
    // its own position in the picture.
    const uint32_t palette = bits == 8 ? 4 * 4 : 0;
    Bytes b = {'B', 'M'};
    // File size: the 14-byte file header plus the 40-byte info header (54), the palette, and two
    // padded rows.
    Put32(b, 54 + palette + stride * 2);
    Put32(b, 0);
    Put32(b, 54 + palette);
    Put32(b, 40);
    Put32(b, 2);
    // A negative height marks a top-down BMP; -2 is written through its unsigned bit pattern.
    Put32(b, topDown ? uint32_t(-2) : 2u);
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, stride * 2);
    Put32(b, 0);
    Put32(b, 0);
    // Colours used: four for the palette file, 0 otherwise.
    Put32(b, bits == 8 ? 4 : 0);
    Put32(b, 0);
    if (bits == 8)
        for (DWORD c : kPicture)
            Put32(b, c & 0xFFFFFF);
    for (int row = 0; row < 2; ++row) {
        // A bottom-up file stores the picture's last row first, so file row 0 is picture row 1.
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
        // Pads the row with zeros up to the stride; the 8-bit row of two bytes grows to four.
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
    // The pixel-format block starts with its own size of 32: size, flags, fourCC, bit count and
    // four masks. masks must hold four values or the layout after it shifts.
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
    // The masks (red 0xFF0000 through alpha 0xFF000000) match kPicture's ARGB layout, so each
    // DWORD is written as it stands.
    Bytes b = DdsHeader(2, 2, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    for (DWORD c : kPicture)
        Put32(b, c);
    return b;
}

// One 4x4 block: colours red and blue; texel i takes palette index (i % 4).
Bytes Dxt(uint32_t fourCC, bool transparentMode)
{
    // A 4x4 image with a fourCC and zero masks; the block data follows the 128-byte header ('DDS '
    // plus 124).
    Bytes b = DdsHeader(4, 4, 0x4, fourCC, 0, {0, 0, 0, 0});
    // DXT3 puts 64 bits of explicit alphas before the colour block: the same 16-bit row four
    // times.
    if (fourCC == D3DFMT_DXT3)
        for (int i = 0; i < 4; ++i)
            Put16(b, 0xF840);                     // alphas 0, 4, 8, 15 (x17)
    if (fourCC == D3DFMT_DXT5) {
        b.insert(b.end(), {255, 0});              // a0 > a1: eight alphas
        for (int i = 0; i < 6; ++i)
            b.push_back(0x00);                    // every texel index 0: alpha 255
        // b.size() - 6 is the first of the six index bytes, whose low three bits hold texel 0's
        // index.
        b[b.size() - 6] = 0x01;                   // texel 0: index 1, alpha 0
    }
    // The two 5:6:5 colours: 0xF800 is pure red and 0x001F pure blue. With blue first, colour 0 is
    // not above colour 1, which in DXT1 selects the three-colour mode whose fourth entry is
    // transparent.
    Put16(b, transparentMode ? 0x001F : 0xF800);
    Put16(b, transparentMode ? 0xF800 : 0x001F);
    Put32(b, 0xE4E4E4E4);                         // indices 0, 1, 2, 3 on every row
    return b;
}

Bytes Png(bool alpha)
{
    // libpng's simplified API expects the struct zeroed and its version set before any call.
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
    // The first call, with no buffer, only reports the size needed; the second writes into a
    // buffer of that size. A row stride of 0 lets libpng derive it from width and format.
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr);
    return out;
}

namespace {

// A JPEG of `height` rows like `row` (`components` samples a texel in `space`); configure sets
// the compressor up once it has its defaults.
template <typename Configure>
Bytes CompressedJpeg(JDIMENSION height, std::vector<JSAMPLE> row, int components, J_COLOR_SPACE space,
                     Configure configure)
{
    // jpeg_mem_dest allocates the output buffer itself and sets buffer and size when compression
    // finishes, so the bytes are copied only after jpeg_finish_compress and the buffer is freed
    // last.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    // The width is the row's sample count over the samples a texel: 24 RGB samples give 8.
    info.image_width = JDIMENSION(row.size()) / JDIMENSION(components);
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // jpeg_set_defaults resets the compression settings, so configure runs after it, or its
    // quality or scan script would be overwritten.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    // Every scanline is the same row, handed over one at a time until libjpeg has taken height
    // rows.
    while (info.next_scanline < height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

} // namespace

// An 8x8 JPEG of one colour.
Bytes Jpeg(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<JSAMPLE> row;
    for (int x = 0; x < 8; ++x)
        row.insert(row.end(), {r, g, b});
    // Quality 100, with TRUE forcing baseline-compatible quantisation tables.
    return CompressedJpeg(8, row, 3, JCS_RGB, [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 100, TRUE); });
}

namespace {

// Big-endian, as PNG stores its numbers.
void PutBig32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// The chunk is length, type, data, then a CRC-32 over type and data only; start is taken after the
// length so the CRC skips it.
void PngChunk(Bytes& png, const char* type, const Bytes& data)
{
    PutBig32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

} // namespace

Bytes PngClaiming(uint32_t width, uint32_t height)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    // Bit depth 8, colour type 6, and zero compression, filter and interlace methods; the IDAT
    // bytes below stay the same whatever width and height say.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", Bytes{0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00});
    PngChunk(png, "IEND", Bytes());
    return png;
}

Bytes Png16(uint8_t colourType, const std::vector<uint16_t>& samples, uint32_t gama)
{
    // Channels by colour type: 3 for RGB, 2 for grey and alpha, 4 for RGBA, and 1 for grey or any
    // other value.
    const size_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, 2);
    PutBig32(header, 2);
    header.insert(header.end(), {16, colourType, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    if (gama) {
        Bytes value;
        PutBig32(value, gama);
        PngChunk(png, "gAMA", value);
    }
    Bytes rows;
    for (size_t row = 0; row < 2; ++row) {
        rows.push_back(0);                       // no filter
        for (size_t i = 0; i < 2 * channels; ++i) {
            // at() throws std::out_of_range when samples holds fewer than 2 x 2 x channels values,
            // for example 12 for RGB.
            const uint16_t sample = samples.at(row * 2 * channels + i);
            rows.insert(rows.end(), {uint8_t(sample >> 8), uint8_t(sample)});
        }
    }
    // compress writes a zlib stream, which is what IDAT holds; size goes in as the bound and comes
    // back as the packed length.
    uLongf size = compressBound(uLong(rows.size()));
    Bytes packed(size);
    compress(packed.data(), &size, rows.data(), uLong(rows.size()));
    packed.resize(size);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", Bytes());
    return png;
}

Bytes JpegClaiming(uint16_t width, uint16_t height)
{
    Bytes jpeg = Jpeg(10, 20, 30);
    // Looks for a baseline (C0) or progressive (C2) start-of-frame marker. After FF Cx come a
    // two-byte length and a precision byte, so height sits at i + 5 and width at i + 7, both
    // big-endian. The i + 9 bound keeps i + 8 inside the file.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

Bytes BmpClaiming(int32_t width, int32_t height)
{
    // Only the 54 header bytes of a bottom-up 24-bit BMP are kept. Width and height at offsets 18
    // and 22 are then overwritten little-endian, and a negative value goes in as its
    // two's-complement bytes.
    Bytes b = Bmp(24, false);
    b.resize(54);
    for (int i = 0; i < 4; ++i) {
        b[18 + size_t(i)] = uint8_t(uint32_t(width) >> (8 * i));
        b[22 + size_t(i)] = uint8_t(uint32_t(height) >> (8 * i));
    }
    return b;
}

Bytes BlankOneBitPng(uint32_t width, uint32_t height)
{
    // Each row is a filter byte plus width bits rounded up to whole bytes: width 8192 gives 1 +
    // 1024 bytes a row.
    const std::vector<uint8_t> rows(size_t(height) * (1 + (width + 7) / 8), 0);   // filter 0, samples 0
    uLongf packed = compressBound(uLong(rows.size()));
    Bytes data(packed);
    compress2(data.data(), &packed, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION);
    data.resize(packed);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});   // 1 bit, grey, deflate, no filter, no interlace
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", data);
    PngChunk(png, "IEND", Bytes());
    return png;
}

} // namespace image_files

namespace image_files {

Bytes ProgressiveJpeg(uint16_t width, uint16_t height, int scans)
{
    // The first scan holds the DC coefficient, and the other scans - 1 scans split AC coefficients
    // 1 to 63 into bands. With scans = 10 there are 9 bands: band 0 covers 1 to 7, band 1 covers 8
    // to 14, and band 8 covers 57 to 63.
    const int bands = scans - 1;
    // Every entry starts as one scan of component 0 with Ss = Se = 0 and Ah = Al = 0; the first
    // entry stays that way as the DC scan.
    std::vector<jpeg_scan_info> script(size_t(scans), jpeg_scan_info{1, {0}, 0, 0, 0, 0});
    for (int band = 0; band < bands; ++band) {
        script[size_t(band) + 1].Ss = 1 + 63 * band / bands;
        script[size_t(band) + 1].Se = 63 * (band + 1) / bands;
    }
    // One grey component of 128 everywhere. The lambda captures script by reference, which holds
    // because compression ends inside CompressedJpeg.
    return CompressedJpeg(height, std::vector<JSAMPLE>(width, 128), 1, JCS_GRAYSCALE, [&](jpeg_compress_struct& info) {
        info.scan_info = script.data();
        info.num_scans = scans;
    });
}

Bytes JpegRepeatingItsLastScan(uint16_t width, uint16_t height, int repeats)
{
    Bytes jpeg = ProgressiveJpeg(width, height, 10);
    size_t last = 0;
    // Finds the last start-of-scan marker FF DA. Its big-endian length counts itself but not the
    // marker, hence the added 2.
    for (size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            last = i;
    const size_t headerBytes = 2 + (size_t(jpeg[last + 2]) << 8 | jpeg[last + 3]);
    // A repeat is the copied marker segment plus six zero bytes of scan data.
    Bytes repeat(jpeg.begin() + long(last), jpeg.begin() + long(last + headerBytes));
    repeat.resize(repeat.size() + 6, 0);
    jpeg.resize(jpeg.size() - 2);                 // the end marker goes after the repeats
    for (int i = 0; i < repeats; ++i)
        jpeg.insert(jpeg.end(), repeat.begin(), repeat.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

namespace {

uint32_t GetBig32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The libpng write callback: appends each piece written to the Bytes given as the io pointer in
// png_set_write_fn.
void AppendToMemory(png_structp png, png_bytep data, size_t length)
{
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

// Calls take(type, data, size) for every chunk of a well-formed PNG, in file order.
template <typename Take>
void ForEachChunk(const Bytes& png, Take take)
{
    // Starts after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, its data and
    // a 4-byte CRC, hence the step of 12 + length. The loop stops when fewer than 12 bytes remain,
    // and CRCs are not checked.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = GetBig32(&png[at]);
        take(std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)), &png[at + 8], size_t(length));
        at += 12 + size_t(length);
    }
}

Bytes Inflated(const Bytes& packed)
{
    Bytes out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    uint8_t piece[4096];
    int result = Z_OK;
    // Inflates in 4 KB pieces and keeps what each call produced, until inflate returns anything
    // but Z_OK: Z_STREAM_END at the end of the stream, or an error code, with the output so far
    // kept.
    while (result == Z_OK) {
        z.next_out = piece;
        z.avail_out = sizeof(piece);
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), piece, piece + (sizeof(piece) - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

Bytes Deflated(const Bytes& data)
{
    uLongf size = compressBound(uLong(data.size()));
    Bytes packed(size);
    // size goes in as the bound and comes back as the packed length.
    compress2(packed.data(), &size, data.data(), uLong(data.size()), Z_BEST_COMPRESSION);
    packed.resize(size);
    return packed;
}

} // namespace

Bytes PngWritten(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Output goes through AppendToMemory into out. The header is written first with
    // png_write_info, then the rows, then png_write_end.
    png_set_write_fn(png, &out, AppendToMemory, nullptr);
    png_set_IHDR(png, info, width, height, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Channels by colour type: 3 for RGB, 4 for RGBA, otherwise 1. A row holds width x channels x
    // depth / 8 bytes: 4 RGBA texels at 16 bits give 32.
    const size_t channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    Bytes row(width * channels * depth / 8);
    // png_set_interlace_handling returns 7 for Adam7 and 1 otherwise. When interlacing, libpng
    // takes the full image once per pass and picks out each pass's texels itself.
    for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
        for (uint32_t y = 0; y < height; ++y) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(i * 37 + y * 11 + i * y);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes WithImageData(const Bytes& png, size_t runOn, size_t lastChunk)
{
    // out starts with the 8-byte signature. All IDAT data is joined into one zlib stream before
    // inflating, since one stream may span several chunks.
    Bytes out(png.begin(), png.begin() + 8), packed;
    ForEachChunk(png, [&](const std::string& type, const uint8_t* data, size_t size) {
        if (type == "IDAT")
            packed.insert(packed.end(), data, data + size);
    });
    Bytes rows = Inflated(packed);
    // The extra zero bytes go after the last row, inside the decompressed data.
    rows.resize(rows.size() + runOn, 0);
    packed = Deflated(rows);
    ForEachChunk(png, [&](const std::string& type, const uint8_t* data, size_t size) {
        // The rebuilt IDAT chunks go just before IEND and the old IDAT chunks are dropped, so
        // image data moves after any chunk that followed it. With lastChunk = 5 the stream splits
        // into all but its last 5 bytes, then those 5; lastChunk must not exceed the stream's
        // size.
        if (type == "IEND") {
            PngChunk(out, "IDAT", Bytes(packed.begin(), packed.end() - long(lastChunk)));
            if (lastChunk > 0)
                PngChunk(out, "IDAT", Bytes(packed.end() - long(lastChunk), packed.end()));
        }
        if (type != "IDAT")
            PngChunk(out, type.c_str(), Bytes(data, data + size));
    });
    return out;
}

Bytes WithCompressedText(const Bytes& png, int chunks, size_t textBytes)
{
    Bytes text = {'T', 'i', 't', 'l', 'e', 0, 0};   // keyword, its end, deflate
    // A run of textBytes copies of 'a' deflates to a short stream, so each chunk stays small while
    // its text inflates to textBytes bytes.
    const Bytes packed = Deflated(Bytes(textBytes, 'a'));
    text.insert(text.end(), packed.begin(), packed.end());
    Bytes out(png.begin(), png.begin() + 8);
    ForEachChunk(png, [&](const std::string& type, const uint8_t* data, size_t size) {
        PngChunk(out, type.c_str(), Bytes(data, data + size));
        // The zTXt chunks go right after IHDR, and every original chunk is kept in order.
        for (int i = 0; type == "IHDR" && i < chunks; ++i)
            PngChunk(out, "zTXt", text);
    });
    return out;
}

} // namespace image_files
