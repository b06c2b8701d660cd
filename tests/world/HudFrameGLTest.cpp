// The mission's head-up display over mission 1 on the demo level "level1" on the OpenGL back-end (Mesa
// off-screen) at 1024 x 768, as the display's owner draws it every frame: the shipped screen
// hud1024.int brought up to date by UpdateGameInterface and the time written by UpdateTime.
// The frames are written to <build>/test-pictures/hud-*.png to look at; the test checks the
// panels, the weapon icon, the message banner and, with the checkpoint behind the car, the
// arrow at the screen's edge.
#include "LevelRunFixture.h"

#include "core/PConfig.h"
#include "game/PGameInterface.h"
#include "game/PMissionScriptFunctions.h"
#include "interface/PFontManager.h"
#include "interface/PInterface.h"
#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"
#include "support/ScaledWindows.h"
#include "support/ProbeTask.h"
#include "support/Snapshot.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

class HudFrameGLTest : public LevelRunFixture {
protected:
    HudFrameGLTest()
    {
        m_gl = true;
        m_glWidth = 1024;
        m_glHeight = 768;
    }
    void TearDown() override
    {
        hud.Reset();
        g_statistic = 0;
        CPGameInterface::ResetTimers();
        delete fonts;
        LevelRunFixture::TearDown();
    }
    // Mission 1 as the scripts start it (InitLevel "level1", LoadMissionInfo "mission1.txt",
    // StartLevel) with the demo player's car, and the display drawn before the renderer in
    // every pass as its owner draws it.
    CPLevel* Start()
    {
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
        gameData->Load();
        fonts = new CPFontManager;
        fonts->Load();
        hud = new CPInterface;
        hud->Load("hud", 0);
        CPPtr<CPProbeTask> drawer(new CPProbeTask("hud", nullptr, 9000));
        drawer->onExecute = [this] {
            CPGameInterface::Update(hud.Get());
            if (CPLevel* level = CPLevel::GetInstance())
                hud->SetItemText("time", CPGameInterface::TimeText(level->GetTimeLeft()));
            hud->UpdateBuffers();
            hud->QueueForDrawing();
        };
        kernel->AddTask(CPPtr<IPTask>(drawer.Get()));
        CPLevel* level = Load("level1");
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/mission1.txt",
                                   "Data/Levels/mission1.txt");
        gameData->LoadMissionInfo("mission1.txt", CPLiveMissionWorld());
        EXPECT_GT(gameData->GetCheckPoints().size(), 0u) << "mission 1 read";
        EXPECT_TRUE(level->Start());
        return level;
    }
    // Moves the checkpoint 60 units behind the car, out of the chase camera's view.
    void PutTheCheckpointBehindTheCar(CPLevel& level)
    {
        const SPLevelCheckpoint* target = level.GetTargetCheckpoint();
        ASSERT_NE(target, nullptr);
        const Vec3 car = level.GetPlayer()->GetPosition();
        const Vec3 forward = CPLevel::ForwardAxis(*level.GetPlayer());
        target->object->SetPosition(Vec3(car.x - forward.x * 60.0f, car.y - forward.y * 60.0f, car.z));
        target->object->UpdateMatrices();
    }
    // The back buffer, written as test-pictures/<name>.png.
    void Grab(const char* name)
    {
        UINT width = 0, height = 0;
        ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        ASSERT_EQ(width, UINT(m_glWidth));
        SaveSnapshot(pixels, int(width), int(height), name);
        EXPECT_TRUE(WritePng(TestPicturePath(name), std::vector<uint32_t>(pixels.begin(), pixels.end()), int(width),
                             int(height)));
    }
    DWORD Pixel(int x, int y) const { return pixels.at(size_t(y) * size_t(m_glWidth) + size_t(x)) & 0xFFFFFF; }
    // Pixels of a rectangle of the colour test.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const DWORD p = Pixel(x, y);
                n += test(int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF);
            }
        return n;
    }

    CPFontManager*     fonts = nullptr;
    CPPtr<CPInterface> hud;
    std::vector<DWORD> pixels;
};

auto Amber = [](int r, int g, int b) { return r > 180 && g > 90 && g < 170 && b < 90; };

}   // namespace

