// The display's script "gamemenu.lua" as shipped, its game functions stood in: the engine's
// warning is labelled while the engine runs hot, and a car that comes near the shown gate and
// leaves it again while the gate is still shown gets the "missed" banner for three seconds; a
// gate passed (no gate shown, then the next) or never neared shows nothing.
#include "core/PGlobalTimer.h"
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

namespace {

// The gate shown stands at (gateX, gateY) ("": none), the car at (carX, carY); texts and window
// visibility land in text_<item> and shown_<window>; each frame lasts 0.5 s of game time.
const char kStandIns[] = R"(
gateX, gateY, carX, carY = 0, 0, -20, 0
GetCheckPointPosition = function() if gateX ~= "" then return gateX, gateY, 0 end return nil end
GetPlayerPosition = function() return carX, carY, 0 end
GetDeltaTime = function() return 0.5 end
GetString = function(key) return key end
refused, asked = "", 0                -- refused "yes": memory refuses the display
CreateInterface = function()
    asked = asked + 1
    return StringToPointer(refused == "yes" and "0" or "7")
end
SetText = function(screen, item, text) _G["text_" .. item] = text end
SetWindowVisible = function(screen, name, on) _G["shown_" .. name] = on end
for _, name in ipairs({"InitGameInterface", "ActivateInterface", "DeactivateInterface", "EngineState",
                       "UpdateGameInterface", "UpdateTime", "UpdateInterface", "UpdateInterfaceBuffers",
                       "UpdateScore", "Release"}) do
    _G[name] = function() end
end
GetScore = function() return 0 end
)";

class GameMenuScriptTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        WriteScript("gamemenu", kStandIns + first + ReadGameFile("Data/Scripts/gamemenu.lua"));
        ASSERT_TRUE(LoadList("gamemenu t_interface interface\n"));
        Started("gamemenu");
        Send("init_game_interface", "");
    }
    void Send(const std::string& command, const std::string& params)
    {
        manager->SendCommand("gamemenu", command, params);
        Passes(1);
    }
    // The car at x (the gate at the origin), one frame.
    void CarAt(double x)
    {
        SetNumber("carX", x);
        Passes(1);
    }
    void SetNumber(const char* global, double value) { SetText("gamemenu", global, std::to_string(value)); }
    bool Missed() { return Flag("gamemenu", "shown_missed"); }

    std::string first;                           // Lua run before the script, set before SetUp
};

// The display memory refused at the level's start.
class GameMenuRefusedTest : public GameMenuScriptTest {
protected:
    void SetUp() override
    {
        first = "refused = 'yes'\n";
        GameMenuScriptTest::SetUp();
    }
};

TEST_F(GameMenuScriptTest, TheEnginesWarningIsLabelledWhileItRunsHot)
{
    EXPECT_EQ(Text("gamemenu", "text_enginehot"), "");
    Send("engine_temp", "1");
    EXPECT_EQ(Text("gamemenu", "text_enginehot"), "hud_engine_hot");
    Send("engine_temp", "0");
    EXPECT_EQ(Text("gamemenu", "text_enginehot"), "");
}

TEST_F(GameMenuScriptTest, AGateLeftWhileStillShownWasMissed)
{
    CarAt(-20.0);
    CarAt(-5.0);                                 // near the gate
    EXPECT_FALSE(Missed());
    CarAt(5.0);
    CarAt(12.0);                                 // away again, the gate still shown
    EXPECT_TRUE(Missed());
    EXPECT_EQ(Text("gamemenu", "text_missed"), "hud_missed");
    for (int frame = 0; frame < 6; ++frame)      // 3 s at 0.5 s a frame
        CarAt(12.0);
    EXPECT_FALSE(Missed());
    EXPECT_EQ(Text("gamemenu", "text_missed"), "");

    CarAt(30.0);                                 // the next gate, passed: it goes, then the next
    SetNumber("gateX", 40.0);
    CarAt(38.0);
    SetText("gamemenu", "gateX", "");            // passed: no gate shown
    Passes(1);
    SetNumber("gateX", 90.0);
    CarAt(50.0);
    EXPECT_FALSE(Missed()) << "a gate passed was not missed";
}

// A try that ends while the banner still shows (the mission lost, or retried from the pause)
// leaves nothing of it to the next try: gone when the display comes back, and it stays gone.
TEST_F(GameMenuScriptTest, ABannerStillShowingWhenATryEndsIsGoneAtTheNext)
{
    CarAt(-5.0);
    CarAt(12.0);                                 // missed: the banner for 3 s
    ASSERT_TRUE(Missed());
    Send("hide_game_interface", "");             // the try ends 0.5 s later
    CarAt(-20.0);                                // the next try: the car at the start again
    Send("init_game_interface", "");
    EXPECT_FALSE(Missed());
    EXPECT_EQ(Text("gamemenu", "text_missed"), "");
    CarAt(-20.0);
    EXPECT_FALSE(Missed()) << "the last try's banner came back";
    EXPECT_EQ(Text("gamemenu", "text_missed"), "");
}

// A display memory refused (the null object) is not kept: it is asked for again every 30
// frames while the level wants it, and shown once it is made; a level that no longer wants it
// (the mission over) stops the asking.
TEST_F(GameMenuRefusedTest, ADisplayNotMadeIsAskedForAgainWhileTheLevelWantsIt)
{
    Passes(60);
    EXPECT_EQ(Number("gamemenu", "asked"), 3);
    EXPECT_EQ(Text("gamemenu", "text_enginehot"), "<nil>") << "nothing shown";
    Send("hide_game_interface", "");
    Passes(60);
    EXPECT_EQ(Number("gamemenu", "asked"), 3);
    SetText("gamemenu", "refused", "");
    Send("init_game_interface", "");
    EXPECT_EQ(Number("gamemenu", "asked"), 4);
    EXPECT_EQ(Text("gamemenu", "text_enginehot"), "") << "the display set up";
    SetText("gamemenu", "refused", "yes");
    Send("hide_game_interface", "");
    Send("init_game_interface", "");
    Passes(60);
    EXPECT_EQ(Number("gamemenu", "asked"), 4) << "made once, kept";
}

} // namespace
