// The real program: the player's keys turn the jeep the way the picture shows. A probe starts
// mission 1, drives the car straight for a second, then holds "turn_right" (the action of D)
// with the throttle for half a second, at a fixed frame delta, and reads the last picture
// through the chase camera's projection (GetScreenPosition, the projection the renderer draws
// with): the car's nose must have turned clockwise on the screen and its track bent to the
// right. In the world the heading turned toward the car's right as the renderer draws it (a
// left-handed world, z up: right = up x forward). The mission is then restarted from the pause
// and the same is done with "turn_left" (A): the mirror image. Screenshots at the end of each
// turn: build/test-pictures/steering-{right,left}.png.
#include "ProgramRun.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char kProbe[] = R"LUA(
local function For(seconds, each)
    local t = 0
    Frames(1e9, function()
        if each then each() end
        t = t + GetDeltaTime()
        return t >= seconds
    end)
end
local function Wrap(a)
    while a > math.pi do a = a - 2 * math.pi end
    while a < -math.pi do a = a + 2 * math.pi end
    return a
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
-- Drives straight for a second, then holds action with the throttle for half a second. In the
-- last picture (screen y downward, so clockwise is a positive angle): how far the nose turned
-- from where it pointed when the key went down, and which side of that line the car ended on.
local function Turn(action)
    Key("forward", true)
    For(1.0)
    local h0 = GetPlayerDirection()
    local before = Nose()
    Key(action, true)
    For(0.5)
    local after = Nose()
    local ax, ay = OnScreen(before[1], before[2], before[3], before[4])
    local bx, by = OnScreen(after[1], after[2], after[3], after[4])
    local cx, cy = OnScreen(before[1], before[2], after[1], after[2])
    local nose = math.atan2(ax * by - ay * bx, ax * bx + ay * by)
    local bend = (ax * cy - ay * cx) / math.sqrt((ax * ax + ay * ay) * (cx * cx + cy * cy))
    local turned = Wrap(GetPlayerDirection() - h0)
    Shoot("steer_" .. action)
    Key(action, false)
    Key("forward", false)
    print(string.format("probe: %s nose=%.3f bend=%.3f turned=%.3f", action, nose, bend, turned))
    io.stdout:flush()
end

ToLevel()
Turn("turn_right")
Restart()
Turn("turn_left")
Leave()
)LUA";

struct SPTurn {
    float nose = 0.0f, bend = 0.0f, turned = 0.0f;
};

bool ReadTurn(const std::string& output, const std::string& action, SPTurn& turn)
{
    const std::string line = ProbeText(output, action);
    return std::sscanf(line.c_str(), "nose=%f bend=%f turned=%f", &turn.nose, &turn.bend, &turn.turned) == 3;
}

}   // namespace

TEST(SteeringRun, DTurnsTheCarRightOnTheScreenAndALeft)
{
    namespace fs = std::filesystem;
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    const std::string output = RunProbe(game.Path(), 4000, "");

    SPTurn right, left;
    ASSERT_TRUE(ReadTurn(output, "turn_right", right)) << output;
    ASSERT_TRUE(ReadTurn(output, "turn_left", left)) << output;
    // On the screen: the nose turned clockwise and the track bent to the right for D; the
    // mirror image for A. In the world: the heading turned toward right = up x forward.
    EXPECT_GT(right.nose, 0.3f) << "D: the nose turns clockwise on the screen";
    EXPECT_GT(right.bend, 0.1f) << "D: the track bends to the right on the screen";
    EXPECT_GT(right.turned, 0.3f) << "D: the heading turns toward the car's right";
    EXPECT_LT(left.nose, -0.3f) << "A: the nose turns counter-clockwise on the screen";
    EXPECT_LT(left.bend, -0.1f) << "A: the track bends to the left on the screen";
    EXPECT_LT(left.turned, -0.3f) << "A: the heading turns toward the car's left";
    std::printf("%s\n%s\n", ProbeText(output, "turn_right").c_str(), ProbeText(output, "turn_left").c_str());

    for (const char* action : {"turn_right", "turn_left"}) {
        const std::string made = game.Path() + "/Screenshots/steer_" + action + ".png";
        EXPECT_TRUE(fs::exists(made)) << made;
        if (fs::exists(made))
            fs::copy_file(made, TestPicturePath(std::string("steering-") + (action + 5)),
                          fs::copy_options::overwrite_existing);
    }
}
