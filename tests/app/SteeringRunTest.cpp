// The real program, in this process, driven by its keys (KeyboardRun.h): D turns the jeep right
// the way the picture shows, A left. The probe starts mission 1, drives straight with W for a
// second, then holds D with W for half a second, at the fixed frame delta; the keys go through
// the shipped Actions.cfg and the input task to the car's script, as a player's would. It reads
// the last picture through the chase camera's projection (GetScreenPosition, the projection the
// renderer draws with): the car's nose must have turned clockwise on the screen and its track
// bent to the right. In the world the heading turned toward the car's right as the renderer
// draws it (a left-handed world, z up: right = up x forward). The mission is then restarted from
// the pause and the same is done with A: the mirror image. Screenshots at the end of each turn:
// build/test-pictures/steering-{right,left}.png.
#include "KeyboardRun.h"
#include "ProbeGame.h"

#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kMaxPasses = 4000;                 // the window closes after these at the latest

// After kProbeCommon, kProbeDrive (its Wrap) and kProbeKeys.
const char kProbe[] = R"LUA(
local function For(seconds)
    local t = 0
    Frames(1e9, function()
        t = t + GetDeltaTime()
        return t >= seconds
    end)
end
-- The car's position and the point 3 units ahead of its nose.
local function Nose()
    local x, y = GetPlayerPosition()
    local h = GetPlayerDirection()
    return {x, y, x + 3 * math.cos(h), y + 3 * math.sin(h)}
end
-- The screen vector from the first point of a nose to the second, in the current picture.
local function OnScreen(ax, ay, bx, by)
    local sx, sy = GetScreenPosition(ax, ay, 0)
    local tx, ty = GetScreenPosition(bx, by, 0)
    return tx - sx, ty - sy
end
-- Drives straight for a second, then holds key with W for half a second. In the last picture
-- (screen y downward, so clockwise is a positive angle): how far the nose turned from where it
-- pointed when the key went down, and which side of that line the car ended on.
local function Turn(key)
    Hold("W")
    For(1.0)
    local h0 = GetPlayerDirection()
    local before = Nose()
    Hold("W", key)
    For(0.5)
    local after = Nose()
    local ax, ay = OnScreen(before[1], before[2], before[3], before[4])
    local bx, by = OnScreen(after[1], after[2], after[3], after[4])
    local cx, cy = OnScreen(before[1], before[2], after[1], after[2])
    local nose = math.atan2(ax * by - ay * bx, ax * bx + ay * by)
    local bend = (ax * cy - ay * cx) / math.sqrt((ax * ax + ay * ay) * (cx * cx + cy * cy))
    local turned = Wrap(GetPlayerDirection() - h0)
    Shoot("steer_" .. key)
    Hold()
    print(string.format("probe: %s nose=%.3f bend=%.3f turned=%.3f", key, nose, bend, turned))
    io.stdout:flush()
end

ToLevel()
Turn("D")
Restart()
Turn("A")
Leave()
)LUA";

struct SPTurn {
    float nose = 0.0f, bend = 0.0f, turned = 0.0f;
};

bool ReadTurn(const std::string& output, const std::string& key, SPTurn& turn)
{
    const std::string line = ProbeText(output, key);
    return std::sscanf(line.c_str(), "nose=%f bend=%f turned=%f", &turn.nose, &turn.bend, &turn.turned) == 3;
}

}   // namespace

TEST(SteeringRun, DTurnsTheCarRightOnTheScreenAndALeft)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, std::string(kProbeDrive) + kProbeKeys + kProbe));
    CPKeyboardRun run;
    if (!run.CanRun())
        GTEST_SKIP() << "no off-screen window on this machine";
    int status = -1, passes = 0;
    const std::string output = run.Run(kMaxPasses, nullptr, status, passes);
    ASSERT_EQ(status, 0) << output;
    for (const std::string& line : FailedAwaits(output))
        ADD_FAILURE() << line;
    EXPECT_LT(passes, kMaxPasses) << "the probe left the game itself";

    SPTurn right, left;
    ASSERT_TRUE(ReadTurn(output, "D", right)) << output;
    ASSERT_TRUE(ReadTurn(output, "A", left)) << output;
    // On the screen: the nose turned clockwise and the track bent to the right for D; the
    // mirror image for A. In the world: the heading turned toward right = up x forward.
    EXPECT_GT(right.nose, 0.3f) << "D: the nose turns clockwise on the screen";
    EXPECT_GT(right.bend, 0.1f) << "D: the track bends to the right on the screen";
    EXPECT_GT(right.turned, 0.3f) << "D: the heading turns toward the car's right";
    EXPECT_LT(left.nose, -0.3f) << "A: the nose turns counter-clockwise on the screen";
    EXPECT_LT(left.bend, -0.1f) << "A: the track bends to the left on the screen";
    EXPECT_LT(left.turned, -0.3f) << "A: the heading turns toward the car's left";
    std::printf("D %s\nA %s\n", ProbeText(output, "D").c_str(), ProbeText(output, "A").c_str());

    const struct { const char* key; const char* picture; } shots[] = {{"D", "right"}, {"A", "left"}};
    for (const auto& shot : shots) {
        const std::string made = game.Path() + "/Screenshots/steer_" + shot.key + ".png";
        EXPECT_TRUE(fs::exists(made)) << made;
        if (fs::exists(made))
            fs::copy_file(made, TestPicturePath(std::string("steering-") + shot.picture),
                          fs::copy_options::overwrite_existing);
    }
}
