// The save slots' screen script "saves.lua" as shipped (with menukit.lua), its game functions
// stood in: thirteen empty slots, and a SaveGame that writes or fails as the test says.
#include "ScreenScriptFixture.h"

namespace {

// SaveGame answers true while the global saveWorks is "yes".
const char kStandIns[] = R"(
GetSaves = function() return 13, {} end
SaveGame = function(file) return saveWorks == "yes" end
LoadGame = function() end
)";

class SavesScriptTest : public CPScreenScriptFixture {
protected:
    void SetUp() override
    {
        CPScreenScriptFixture::SetUp();
        StartScreen("saves", kStandIns, "save");
    }
};

// Main tells the shop its purchases are saved only on "saved": a save that failed says so on the
// screen and reports nothing, so the shop still asks before its purchases are left unsaved.
TEST_F(SavesScriptTest, OnlyAWrittenSaveIsReportedSaved)
{
    const struct {
        bool        works;
        const char* slot;
        const char* message;
        const char* reported;
    } kSaves[] = {
        {false, "slot1", "saves_failed", "<nil>"},
        {true, "slot2", "saves_saved", "saves,saved"},
        {false, "slot3", "saves_failed", "<nil>"},
    };
    Reported();
    for (const auto& save : kSaves) {
        SetText("saves", "saveWorks", save.works ? "yes" : "no");
        Send("button", save.slot);
        EXPECT_EQ(Item("message"), save.message) << save.slot;
        EXPECT_EQ(Reported(), save.reported) << save.slot;
    }
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "saves,back");
}

} // namespace
