// The scripts' ledgers of the room on disk, without a script: what each is charged as files grow
// and shrink, and the bounds a charge is held to.
#include "script/PScriptDiskRoom.h"

#include "platform/PFileStatus.h"
#include "script/PScriptOpenFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PScriptDiskRoomTest : public ::testing::Test {
protected:
    void SetUp() override { Room().Forget(); }
    void TearDown() override { Room().Forget(); }
    static CPScriptDiskRoom& Room() { return CPScriptDiskRoom::Get(); }
};

// One file growing or shrinking by a script's hand: key from was bytes of room to now.
struct SPChange {
    const char* script;
    const char* key;
    int64_t     was;
    int64_t     now;
};

// Room freed in a file goes back to what was charged for that file, the shrinking script's own
// charge first, and never more: a script that empties a file is credited at most what it and the
// others paid for it, the room the file took before the run goes back to nobody, and the growth
// of one script's file is never charged to another.
TEST_F(PScriptDiskRoomTest, RoomFreedGoesBackOnlyToWhatWasChargedForThatFile)
{
    const struct {
        const char* what;
        std::vector<SPChange> changes;
        int64_t a, b;                            // what a and b are charged afterwards
    } cases[] = {
        {"each is charged its own growth", {{"a", "f", 0, 100}, {"b", "g", 0, 50}, {"b", "f", 100, 130}}, 100, 80},
        {"a shrinks its own file", {{"a", "f", 0, 100}, {"a", "f", 100, 40}}, 40, 0},
        {"emptied by one that paid less than it frees: its own first, then the other's",
         {{"a", "f", 0, 100}, {"b", "f", 100, 300}, {"a", "f", 300, 0}}, 0, 0},
        {"emptied by one that paid nothing for it",
         {{"a", "f", 0, 100}, {"b", "f", 100, 0}, {"b", "g", 0, 100}}, 0, 100},
        {"the room it took before the run goes back to nobody",
         {{"a", "f", 50, 150}, {"b", "f", 150, 0}, {"b", "f", 0, 50}}, 0, 0},
        {"what another freed is charged again to who grows it",
         {{"a", "f", 0, 100}, {"b", "f", 100, 0}, {"b", "f", 0, 60}}, 0, 60},
    };
    for (const auto& c : cases) {
        Room().Forget();
        for (const SPChange& change : c.changes)
            Room().Note(change.script, change.key, change.was, change.now);
        EXPECT_EQ(Room().GetTaken("a"), c.a) << c.what;
        EXPECT_EQ(Room().GetTaken("b"), c.b) << c.what;
        EXPECT_EQ(Room().GetAllTaken(), c.a + c.b) << c.what;
    }
}

// Every charge is held to the script's own cap and to the total of all scripts' charges, and every
// write to the reserve the disk keeps for the game's own files by what it adds to the disk itself,
// each refusal naming its bound: a rewrite's new file, which the ledger charges nothing while it
// stays within the old file's room, is held to it as well. Only a game function's whole-file write
// within the script's share of the reserve passes however full the disk.
uint64_t g_freeBytes = 0;

bool FakeFreeBytes(const std::string&, uint64_t& bytes)
{
    bytes = g_freeBytes;
    return true;
}

TEST_F(PScriptDiskRoomTest, AChargeIsHeldToTheCapTheTotalAndTheReserve)
{
    ASSERT_EQ(CountScriptStates(), 0u);          // so one script shares the total and the reserve
    SPScriptLimits limits;
    limits.fileBytes = 1000;
    limits.allScriptsFileBytes = 1500;
    limits.diskReserveBytes = 400;
    const PFreeDiskReader previous = SetFreeDiskReader(FakeFreeBytes);
    Room().Note("a", "f", 0, 900);
    const std::string reserve = "it would leave less than 400 bytes free on the disk, which the game keeps for its own files "
                                "(saves, settings, scores), and ";
    const struct {
        const char* what;
        const char* script;
        const char* file;
        int64_t now;
        SPDiskGrowth growth;
        uint64_t free;
        std::string refusal;
    } cases[] = {
        {"within every bound", "b", "g", 100, {100, false}, 10000, ""},
        {"past the script's cap", "a", "g", 1000, {1000, false}, 10000,
         "the files a writes may take 1000 bytes more of the disk in a run (KORSAVIA_SCRIPT_FILES_MB) and 100 bytes are left"},
        {"past the total", "b", "g", 700, {700, false}, 10000,
         "the files all scripts write may take 1500 bytes more of the disk in a run (KORSAVIA_SCRIPTS_FILES_MB) and 600 "
         "bytes are left"},
        {"a script's own write on a full disk", "b", "g", 100, {100, false}, 0, reserve + "0 bytes are free"},
        {"a rewrite charged nothing that would leave less than the reserve", "a", "f", 900, {500, false}, 800,
         reserve + "800 bytes are free"},
        {"a rewrite charged nothing that leaves the reserve", "a", "f", 900, {500, false}, 900, ""},
        {"a game file within the script's share of the reserve on a full disk", "b", "g", 400, {400, true}, 0, ""},
        {"a game file past that share, leaving less than the reserve", "b", "g", 401, {401, true}, 800,
         reserve + "800 bytes are free"},
        {"a game file past that share, leaving the reserve", "b", "g", 401, {401, true}, 801, ""},
    };
    for (const auto& c : cases) {
        g_freeBytes = c.free;
        EXPECT_EQ(Room().Refusal(c.script, std::string(c.file), 0, c.now, c.growth, limits), c.refusal) << c.what;
    }
    SetFreeDiskReader(previous);
}

} // namespace
