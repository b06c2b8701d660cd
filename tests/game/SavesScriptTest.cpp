// The save slots' screen script "saves.lua" as shipped (with menukit.lua), its game functions
// stood in: thirteen slots without titles, and a SaveGame and LoadGame that work or fail as the
// test says.
#include "ScreenScriptFixture.h"

namespace {

// SaveGame answers true while the global saveWorks is "yes", LoadGame while loadWorks is.
const char kStandIns[] = R"(
GetSaves = function()
    if savesRead == "no" then error("not enough memory") end
    return 13, {}
end
SaveGame = function(file) return saveWorks == "yes" end
LoadGame = function(file) return loadWorks == "yes" end
)";

// A press of a slot while the stand-in works or fails, and what the screen then says and main hears.
struct SPSlotPress {
    bool        works;
    const char* slot;
    const char* message;
    const char* reported;
};

class SavesScriptTest : public CPScreenScriptFixture {
protected:
    void SetUp() override
    {
        CPScreenScriptFixture::SetUp();
        StartScreen("saves", kStandIns, "save");
    }
    // Each press on the screen shown afresh for the use, the stand-in's global `works` set first.
    void PressSlots(const char* use, const char* works, std::initializer_list<SPSlotPress> presses)
    {
        Reported();
        for (const SPSlotPress& press : presses) {
            SetText("saves", works, press.works ? "yes" : "no");
            Send("show", use);
            Send("button", press.slot);
            EXPECT_EQ(Item("message"), press.message) << use << " " << press.slot;
            EXPECT_EQ(Reported(), press.reported) << use << " " << press.slot;
        }
    }
};

// Main tells the shop its purchases are saved only on "saved": a save that failed says so on the
// screen and reports nothing, so the shop still asks before its purchases are left unsaved.
TEST_F(SavesScriptTest, OnlyAWrittenSaveIsReportedSaved)
{
    PressSlots("save", "saveWorks", {
        {false, "slot1", "saves_failed", "<nil>"},
        {true, "slot2", "saves_saved", "saves,saved"},
        {false, "slot3", "saves_failed", "<nil>"},
    });
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "saves,back");
}

// Main hears "loaded" only when LoadGame took the save: one it refused (damaged, or no memory for
// it) says so on the screen and changes nothing; a slot without a file is not tried.
TEST_F(SavesScriptTest, OnlyATakenSaveIsReportedLoaded)
{
    game.Write("Data/Saves/save1.sav", "x");
    game.Write("Data/Saves/save2.sav", "x");
    PressSlots("load", "loadWorks", {
        {false, "slot1", "saves_damaged_message", "<nil>"},
        {true, "slot2", "", "saves,loaded"},
        {true, "slot3", "saves_empty_slot", "<nil>"},
    });
}

// With no memory left for the save files (GetSaves raises "not enough memory"), a slot with a
// file shows as damaged and one without as empty, and the screen goes on answering.
TEST_F(SavesScriptTest, SlotsWhoseFilesMemoryRefusedShowAsDamaged)
{
    game.Write("Data/Saves/save1.sav", "x");
    SetText("saves", "savesRead", "no");
    Send("show", "load");
    EXPECT_EQ(Item("slot1"), "1.  saves_damaged");
    EXPECT_EQ(Item("slot2"), "2.  saves_empty");
    Send("key_action", "menu,1");
    EXPECT_EQ(Reported(), "saves,back");
}

} // namespace
