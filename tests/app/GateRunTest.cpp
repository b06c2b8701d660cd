// The real program: mission 1's first gate as the player meets it. The car starts 24 units west
// of the gate, facing it; a probe steers it along a line beside the gate's centre and straight
// through, at a fixed frame delta, once 4 units to its side (outside the posts, where the old
// wide gate still stood between them) and, after a restart from the pause, 1.5 units to its side
// (between the posts). The first must not count and the display must say the gate was missed;
// the second must count. Screenshots of both: build/test-pictures/gate-{missed,passed}.png.
#include "ProgramRun.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char kProbe[] = R"LUA(
local passed = 0
heard.check_point = function() passed = passed + 1 end
-- Along the line y = gate + offset from before the gate to well past it; prints how far beside
-- the centre the car crossed the gate and whether it counted.
local function Through(name, offset)
    local gx, gy = GetCheckPointPosition()
    local crossed = nil
    passed = 0
    Hold("forward", true)
    Frames(400, function()
        local px, py = GetPlayerPosition()
        local tx = px < gx - 12 and gx - 12 or gx + 40
        local turn = Wrap(math.atan2(gy + offset - py, tx - px) - GetPlayerDirection())
        Hold("turn_right", turn > 0.03) Hold("turn_left", turn < -0.03)
        if not crossed and px >= gx then crossed = py - gy end
        if px > gx + 11 and not shot then shot = Shoot("gate_" .. name) end
        return px > gx + 16
    end)
    ReleaseAll()
    print(string.format("probe: %s beside=%.2f passed=%d", name, crossed or 99, passed))
    io.stdout:flush()
    shot = nil
end

ToLevel()
Through("missed", 4.0)
Frames(10)
Restart()
Through("passed", 1.5)
Leave()
)LUA";

struct SPPass {
    float beside = 99.0f;
    int   passed = -1;
};

SPPass ReadPass(const std::string& output, const std::string& name)
{
    SPPass pass;
    std::sscanf(ProbeText(output, name).c_str(), "beside=%f passed=%d", &pass.beside, &pass.passed);
    return pass;
}

}   // namespace

TEST(GateRun, AGateCountsBetweenItsPostsAndAMissIsShown)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeDrive) + kProbe, "campaign level"));
    const std::string output = RunProbe(game.Path(), 3000, "KORSAVIA_FRAME_DELTA=0.05 KORSAVIA_LOG=/dev/null");

    const SPPass missed = ReadPass(output, "missed"), passed = ReadPass(output, "passed");
    std::printf("missed: beside %.2f, passed %d; passed: beside %.2f, passed %d\n", missed.beside, missed.passed,
                passed.beside, passed.passed);
    EXPECT_GT(std::fabs(missed.beside), 3.0f) << "the probe drove outside the posts";
    EXPECT_EQ(missed.passed, 0);
    EXPECT_NE(output.find("gamemenu: gate missed"), std::string::npos) << "the display says so";
    EXPECT_LT(std::fabs(passed.beside), 2.4f) << "the probe drove between the posts";
    EXPECT_EQ(passed.passed, 1);

    for (const char* name : {"missed", "passed"}) {
        const std::string made = game.Path() + "/Screenshots/gate_" + name + ".png";
        EXPECT_TRUE(fs::exists(made)) << made;
        if (fs::exists(made))
            fs::copy_file(made, TestPicturePath(std::string("gate-") + name), fs::copy_options::overwrite_existing);
    }
}
