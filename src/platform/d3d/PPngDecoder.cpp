// PNG through libpng's sequential reader: any PNG becomes 8-bit BGRA.
//
// Levels: samples keep their values (16-bit ones scaled to 8 bits) unless the file asks for a
// correction with a gAMA chunk, which is then made toward sRGB; an sRGB chunk asks for none. A
// file without either is taken for sRGB whatever its depth (libpng's simplified reader would
// take a 16-bit one for linear light and brighten it: grey 68 would come out 140), as other
// readers take it.
//
// Allocation limit: the image data is deflate-compressed, and deflate never expands more than
// 1032 to 1, so the filtered rows the header promises (one filter byte and the packed samples
// per row) may be at most kMaxDeflateRatio times the file's size. A header that promises more
// is refused before the image is sized.
//
// Work limit: what the reader does is in proportion to the rows it builds or the bytes it reads.
// Of the chunks only the header, palette, transparency, gAMA, sRGB and the image data are read;
// every other chunk (text, compressed or not, profiles, private chunks) is passed over with its
// checksum, so none is inflated or kept. The image data is inflated as far as the rows need:
// libpng goes on inflating what follows the last row to find the stream's end, and a file may
// put megabytes of runaway data before it; once the rows are read the reader gives libpng no
// more than kTrailingBytes of the file, keeps the image and says the rest was not read.
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"
#include "platform/d3d/PImageSource.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kMaxDeflateRatio = 1032;
// The image data is handed to zlib in pieces of this size, and after the last row libpng may
// take this much more of the file: a stream's end (its last code and checksum) takes a few bytes.
constexpr size_t kReadPiece = 1024;
constexpr size_t kTrailingBytes = kReadPiece;
// The ancillary chunks read; every other one is passed over.
constexpr png_byte kReadChunks[] = "gAMA\0sRGB";

// The bytes of the unfiltered image data the header promises (not interlaced: the least).
uint64_t PromisedRowBytes(uint64_t width, uint64_t height, unsigned depth, unsigned channels)
{
    return height * (1 + (width * depth * channels + 7) / 8);
}

// The file in memory as libpng reads it, and how far the reading has gone.
struct SPPngInput {
    const uint8_t* data;
    size_t         size;
    size_t         at = 0;
    png_uint_32    height = 0;
    bool           interlaced = false;
    bool           readingRows = false;
    size_t         trailing = 0;                 // bytes given after the last row was read
    bool           cut = false;                  // the reading stopped past the last row
};

bool RowsRead(png_const_structrp png, const SPPngInput& in)
{
    if (!in.readingRows)
        return false;
    return in.interlaced ? png_get_current_pass_number(png) >= 7 : png_get_current_row_number(png) >= in.height;
}

void ReadBytes(png_structp png, png_bytep out, size_t length)
{
    SPPngInput& in = *static_cast<SPPngInput*>(png_get_io_ptr(png));
    if (RowsRead(png, in) && (in.trailing += length) > kTrailingBytes) {
        in.cut = true;
        png_longjmp(png, 1);
    }
    if (length > in.size - in.at)
        png_error(png, "the file ends early");
    std::memcpy(out, in.data + in.at, length);
    in.at += length;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sPNG: %s", CPImageSource::LogPrefix().c_str(), message);
    png_longjmp(png, 1);
}

// Warnings are libpng's repairs of damage that does not matter to the picture (a bad checksum
// of a chunk passed over, a stray byte): the image is read all the same, so they go unsaid.
void OnPngWarning(png_structp, png_const_charp) {}

// Passes over the ancillary chunks other than kReadChunks, and feeds the image data in pieces.
void LimitReading(png_structp png, SPPngInput& in)
{
    png_set_read_fn(png, &in, ReadBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kReadChunks, 2);
    png_set_compression_buffer_size(png, kReadPiece);
}

// Any colour type and depth to 8-bit BGRA, levels as the header comment says.
void AskForBgra(png_structp png, bool alpha)
{
    png_set_expand(png);                         // palette, grey under 8 bits, transparency
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!alpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
}

// Reads the file into image through rows (the caller's, so the jump leaves them intact); false
// (logged) when it is refused. A reading stopped past the last row comes back through the jump
// with in.cut set, the image whole.
bool ReadPng(png_structp png, png_infop info, SPPngInput& in, SPImage& image, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return in.cut;
    LimitReading(png, in);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!CheckImageSize("PNG", width, height))
        return false;
    const unsigned depth = png_get_bit_depth(png, info), channels = png_get_channels(png, info);
    if (PromisedRowBytes(width, height, depth, channels) > uint64_t(in.size) * kMaxDeflateRatio) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sPNG: %ux%u image in a file of %zu bytes",
                        CPImageSource::LogPrefix().c_str(), width, height, in.size);
        return false;
    }
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    AskForBgra(png, alpha);
    in.interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    PrepareImage("PNG", width, height, image);
    image.hasAlpha = alpha;
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(reinterpret_cast<png_bytep>(&image.pixels[size_t(y) * width]));
    in.height = height;
    in.readingRows = true;
    png_read_image(png, rows.data());
    return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, SPImage& image)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sPNG: no memory for the reader", CPImageSource::LogPrefix().c_str());
        return false;
    }
    SPPngInput in{data, size};
    std::vector<png_bytep> rows;
    const bool read = ReadPng(png, info, in, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (in.cut)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Image,
                        "IMAGE: %sPNG: the image data runs on past the last row; the rest of the file is not read",
                        CPImageSource::LogPrefix().c_str());
    return read;
}
