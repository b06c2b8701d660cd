// The program's own script functions: screenshots go only to "Screenshots" under a plain name,
// read back from the GL device; the start-up clock's log line.
#include "app/PAppScriptFunctions.h"

#include "Render/IPDeviceResource.h"
#include "platform/d3d/PGLDevice.h"
#include "support/LogCapture.h"
#include "support/LuaTableState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(AppScriptFunctions, ScreenshotNamesOutsideTheFolderAreRefused)
{
    CPTempDir folder;
    CPLogCapture log;
    CPLuaTableState lua({g_appScriptFunctions});
    for (const char* name : {"../escape", "/tmp/abs", "a/b", "a\\\\b", "", ".hidden", "..", "C:x", "sp ace"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(lua.Run(std::string("ok = SaveScreenshot('") + name + "')"), "");
        EXPECT_FALSE(lua.Flag("ok"));
    }
    EXPECT_TRUE(log.Contains("SaveScreenshot: refused file name"));
    EXPECT_FALSE(fs::exists("Screenshots"));

    IPDeviceResource::SetDevice(nullptr);                   // a plain name, but nothing to read
    ASSERT_EQ(lua.Run("ok = SaveScreenshot('menu')"), "");
    EXPECT_FALSE(lua.Flag("ok"));
    EXPECT_TRUE(log.Contains("SaveScreenshot: no frame to read back"));
}

TEST(AppScriptFunctions, ScreenshotWritesTheBackBufferAsPng)
{
    CPTempDir folder;
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof(pp));
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 48;
    pp.Windowed = TRUE;
    CPGLDevice* gl = CPGLDevice::Create(nullptr, pp);
    if (!gl)
        GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    gl->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0);
    IPDeviceResource::SetDevice(gl);
    CPLuaTableState lua({g_appScriptFunctions});
    ASSERT_EQ(lua.Run("a = SaveScreenshot('level') b = SaveScreenshot('level.png')"), "");
    IPDeviceResource::SetDevice(nullptr);
    gl->Release();
    EXPECT_TRUE(lua.Flag("a"));
    EXPECT_TRUE(lua.Flag("b"));                             // the same file, no second suffix
    EXPECT_EQ(std::vector<std::string>({"level.png"}), [] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("Screenshots"))
            names.push_back(entry.path().filename().string());
        return names;
    }());
    const std::string png = folder.Read("Screenshots/level.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x30", 8));   // 64 x 48

    std::vector<uint8_t> bytes;
    EXPECT_FALSE(EncodePng({1, 2, 3}, 2, 2, bytes));       // the pixels do not fill the size
    EXPECT_FALSE(EncodePng({}, 0, 0, bytes));
}

// Each mark gives the time from start and from the mark before, so two marks bracket the work
// between them (the level's load between "go" and the level shown).
TEST(AppScriptFunctions, ClockMarkLogsTheTimesFromStartAndSinceTheLastMark)
{
    CPLogCapture log;
    CPLuaTableState lua({g_appScriptFunctions});
    ASSERT_EQ(lua.Run("ClockMark('go') ClockMark('screen level')"), "");
    ASSERT_GE(log.Lines().size(), 2u);
    const auto read = [&](size_t fromEnd, const char* format) {
        std::pair<double, double> times{-1.0, -1.0};
        EXPECT_EQ(std::sscanf(log.Lines()[log.Lines().size() - fromEnd].c_str(), format, &times.first,
                              &times.second), 2)
            << log.Lines()[log.Lines().size() - fromEnd];
        return times;
    };
    const auto go = read(2, "clock: go %lf ms from start, %lf ms since the last mark");
    const auto level = read(1, "clock: screen level %lf ms from start, %lf ms since the last mark");
    // Each figure is rounded to 0.1 ms, so it may be off by this much either way (and the clock
    // is read once for each figure).
    constexpr double kRounding = 0.05;
    EXPECT_GE(go.first + 2 * kRounding, go.second);
    EXPECT_GE(level.second, 0.0);
    EXPECT_LE(level.second, level.first - go.first + 3 * kRounding) << "counted from the mark before, not from start";
    EXPECT_GT(PeakResidentKiB(), 0);
}

}   // namespace