TEST_F(HudFrameGLTest, TheDisplayShowsLifeWeaponMinesBombsTimeAndTheMessage)
{
    CPLevel* level = Start();
    Passes(32);                                  // one second: the message still shows
    EXPECT_EQ(hud->FindTextItem("life")->text, "100");
    EXPECT_TRUE(hud->FindWindow("super1")->IsVisible());
    EXPECT_TRUE(hud->FindWindow("checkpoint")->IsVisible());
    EXPECT_EQ(hud->FindTextItem("time")->text, CPGameInterface::TimeText(level->GetTimeLeft()));
    EXPECT_LT(level->GetTimeLeft(), CPLevel::kStartTime) << "the time counts down";
    const std::string weapon = gameData->GetRealCarSettings().weapon1;
    ASSERT_FALSE(weapon.empty()) << "the demo player's car has a weapon";
    EXPECT_TRUE(hud->FindWindow(weapon)->IsVisible());
    Grab("hud-start");

    EXPECT_GT(Count(16, 708, 184, 752, Amber), 40) << "the armour panel's rim";
    EXPECT_GT(Count(100, 712, 160, 742, [](int r, int g, int b) { return r > 200 && g > 200 && b > 190; }), 20)
        << "the life digits";
    EXPECT_GT(Count(352, 90, 672, 134, [](int r, int g, int b) { return r > 110 && g < 70 && b < 60; }), 500)
        << "the checkpoint banner";

    Passes(112);                                 // past 4 seconds: the message goes
    EXPECT_FALSE(hud->FindWindow("checkpoint")->IsVisible());
    EXPECT_EQ(hud->FindTextItem("checkpoint")->text, "");
    Grab("hud-later");
}

TEST_F(HudFrameGLTest, TheArrowBlinksAtTheEdgeWhileTheCheckpointIsBehind)
{
    CPLevel* level = Start();
    Passes(4);
    PutTheCheckpointBehindTheCar(*level);
    int shownFrames = 0, toggles = 0;
    bool was = hud->FindWindow("arrow")->IsVisible();
    for (int i = 0; i < 64; ++i) {
        Pass();
        const bool now = hud->FindWindow("arrow")->IsVisible();
        toggles += now != was;
        shownFrames += now;
        was = now;
        if (now && shownFrames == 4)
            Grab("hud-arrow");
    }
    EXPECT_GE(toggles, 6) << "blinking every 0.25 s over two seconds";
    EXPECT_GT(shownFrames, 16);
    // At the edge, or where a row of panels stands at that edge, just inside the row (the bottom
    // row ends 60 units above the bottom edge).
    CPWindow* arrow = hud->FindWindow("arrow");
    const bool atEdge = arrow->GetX() <= 16.0f || arrow->GetX() >= 1008.0f || arrow->GetY() <= 76.0f ||
                        arrow->GetY() >= 670.0f;
    EXPECT_TRUE(atEdge) << arrow->GetX() << "," << arrow->GetY();
}

// The sight is its description (sight_<name>.rdf), centred on the mouse: its ring stands ten
// pixels from the mouse every way.
TEST_F(HudFrameGLTest, TheSightIsItsDescriptionCentredOnTheMouse)
{
    Start();
    CPInterface::OnMouseMove(600.0f, 300.0f);    // the display keeps the position, active or not
    Passes(3);
    ASSERT_TRUE(hud->GetCursorObject());
    EXPECT_EQ(hud->GetCursorObject()->GetName(), "sight_" + hud->GetCursorItemName());
    EXPECT_FALSE(log.Contains("no description"));
    Grab("hud-sight");
    auto bright = [](int r, int g, int b) { return std::max({r, g, b}) > 220; };
    for (const auto& [dx, dy] : {std::pair{10, 0}, {-10, 0}, {0, 10}, {0, -10}})
        EXPECT_GT(Count(600 + dx - 1, 300 + dy - 1, 600 + dx + 2, 300 + dy + 2, bright), 0) << dx << "," << dy;
}

