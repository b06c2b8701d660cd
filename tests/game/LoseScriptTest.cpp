// The lose screen's script "lose.lua" as shipped (with menukit.lua), its game functions stood in:
// the line under the title says why the mission ended, and a backdrop memory refused (the null
// object) is asked for again until the screen can be shown whole.
#include "ScreenScriptFixture.h"

namespace {

// CreateInterface answers the null object while the global refused is "yes"; asked counts it.
const char kStandIns[] = R"(
refused, asked = "", 0
CreateInterface = function()
    asked = asked + 1
    return StringToPointer(refused == "yes" and "0" or "7")
end
)";

class LoseScriptTest : public CPScreenScriptFixture {
protected:
    void Start(const std::string& first, const std::string& showParams)
    {
        StartScreen("lose", kStandIns + first, showParams);
    }
};

TEST_F(LoseScriptTest, TheLineSaysWhyTheMissionEnded)
{
    Start("", "");
    const struct {
        const char* params;
        const char* line;
    } kCases[] = {
        {"", "lose_line1"},                      // lost in the level
        {"unreadable", "lose_unreadable"},       // the mission's file
        {"unloaded", "lose_unloaded"},           // the level, its start or the display
    };
    for (const auto& c : kCases) {
        Send("show", c.params);
        EXPECT_EQ(Item("line1"), c.line) << c.params;
    }
}

// Shown while memory refuses its backdrop, the screen shows nothing and takes no key; the backdrop
// is asked for every 30 frames, and once it is made the screen comes whole: its line written, its
// buttons answering.
TEST_F(LoseScriptTest, ABackdropNotMadeIsAskedForAgainAndTheScreenShownWhole)
{
    Start("refused = 'yes'\n", "unloaded");
    Passes(60);
    EXPECT_EQ(Number("lose", "asked"), 3);
    EXPECT_EQ(Item("line1"), "<nil>");
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "<nil>") << "a screen not shown takes no key";
    SetText("lose", "refused", "");
    Passes(30);
    EXPECT_EQ(Item("line1"), "lose_unloaded");
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "lose,back");
    Send("delete_object", "");
    SetText("lose", "refused", "yes");
    Send("show", "");
    EXPECT_EQ(Item("line1"), "lose_line1") << "the backdrop made once is kept";
}

}   // namespace
