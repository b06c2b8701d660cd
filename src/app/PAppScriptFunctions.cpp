/*
 * Implements the script functions SaveScreenshot and ClockMark, plus the program-side helpers
 * StartProgramClock, PeakResidentKiB and EncodePng. A screenshot goes through several stages: the
 * name is checked, the GL device's pixels are read back, EncodePng builds the image in memory, and
 * the bytes are written under the resolved Screenshots folder. Each failing stage logs or returns
 * false, and the script receives that boolean. ClockMark and StartProgramClock share g_lastMark,
 * while g_programStart is fixed at static initialisation.
 */
#include "app/PAppScriptFunctions.h"

#include "Render/IPDeviceResource.h"
#include "base/PLog.h"
#include "core/PFileWriter.h"
#include "platform/PPathResolver.h"
#include "platform/d3d/PGLDevice.h"
#include "script/PLuaArgs.h"

#include <png.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

const char kScreenshotFolder[] = "Screenshots";

// Set during static initialisation, before the kernel exists, and nothing reassigns it afterwards.
Clock::time_point g_programStart = Clock::now();
Clock::time_point g_lastMark = g_programStart;

double MillisecondsSince(Clock::time_point then)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - then).count();
}

// A plain file name: [A-Za-z0-9_.-], not empty, not starting with ".", at most 64 characters.
bool IsPlainFileName(const std::string& name)
{
    // The loop accepts no "/" or "\\", and the leading-dot test refuses "." and "..", so the name
    // can never leave the folder.
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// libpng write callback: the io pointer is the vector that EncodePng handed to png_set_write_fn,
// so the encoded bytes accumulate in memory.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool SaveScreenshotFile(const std::string& name)
{
    if (!IsPlainFileName(name)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "SaveScreenshot: refused file name \"%s\"\n", name.c_str());
        return false;
    }
    // Example: "shot" becomes "shot.png", while "a.png" (five characters, ending in ".png") is
    // kept as it is.
    const std::string file = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 ? name : name + ".png";
    // The cast yields null for any device that is not the GL one, and that takes the same refusal
    // path as a failed read-back.
    auto* gl = dynamic_cast<CPGLDevice*>(IPDeviceResource::GetDevice());
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    if (!gl || !gl->ReadPixels(nullptr, pixels, width, height)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "SaveScreenshot: no frame to read back\n");
        return false;
    }
    std::vector<uint8_t> png;
    if (!EncodePng(pixels, int(width), int(height), png))
        return false;
    std::string folder;
    std::error_code error;
    // The comma expression runs create_directories and then tests only its error code, so a folder
    // that already exists passes.
    if (!ResolveWritePath(kScreenshotFolder, folder) || (std::filesystem::create_directories(folder, error), error))
        return false;
    CPFileWriter writer(std::string(kScreenshotFolder) + "\\" + file);
    // Write and Save each answer 0 on success; the result is true only when both do.
    return writer.Write(png.data(), int(png.size())) == 0 && writer.Save() == 0;
}

int SaveScreenshot(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    lua_pushboolean(L, SaveScreenshotFile(name));
    return 1;
}

int ClockMark(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "clock: %s %.1f ms from start, %.1f ms since the last mark\n", name.c_str(),
                    MillisecondsSince(g_programStart), MillisecondsSince(g_lastMark));
    // Taken after the log line, so the next mark's second figure counts from this mark.
    g_lastMark = Clock::now();
    return 0;
}

}   // namespace

// The table ends with a null entry. SaveScreenshot is tagged EPCallTime::Loading, while ClockMark
// takes the default.
const SPLuaFunction g_appScriptFunctions[] = {
    {"SaveScreenshot", SaveScreenshot, EPCallTime::Loading},
    {"ClockMark", ClockMark},
    {nullptr, nullptr},
};

void StartProgramClock()
{
    // Only g_lastMark moves; g_programStart keeps its static-start value.
    g_lastMark = Clock::now();
}

long PeakResidentKiB()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;   // KiB on Linux
}

bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, std::vector<uint8_t>& out)
{
    out.clear();
    // Example: width 2 and height 3 need exactly 6 pixels; any other count leaves out empty and
    // returns false.
    if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports errors by longjmp back to this setjmp, which then answers nonzero, so control
    // falls through to the destroy call with ok still false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_set_write_fn(png, &out, AppendBytes, nullptr);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Bits 16-23, 8-15 and 0-7 become R, G and B, and the top byte is dropped.
                // Example: 0xFF102030 gives 0x10, 0x20, 0x30.
                const uint32_t p = pixels[size_t(y) * width + x];
                row[size_t(x) * 3 + 0] = png_byte(p >> 16);
                row[size_t(x) * 3 + 1] = png_byte(p >> 8);
                row[size_t(x) * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    // Runs on success and after a longjmp alike.
    png_destroy_write_struct(&png, &info);
    return ok;
}
