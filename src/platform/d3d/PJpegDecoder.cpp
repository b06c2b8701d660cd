// JPEG through libjpeg: grey and colour images become opaque texels.
//
// Allocation limit: Huffman coding spends at least one bit on every 8x8 block of the first
// component, so a file of n bytes holds at most 512 n pixels. A header that promises more is
// refused before the image is sized (arithmetic-coded files that compress further are refused
// too; our tools never write them).
//
// Work limit: a file may hold many scans (a progressive file refines its picture scan by scan,
// and a sequential one may give each colour its own), and libjpeg walks the whole image once a
// scan, whatever few bytes the scan holds: sixteen bytes repeated thousands of times would hold
// a load for seconds. A file of more than kMaxScans scans is refused as its scan past them
// begins (progressive encoders write about ten: 10 for colour, 6 for grey), so no file costs
// more than kMaxScans walks of an image within the size bound.
#include "platform/d3d/PImageDecoder.h"

#include "base/PLog.h"
#include "platform/d3d/PImageSource.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr uint64_t kMaxPixelsPerByte = 512;

struct SPJpegError {
    jpeg_error_mgr    manager;
    jpeg_progress_mgr progress;
    std::jmp_buf      escape;
};

void LogJpegMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sJPEG: %s", CPImageSource::LogPrefix().c_str(), text);
}

[[noreturn]] void Escape(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<SPJpegError*>(info->err)->escape, 1);
}

void OnJpegError(j_common_ptr info)
{
    LogJpegMessage(info);
    Escape(info);
}

// Called as each row of blocks is read: refuses the file once its scan past the limit begins.
void OnJpegProgress(j_common_ptr info)
{
    const int scan = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scan <= kMaxJpegScans)
        return;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sJPEG: more than %d scans; not decoded",
                    CPImageSource::LogPrefix().c_str(), kMaxJpegScans);
    Escape(info);
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, SPImage& image)
{
    jpeg_decompress_struct info;
    SPJpegError error;
    std::vector<JSAMPLE> row;                     // made before the jump target
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = LogJpegMessage;
    error.progress.progress_monitor = OnJpegProgress;
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &error.progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    const bool sized = CheckImageSize("JPEG", info.image_width, info.image_height);
    const bool fits = uint64_t(info.image_width) * info.image_height <= uint64_t(size) * kMaxPixelsPerByte;
    if (sized && !fits)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Image, "IMAGE: %sJPEG: %ux%u image in a file of %zu bytes",
                        CPImageSource::LogPrefix().c_str(), info.image_width, info.image_height, size);
    if (!sized || !fits) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    PrepareImage("JPEG", info.image_width, info.image_height, image);
    jpeg_start_decompress(&info);                 // a file of several scans is read whole here
    row.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        const UINT y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        DWORD* out = &image.pixels[size_t(y) * image.width];
        for (UINT x = 0; x < image.width; ++x)
            out[x] = 0xFF000000u | (DWORD(row[x * 3]) << 16) | (DWORD(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    const long warnings = error.manager.num_warnings;   // damaged data that libjpeg patched over
    jpeg_destroy_decompress(&info);
    image.hasAlpha = false;
    return warnings == 0;
}
