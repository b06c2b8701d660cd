// The frame figures of a run: only level frames count; the slowest 1 % is the mean of the
// slowest hundredth of the frames (at least one); the report goes to the named file at exit.
#include "app/PFrameStats.h"
#include "Render/PRender.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, std::string> Figures(const std::string& report)
{
    std::map<std::string, std::string> figures;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            figures[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return figures;
}

TEST(FrameStats, LevelFramesGiveTheMeanTheSlowestHundredthAndTheCountsPerFrame)
{
    CPFrameStats stats;                          // not asked for: nothing installed or written
    SPFrameCounts counts;
    counts.batchDraws = 5;
    counts.batchGroups = 5;
    counts.instanceDraws = 3;
    counts.batchTriangles = 100;
    counts.instanceTriangles = 20;
    counts.groups = 6;
    stats.AddFrame(1.0, 0.0f, counts, false);    // a menu frame
    for (int i = 0; i < 198; ++i)
        stats.AddFrame(0.01, 0.01f, counts, true);
    SPFrameCounts odd = counts;
    odd.instanceDraws = 5;
    odd.batchGroups = 4;                         // one group of two passes
    stats.AddFrame(0.05, 0.01f, odd, true);
    stats.AddFrame(0.03, 0.01f, counts, true);
    std::map<std::string, std::string> figures = Figures(stats.Report());
    EXPECT_EQ(figures["frames"], "200");
    EXPECT_EQ(figures["all_frames"], "201");
    EXPECT_EQ(figures["seconds"], "2.060");
    EXPECT_EQ(figures["game_seconds"], "2.000");
    EXPECT_EQ(figures["fps_mean"], "97.09");
    EXPECT_EQ(figures["fps_low1"], "25.00") << "the two slowest frames, 50 and 30 ms";
    EXPECT_EQ(figures["frame_ms_max"], "50.00");
    EXPECT_EQ(figures["draws_per_frame"], "8.01");
    EXPECT_EQ(figures["triangles_per_frame"], "120.0");
    EXPECT_EQ(figures["groups_per_frame"], "6.00");
    EXPECT_EQ(figures["frames_draws_equal_groups"], "199");
    EXPECT_FALSE(figures["cores"].empty());
}

// The variable is read as every other, blanks at either end dropped; a file that cannot be
// written is said on standard error, since the log may go nowhere.
TEST(FrameStats, TheReportGoesToTheFileTheEnvironmentNames)
{
    CPTempDir folder;
    const std::string missing = folder.Path() + "/missing/frames.txt";
    const struct {
        std::string value;
        std::string said;                        // on standard error; empty: frames.txt written
    } cases[] = {
        {" " + folder.Path() + "/frames.txt\t", ""},
        {missing, "KORSAVIA_FRAME_STATS is \"" + missing +
                      "\", which cannot be opened: No such file or directory; the frame figures are not written\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(setenv("KORSAVIA_FRAME_STATS", c.value.c_str(), 1), 0);
        testing::internal::CaptureStderr();
        {
            CPFrameStats stats;
            stats.AddFrame(0.02, 0.02f, SPFrameCounts(), true);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.value;
    }
    for (const char* blank : {"", " \t\n"}) {          // nothing asked for: no frame is measured
        ASSERT_EQ(setenv("KORSAVIA_FRAME_STATS", blank, 1), 0);
        testing::internal::CaptureStderr();
        {
            CPFrameStats stats;
            EXPECT_EQ(CPRender::GetFrameObserver(), nullptr) << "blank";
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "blank";
    }
    unsetenv("KORSAVIA_FRAME_STATS");
    std::map<std::string, std::string> figures = Figures(folder.Read("frames.txt"));
    EXPECT_EQ(figures["frames"], "1");
    EXPECT_EQ(figures["fps_mean"], "50.00");
}

} // namespace