namespace {

class ScaledHudGLTest : public HudFrameGLTest, public ::testing::WithParamInterface<SPWindowCase> {
protected:
    ScaledHudGLTest()
    {
        m_glWidth = GetParam().width;
        m_glHeight = GetParam().height;
    }
};

// The display at a window size other than 1024 x 768 is the same display scaled to the window:
// the armour, weapon, mine and bomb panels along the bottom, the time and the score along the
// top, all inside the window with their rims and digits where the scaled display puts them; the
// arrow to a checkpoint behind the car stands inside the window's border. The frames go to
// build/test-pictures/hud-<size>.png to be looked at.
TEST_P(ScaledHudGLTest, EveryPanelShowsWholeInsideTheWindow)
{
    const SPWindowCase& at = GetParam();
    CPLevel* level = Start();
    Passes(32);
    Grab(("hud-" + at.Name()).c_str());
    for (const char* name : {"lifepanel", "weaponframe", "minepanel", "bombpanel", "timepanel", "scorepanel"}) {
        SCOPED_TRACE(name);
        CPWindow* panel = hud->FindWindow(name);
        ASSERT_NE(panel, nullptr);
        const int x0 = at.PixelX(panel->GetX()), x1 = at.PixelX(panel->GetX() + panel->GetWidth());
        const int y0 = at.PixelY(panel->GetY()), y1 = at.PixelY(panel->GetY() + panel->GetHeight());
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LE(x1, m_glWidth);
        ASSERT_LE(y1, m_glHeight);
        const bool steel = std::string(name) == "weaponframe";   // a light frame, the others amber
        EXPECT_GT(Count(x0, y0, x1, y1, [steel](int r, int g, int b) {
                      return steel ? r > 180 && g > 180 && b > 180 : Amber(r, g, b);
                  }),
                  20)
            << "the panel's rim";
    }
    EXPECT_GT(Count(at.PixelX(100), at.PixelY(712), at.PixelX(160), at.PixelY(742),
                    [](int r, int g, int b) { return r > 200 && g > 200 && b > 190; }), 10)
        << "the life digits";

    // The checkpoint behind the car: the arrow blinks near the window's bottom edge, inside it (just
    // above the display's bottom row of panels where the window ends with the display).
    PutTheCheckpointBehindTheCar(*level);
    Passes(4);
    CPWindow* arrow = hud->FindWindow("arrow");
    const float ax = float(at.PixelX(arrow->GetX())), ay = float(at.PixelY(arrow->GetY()));
    EXPECT_GT(ax, 0.0f);
    EXPECT_LT(ax, float(m_glWidth));
    EXPECT_GT(ay, float(at.PixelY(670.0f))) << "near the bottom edge";
    EXPECT_LT(ay, float(m_glHeight));
}

// The statistics line (config "statistic = 1") over the display: none of its glyphs (the line's
// own blue, 0x0000FF) lies on a panel, an icon or the checkpoint banner, at any window size. The
// frames go to build/test-pictures/hud-statistics-<size>.png.
TEST_P(ScaledHudGLTest, TheStatisticsLineStandsWhereNoPanelIs)
{
    const SPWindowCase& at = GetParam();
    g_statistic = 1;
    Start();
    Passes(32);                                  // the checkpoint banner shows too
    Grab(("hud-statistics-" + at.Name()).c_str());
    int glyphs = 0;
    for (int y = 0; y < m_glHeight; ++y)
        for (int x = 0; x < m_glWidth; ++x) {
            if (Pixel(x, y) != 0x0000FF)
                continue;
            ++glyphs;
            for (const auto& [name, window] : hud->GetWindows()) {
                if (!window->IsVisible() || name == "arrow")   // the arrow runs along every edge
                    continue;
                const bool inside = x >= at.PixelX(window->GetX()) && x < at.PixelX(window->GetX() + window->GetWidth()) &&
                                    y >= at.PixelY(window->GetY()) && y < at.PixelY(window->GetY() + window->GetHeight());
                EXPECT_FALSE(inside) << "a glyph of the line at " << x << "," << y << " on " << name;
                if (inside)
                    return;
            }
        }
    EXPECT_GT(glyphs, 100) << "the line is drawn";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledHudGLTest, ScaledWindows(), ScaledWindowName);

}   // namespace
