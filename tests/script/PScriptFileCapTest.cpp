// What scripts may write: the files of each script take up to a cap of its own more of the disk in
// a run than before (what the game writes for it included); a write, a seek or an open that would
// pass it is refused, nothing of it reaches the disk, and a file opened with truncation is
// replaced only when the script closes it whole. Log lines are no files: each script has an
// allowance of them.
#include "script/PScriptFileCap.h"

#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"
#include "platform/PFileStatus.h"
#include "script/PScriptBudget.h"
#include "script/PScriptDiskRoom.h"
#include "script/PScriptOpenFiles.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int64_t kMegabyte = int64_t(1) << 20;
constexpr int64_t kBlock = CPScriptDiskRoom::kBlock;

int64_t Room(int64_t size)
{
    return CPScriptDiskRoom::RoomOf(size);
}

class PScriptFileCapTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        m_previous = GetScriptLimits();
    }
    void TearDown() override
    {
        CPScriptFixture::TearDown();
        SetScriptLimits(m_previous);
    }

    // Each script loaded from now on may make its files take room bytes more of the disk, with an
    // hour to each step, so a busy machine ends none by time. Answers the cap.
    uint64_t AllowWriting(int64_t room)
    {
        SPScriptLimits limits = WithAnHourToEachStep(m_previous);
        limits.fileBytes = uint64_t(room);
        SetScriptLimits(limits);
        return limits.fileBytes;
    }
    // The room the files of a script took in the test.
    int64_t Taken(const std::string& script = "s") const { return CPScriptDiskRoom::Get().GetTaken(script); }
    uint64_t SizeOf(const std::string& name) const
    {
        return uint64_t(std::filesystem::file_size(game.Path() + "/" + name));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(game.Path() + "/" + name); }
    // Whether a replacement's new file is left in the folder.
    bool TemporaryLeftIn(const std::string& folder) const
    {
        for (const auto& entry : std::filesystem::directory_iterator(game.Path() + "/" + folder))
            if (entry.path().filename().string().find(".korsavia-tmp-") != std::string::npos)
                return true;
        return false;
    }
    // Closes every script's state, as the program's end does.
    void CloseScripts() { CPScriptFixture::TearDown(); }

    SPScriptLimits m_previous;
};

// A script's helper: try(f, ...) calls f and answers "passed", or what its error says was
// refused ("write of 10 bytes").
const std::string kTry = R"LUA(
    local function try(...)
        local ok, message = pcall(...)
        return ok and "passed" or tostring(message):match("(%a+ [%w ']-) refused")
    end)LUA";

// A mod wrote 150 MB in one step: the write that passes the cap is refused whole, with its
// arguments before it (a write puts out argument after argument), and the script is told why;
// the new file of the refused writes is dropped at the close, which says so.
TEST_F(PScriptFileCapTest, AStepThatWritesOnIsStoppedAtTheCapAndItsNewFileDropped)
{
    const uint64_t cap = AllowWriting(Room(3 * kMegabyte) + 100);
    RunScript(R"LUA(
        local f = io.open("Data/big.bin", "wb")
        local megabyte = string.rep("x", 2^20)
        written = 0
        local ok, message = pcall(function()
            for i = 1, 8 do f:write(megabyte) written = written + 1 end   -- 8 MB at most, should the cap fail
        end)
        refusal = tostring(message):match(": (.*)")
        severalRefused = not pcall(f.write, f, string.rep("y", 50), megabyte)
        local closed, why = f:close()
        dropped = closed == nil and why:find("big.bin: left as it was: a write to it was refused or failed", 1, true) ~= nil
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Number("s", "written"), 3);
    EXPECT_EQ(Text("s", "refusal"), "write of 1048576 bytes refused: the files s writes may take " + std::to_string(cap) +
                                        " bytes more of the disk in a run (KORSAVIA_SCRIPT_FILES_MB) and 100 bytes are left");
    EXPECT_TRUE(Flag("s", "severalRefused"));
    EXPECT_TRUE(Flag("s", "dropped"));
    EXPECT_FALSE(Exists("Data/big.bin"));
    EXPECT_FALSE(TemporaryLeftIn("Data"));
    EXPECT_EQ(Taken(), 0);
}

// A mod's state file rewritten in every frame was left empty by the rewrite the cap refused, and
// cut short when its step ended in the middle of a rewrite. A file opened with truncation ("w",
// "w+", io.output) keeps its bytes until the script itself closes the handle (close, io.close,
// io.close() of the default output) with every write made; a refused or failed write, or a
// handle the script left open (collected, its step ended by an error, the state's close), leaves
// the file as it was, and the log says which.
TEST_F(PScriptFileCapTest, AFileOpenedWithTruncationIsReplacedOnlyWhenTheScriptClosesItWhole)
{
    const char* const kReplaced[] = {"close", "ioclose", "output", "wplus"};
    const char* const kKept[] = {"collected", "state", "failed", "error"};
    for (const char* name : kReplaced) {
        game.Write("Data/" + std::string(name) + ".txt", "previous");
        game.Write("Data/" + std::string(name) + "_refused.txt", "previous");
    }
    for (const char* name : kKept)
        game.Write("Data/" + std::string(name) + ".txt", "previous");
    AllowWriting(16 * kBlock);
    WriteScript("s", R"LUA(
        local megabyte = string.rep("x", 2^20)
        refusals = 0
        local function open(name, refused, mode)
            local f = io.open("Data/" .. name .. (refused and "_refused" or "") .. ".txt", mode or "w")
            f:write("new")
            if refused and not pcall(f.write, f, megabyte) then refusals = refusals + 1 end
            return f
        end
        local closed, why = open("close", true):close()
        answers = tostring(open("close"):close()) .. " " .. tostring(closed) .. " " .. tostring(why):match("left as it was.*")
        io.close(open("ioclose"))
        io.close(open("ioclose", true))
        open("wplus", false, "w+"):close()
        open("wplus", true, "w+"):close()
        for _, refused in ipairs({false, true}) do
            io.output("Data/output" .. (refused and "_refused" or "") .. ".txt")
            io.write("new")
            if refused and not pcall(io.write, megabyte) then refusals = refusals + 1 end
            io.close()
        end
        io.output(io.stdout)
        open("collected")
        collectgarbage("collect")
        kept = open("state")
        local failed = io.open("Data/failed.txt", "w")
        failed:setvbuf("no")
        writeFailed = failed:write(string.rep("x", 100)) == nil
        failedClosed = failed:close()
        while true do Update() end)LUA");
    WriteScript("e", R"LUA(
        local f = io.open("Data/error.txt", "w")
        f:write("new")
        error("the step ends with the file open"))LUA");
    ASSERT_TRUE(LoadList("s t_system\ne t_system\n"));
    Started("s");
    Started("e");
    // Files of the step grow to 64 bytes at most: a write beyond fails as on a full disk (the
    // signal the kernel sends for it ignored).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    Passes(1);
    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_TRUE(Flag("s", "writeFailed"));
    EXPECT_FALSE(Flag("s", "failedClosed"));
    EXPECT_EQ(Number("s", "refusals"), 4);
    EXPECT_EQ(Text("s", "answers"), "true nil left as it was: a write to it was refused or failed");
    EXPECT_TRUE(log.Contains("Script: s left " + CPScriptDiskRoom::KeyOf(game.Path() + "/Data/collected.txt") +
                             " as it was: the script did not close the file it opened with truncation"));
    EXPECT_EQ(game.Read("Data/state.txt"), "previous") << "still open";
    CloseScripts();
    for (const char* name : kReplaced) {
        EXPECT_EQ(game.Read("Data/" + std::string(name) + ".txt"), "new") << name;
        EXPECT_EQ(game.Read("Data/" + std::string(name) + "_refused.txt"), "previous") << name;
    }
    for (const char* name : kKept)
        EXPECT_EQ(game.Read("Data/" + std::string(name) + ".txt"), "previous") << name;
    EXPECT_TRUE(log.Contains("Script: e left "));
    EXPECT_FALSE(TemporaryLeftIn("Data"));
    EXPECT_EQ(Taken("s") + Taken("e"), 0);
}

// An append through a handle opened before a "w" handle replaced the file was lost while write
// and close answered true, and a file replaced while a script still held it open kept its bytes
// on the disk uncounted (200 rounds of a megabyte held 200 MB under a cap of one). No file is
// replaced while a handle holds it open, none is written while a handle that replaces it is open,
// and the replacing close looks again.
TEST_F(PScriptFileCapTest, AFileHeldOpenIsNotReplacedAndOneBeingReplacedIsNotWritten)
{
    game.Write("Data/held.txt", "previous");
    game.Write("Data/late.txt", "previous");
    AllowWriting(kMegabyte);
    RunScript(R"LUA(
        local function opened(f, why) if f then f:close() return "opened" end return why end
        local appending = io.open("Data/held.txt", "a")
        local reading = io.open("Data/held.txt", "r")
        held = opened(io.open("Data/held.txt", "w")) .. "|" .. opened(io.open("Data/held.txt", "w+b")) .. "|" ..
               select(2, pcall(io.output, "Data/held.txt"))
        appended = appending:write(" appended") and appending:close()
        reading:close()
        local replacing = io.open("Data/new.txt", "w")
        pending = opened(io.open("Data/new.txt", "a")) .. "|" .. opened(io.open("Data/new.txt", "r+")) .. "|" ..
                  opened(io.open("Data/new.txt", "w"))
        replacing:write("new")
        replaced = replacing:close()
        local late = io.open("Data/late.txt", "w")
        late:write("new")
        local reader = io.open("Data/late.txt", "r")
        lateClosed, lateWhy = late:close()
        reader:close()
        local again = io.open("Data/held.txt", "w")
        again:write("new")
        againClosed = again:close()
        while true do Update() end)LUA");
    Passes(1);
    const std::string heldOpen = "Data/held.txt: refused: it is open in another handle, and a file replaced under an open "
                                 "handle loses what is written through it (close that one first)";
    EXPECT_EQ(Text("s", "held"), heldOpen + "|" + heldOpen + "|" + heldOpen);
    const std::string replacing = "Data/new.txt: refused: a handle that replaces it is open (close that one first)";
    EXPECT_EQ(Text("s", "pending"), replacing + "|" + replacing + "|" + replacing);
    EXPECT_TRUE(Flag("s", "appended"));
    EXPECT_TRUE(Flag("s", "replaced"));
    EXPECT_EQ(game.Read("Data/new.txt"), "new");
    EXPECT_FALSE(Flag("s", "lateClosed"));
    EXPECT_NE(Text("s", "lateWhy").find("late.txt: left as it was: it is open in another handle"), std::string::npos);
    EXPECT_EQ(game.Read("Data/late.txt"), "previous");
    EXPECT_TRUE(Flag("s", "againClosed"));
    EXPECT_EQ(game.Read("Data/held.txt"), "new");
    EXPECT_FALSE(TemporaryLeftIn("Data"));
}

// A replacing close flushes the new file to the disk and waits for it, and that wait counted
// nowhere: a mod of 100 rewrites a step held each frame half a second, and with eight such mods
// the game's "main" stepped once in several frames of a second or more. The close is a loading
// call: the 33rd of a step does not run (the step ends, and the handle drops its new file), and
// the frame's steps make at most two steps' worth of them however many mods rewrite, so "main"
// steps every frame once the round has come to each mod.
TEST_F(PScriptFileCapTest, AReplacingCloseIsALoadingCallOfTheStep)
{
    AllowWriting(kMegabyte);
    constexpr int kMods = 5;
    WriteScript("main", "steps = 0 while true do steps = steps + 1 Update() end");
    std::string list = "main t_system\n";
    for (int i = 1; i <= kMods; ++i) {
        const std::string name = "m" + std::to_string(i);
        WriteScript(name, "closes = 0 while true do for i = 1, 100 do local f = io.open('Data/" + name +
                              ".txt', 'w') f:write(i) f:close() closes = closes + 1 end Update() end");
        list += name + " t_system\n";
    }
    ASSERT_TRUE(LoadList(list));
    Started("main");
    for (int i = 1; i <= kMods; ++i)
        Started("m" + std::to_string(i));
    const auto closes = [this] {
        double sum = 0;
        for (int i = 1; i <= kMods; ++i)
            sum += Number("m" + std::to_string(i), "closes");
        return sum;
    };
    double closed = 0, mainSteps = 0;
    for (int frame = 1; frame <= 3 * kMods; ++frame) {
        Passes(1);
        ASSERT_LE(closes() - closed, 2 * 32) << "frame " << frame;
        closed = closes();
        if (frame > 2 * kMods) {
            EXPECT_EQ(Number("main", "steps"), mainSteps + 1) << "frame " << frame;
        }
        mainSteps = Number("main", "steps");
    }
    CloseScripts();
    for (int i = 1; i <= kMods; ++i) {
        const std::string name = "m" + std::to_string(i);
        EXPECT_TRUE(log.Contains("loading budget spent (" + name + " made more than 32 loading calls in one step)")) << name;
        EXPECT_TRUE(log.Contains("Script: " + name + " left ")) << name;
        EXPECT_EQ(game.Read("Data/" + name + ".txt"), "32") << name;
    }
    EXPECT_FALSE(TemporaryLeftIn("Data"));
}

// Run as root, a script's "w" replaced a file of mode 0444, which the game's saves leave alone.
// Scripts' files and the game's saves are replaced by one path: it flushes the new file to the
// disk and leaves a read-only file as it was, with the same log line, whether the file was
// read-only at the open or became so before the close.
TEST_F(PScriptFileCapTest, AReadOnlyFileIsNotReplaced)
{
    for (const char* name : {"Data/locked.txt", "Data/later.txt"})
        game.Write(name, "previous");
    std::filesystem::permissions(game.Path() + "/Data/locked.txt", std::filesystem::perms::owner_read |
                                 std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    AllowWriting(kMegabyte);
    RunScript(R"LUA(
        local f, why = io.open("Data/locked.txt", "w")
        openWhy = why
        outputRefused = not pcall(io.output, "Data/locked.txt")
        local later = io.open("Data/later.txt", "w")
        later:write("new")
        Update()
        laterClosed = later:close()
        while true do Update() end)LUA");
    Passes(1);
    std::filesystem::permissions(game.Path() + "/Data/later.txt", std::filesystem::perms::owner_read);
    Passes(1);
    EXPECT_NE(Text("s", "openWhy").find("locked.txt: Permission denied"), std::string::npos) << Text("s", "openWhy");
    EXPECT_TRUE(Flag("s", "outputRefused"));
    EXPECT_FALSE(Flag("s", "laterClosed"));
    for (const char* name : {"locked.txt", "later.txt"}) {
        EXPECT_EQ(game.Read("Data/" + std::string(name)), "previous") << name;
        EXPECT_TRUE(log.Contains(std::string(name) + " not saved: it is read-only, and stays as it was", EPLogLevel::Error)) << name;
    }
    EXPECT_FALSE(TemporaryLeftIn("Data"));
}

// A mod that rewrote a 100 KB state file in every frame was refused after 87 seconds, and a
// 600 KB rewrite under a cap of a megabyte at once (its new file was charged whole while the old
// one still counted): a rewrite costs what it adds to the old file's room, one of the same size
// nothing, and a file made smaller gives its room back, to the block.
TEST_F(PScriptFileCapTest, ARewriteOfTheSameSizeCostsNothingAndASmallerFileGivesRoomBack)
{
    AllowWriting(kMegabyte);
    const int64_t fits = kMegabyte - 3 * kBlock;   // with the small state file and its new file's block
    RunScript(kTry + R"LUA(
        local state = string.rep("s", 600 * 1024)
        rewrites = 0
        for i = 1, 10 do
            local f = io.open("Data/state.bin", "wb")
            f:write(state)
            if f:close() then rewrites = rewrites + 1 end
        end
        local f = io.open("Data/state.bin", "wb")
        f:write(string.rep("s", 1000))
        f:close()
        local big = io.open("Data/big.bin", "wb")
        fits = try(big.write, big, string.rep("b", )LUA" + std::to_string(fits) + R"LUA())
        byteMore = try(big.write, big, "b")
        big:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Number("s", "rewrites"), 10);
    EXPECT_EQ(Text("s", "fits"), "passed");
    EXPECT_EQ(Text("s", "byteMore"), "write of 1 bytes");
    EXPECT_EQ(SizeOf("Data/state.bin"), 1000u);
    EXPECT_EQ(Taken(), Room(1000));
}

// Two scripts of one mod that emptied each other's files and rewrote their own wrote 11 MB under
// two caps of a megabyte: emptying the other's file credited both ledgers, and each spent the
// credit on a new file (here 10 MB in eight frames under two caps of 256 KB). Room freed goes back
// only to what was charged for it, so the disk the run added stays within the two caps.
TEST_F(PScriptFileCapTest, RoomFreedInAnotherScriptsFileIsCreditedOnlyToWhatWasChargedForIt)
{
    const uint64_t cap = AllowWriting(64 * kBlock);
    const std::string mod = kTry + R"LUA(
        local chunk = string.rep("g", 16 * 1024)
        local function name(owner, round) return "Data/" .. owner .. round .. ".bin" end
        local function empty(file)
            local f = io.open(file, "rb")
            if f then f:close() io.open(file, "wb"):close() end
        end
        for round = 1, math.huge do
            empty(name(theirs, round - 1))       -- the other's, written in the frame before
            empty(name(mine, round - 2))         -- the other has emptied it since
            local f = io.open(name(mine, round), "ab")   -- written in place: a refusal keeps the rest
            if f then
                for i = 1, 2 * CAP / #chunk do           -- at most twice the cap, should the cap fail
                    if try(f.write, f, chunk) ~= "passed" then break end
                end
                f:close()
            end
            Update()
        end)LUA";
    const std::string bounded = "CAP = " + std::to_string(cap) + " " + mod;
    WriteScript("a", "mine, theirs = 'a', 'b' " + bounded);
    WriteScript("b", "mine, theirs = 'b', 'a' " + bounded);
    ASSERT_TRUE(LoadList("a t_system\nb t_system\n"));
    Started("a");
    Started("b");
    Passes(8);
    int64_t room = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.Path() + "/Data"))
        if (entry.is_regular_file())
            room += Room(int64_t(entry.file_size()));
    EXPECT_GT(room, int64_t(cap));               // both wrote
    EXPECT_LE(room, int64_t(2 * cap));           // 10 MB before
}

// Room a script frees in a file goes back to its own charge for it first, then to the others who
// paid for it; room the file took before any script wrote it goes back to nobody.
TEST_F(PScriptFileCapTest, RoomFreedGoesBackToTheShrinkingScriptFirstAndNeverPastWhatWasCharged)
{
    game.Write("Data/shipped.bin", std::string(100 * 1024, 'd'));
    AllowWriting(kMegabyte);
    const std::string step = R"LUA(
        local hundred = string.rep("x", 100 * 1024)
        local function rewrite(name, bytes) local f = io.open(name, "wb") f:write(bytes) f:close() end
        local function append(name, bytes) local f = io.open(name, "ab") f:write(bytes) f:close() end
        )LUA";
    WriteScript("a", step + R"LUA(
        append("Data/shared.log", hundred)
        Update()
        Update()
        rewrite("Data/shared.log", "")
        while true do Update() end)LUA");
    WriteScript("b", step + R"LUA(
        append("Data/shared.log", hundred)
        rewrite("Data/shipped.bin", "")
        Update()
        rewrite("Data/shared.log", hundred)
        rewrite("Data/shipped.bin", hundred)
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("a t_system\nb t_system\n"));
    Started("a");
    Started("b");
    Passes(1);
    EXPECT_EQ(Taken("a"), Room(100 * 1024));
    EXPECT_EQ(Taken("b"), 100 * 1024);          // emptying the shipped file gave it nothing
    Passes(1);
    EXPECT_EQ(Taken("a"), Room(100 * 1024));
    EXPECT_EQ(Taken("b"), 0);                    // its own charge back, and the shipped file's room is the run's
    Passes(1);
    EXPECT_EQ(Taken("a"), Room(0));
    EXPECT_EQ(Taken("b"), 0);
}

// While a rewrite is open, the file's old bytes are still on the disk beside its new file: the
// file takes the larger of the two rooms until the close replaces it. Forgotten, the old room was
// free to spend on another file, and a rewrite the script then left open kept both for good.
TEST_F(PScriptFileCapTest, AFileBeingRewrittenKeepsItsOldRoomUntilTheCloseReplacesIt)
{
    AllowWriting(kMegabyte);
    RunScript(kTry + R"LUA(
        local state = string.rep("s", 600 * 1024)
        local function write(name, bytes)
            local f = io.open(name, "wb")
            local answer = try(f.write, f, bytes)
            f:close()
            return answer
        end
        write("Data/state.bin", state)
        local rewrite = io.open("Data/state.bin", "wb")
        whileOpen = write("Data/other.bin", state)
        rewrite:write("small")
        rewrite:close()
        afterClose = write("Data/other.bin", state)
        left = io.open("Data/other.bin", "wb")   -- never closed: dropped, the old bytes stay
        beside = write("Data/third.bin", state)
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "whileOpen"), "write of 614400 bytes");
    EXPECT_EQ(Text("s", "afterClose"), "passed");
    EXPECT_EQ(Text("s", "beside"), "write of 614400 bytes");
    CloseScripts();
    EXPECT_EQ(SizeOf("Data/other.bin"), 600u * 1024);
    EXPECT_EQ(Taken(), Room(5) + Room(600 * 1024));   // within the cap
}

// Every file takes a block, an empty one too: a mod that makes empty files fills no folder.
TEST_F(PScriptFileCapTest, EveryFileTakesABlockAndAnOpenThatMakesOnePastTheCapFails)
{
    AllowWriting(3 * kBlock);
    RunScript(R"LUA(
        made = ""
        for i = 1, 4 do
            local f, why = io.open("Data/empty" .. i .. ".txt", "w")
            if f then f:close() made = made .. i .. " " else refusal = why:match("empty4.txt: refused: (.*)") end
        end
        appendRefused = io.open("Data/new.log", "a") == nil
        outputRefused = not pcall(io.output, "Data/new.txt")
        local existing = io.open("Data/empty1.txt", "a")
        existingOpens = existing ~= nil
        existing:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "made"), "1 2 3 ");
    EXPECT_EQ(Text("s", "refusal").rfind("the files s writes may take", 0), 0u) << Text("s", "refusal");
    for (const char* flag : {"appendRefused", "outputRefused", "existingOpens"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    EXPECT_FALSE(Exists("Data/new.log") || Exists("Data/new.txt"));
    EXPECT_EQ(Taken(), 3 * kBlock);
}

// f:seek("set", 2^40) f:write("x") made a sparse file of a terabyte at once. A seek is refused
// when the file up to the new position would pass the cap (whence, and the bytes still in the
// file's buffer, taken into account); the position stays. A hole takes the room of its size.
TEST_F(PScriptFileCapTest, ASeekFarPastTheEndIsRefusedAndAHoleTakesItsRoom)
{
    AllowWriting(kMegabyte);
    RunScript(kTry + R"LUA(
        local g = io.open("Data/tera.bin", "wb")
        reproducer = try(function() g:seek("set", 2^40) g:write("x") end)
        g:close()
        local f = io.open("Data/sparse.bin", "wb")
        f:write(string.rep("a", 2000))
        refusals = table.concat({
            try(f.seek, f, "set", 2^40), try(f.seek, f, "end", 2^40), try(f.seek, f, "cur", 2^40),
            try(f.seek, f, "cur", 2^63 - 1024),
        }, "; ")
        position = f:seek()
        f:seek("set", 100000)
        f:write("y")
        f:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "reproducer"), "seek 1099511627776 bytes past the file's end");
    EXPECT_EQ(SizeOf("Data/tera.bin"), 0u);
    EXPECT_EQ(Text("s", "refusals"),
              "seek 1099511625776 bytes past the file's end; seek 1099511627776 bytes past the file's end; "
              "seek 1099511627776 bytes past the file's end; seek beyond any size past the file's end");
    EXPECT_EQ(Number("s", "position"), 2000);
    EXPECT_EQ(SizeOf("Data/sparse.bin"), 100001u);
    EXPECT_EQ(Taken(), Room(0) + Room(100001));
}

// Under the cap writes pass and read back, in any buffering: numbers as the library prints
// them, a hole (the write after a seek past the end), bytes over the file's own; a write to a
// file open for reading fails and costs nothing. The room is exact, so the cap is reached to
// the block.
TEST_F(PScriptFileCapTest, WritesUnderTheCapPassAndReadBack)
{
    game.Write("Data/readonly.bin", "");
    AllowWriting(3 * Room(110) + kBlock);
    RunScript(kTry + R"LUA(
        local r = io.open("Data/readonly.bin", "rb")
        readOnlyFails = r:write("x") == nil
        r:close()
        texts = ""
        for _, buffering in ipairs({"no", "full", "line"}) do
            local name = "Data/" .. buffering .. ".bin"
            local f = io.open(name, "w+b")
            f:setvbuf(buffering)
            f:write("abc", 42, 1.5)              -- 8 bytes
            f:seek("cur", 100)
            f:write("y")                         -- 1 and the hole of 100
            f:write("\n")
            f:seek("set", 0)
            f:write("A")                         -- over the file's own
            f:flush()
            f:seek("set", 0)
            texts = texts .. f:read("*a"):gsub("%z", "0") .. "|"
            f:close()
        end
        local f = io.open("Data/last.bin", "wb")
        last = try(f.write, f, "!")
        f:close()
        while true do Update() end)LUA");
    Passes(1);
    const std::string text = "Abc421.5" + std::string(100, '0') + "y\n|";
    EXPECT_EQ(Text("s", "texts"), text + text + text);
    EXPECT_TRUE(Flag("s", "readOnlyFails"));
    EXPECT_EQ(Text("s", "last"), "write of 1 bytes");
    EXPECT_EQ(Taken(), 3 * Room(110));
}

// In append mode every write goes to the end whatever the position: it leaves no hole, and
// costs what it grows the file by.
TEST_F(PScriptFileCapTest, AnAppendingWriteCostsWhatItGrowsTheFileByWhereverTheFileWasSought)
{
    game.Write("Data/log.txt", "0123456789");
    AllowWriting(kBlock);
    RunScript(kTry + R"LUA(
        local f = io.open("Data/log.txt", "a+")
        f:seek("end", 50)
        f:write("x")
        f:seek("set", 0)
        f:write("y")
        f:close()
        local g = io.open("Data/log.txt", "a")
        g:seek("end", 60)
        fits = try(g.write, g, string.rep("z", 8192 - 12))
        refused = try(g.write, g, "zz")
        g:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "fits"), "passed");
    EXPECT_EQ(Text("s", "refused"), "write of 2 bytes");
    EXPECT_EQ(game.Read("Data/log.txt"), "0123456789xy" + std::string(8192 - 12, 'z'));
    EXPECT_EQ(Taken(), kBlock);
}

// After a mod had filled a cap of a megabyte, the other scripts' SaveGame answered false, the
// player's autosave among them. Each script has a cap of its own, and what the game writes for a
// script counts against that script's alone. A refusal the script does not catch stops it, logged.
TEST_F(PScriptFileCapTest, EachScriptHasACapOfItsOwn)
{
    CPGameData data;
    AllowWriting(4 * Room(600));
    WriteScript("mod", R"LUA(
        local f = io.open("Data/mod.bin", "wb")
        for i = 1, 100 do f:write(string.rep("x", 1000)) end   -- 100 KB: far past the cap, should it fail
        Update())LUA");
    WriteScript("other", R"LUA(
        Update()
        saved = SaveGame("save13.sav")
        SetScoreLine("other", 10, 0)
        local f = io.open("Data/other.txt", "w")
        f:write(string.rep("x", 600))
        wrote = f:close()
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("mod t_system\nother t_system\n"));
    CPPtr<CPLuaScript> mod = Started("mod");
    Started("other");
    Passes(2);
    EXPECT_FALSE(mod->IsRunning());
    EXPECT_TRUE(log.Contains("write of 1000 bytes refused: the files mod writes may take"));
    EXPECT_GT(Taken("mod"), 4 * Room(600) - Room(1000));
    EXPECT_TRUE(Flag("other", "saved"));
    EXPECT_TRUE(Exists("Data/Saves/save13.sav"));
    EXPECT_TRUE(Exists("Data/scores.dat"));
    EXPECT_TRUE(Flag("other", "wrote"));
    EXPECT_TRUE(Exists("Data/other.txt") && SizeOf("Data/other.txt") == 600u);
}

// With a cap of a megabyte, 60 screenshots wrote 4.6 MB and SaveGame made 1,119 files: what the
// game writes while a script's step runs is the script's, and past the cap it is refused, with
// nothing written; the function fails as for any failed write. The game's own writes between
// steps are not the scripts'.
TEST_F(PScriptFileCapTest, WhatTheGameWritesForAScriptCountsAndIsRefusedPastTheCap)
{
    CPGameData data;
    AllowWriting(3 * Room(1));
    RunScript(R"LUA(
        saved = ""
        for i = 1, 5 do saved = saved .. tostring(SaveGame("save" .. i .. ".sav")) .. " " end
        rewritten = SaveGame("save1.sav")        -- the same size again
        while true do Update() end)LUA");
    Passes(1);
    ASSERT_LT(SizeOf("Data/Saves/save1.sav"), uint64_t(kBlock));   // a save takes two blocks
    EXPECT_EQ(Text("s", "saved"), "true true true false false ");
    EXPECT_TRUE(Flag("s", "rewritten"));
    EXPECT_FALSE(Exists("Data/Saves/save4.sav"));
    EXPECT_FALSE(TemporaryLeftIn("Data/Saves"));
    EXPECT_TRUE(log.Contains("save4.sav (", EPLogLevel::Error));
    EXPECT_TRUE(log.Contains("not written: the files s writes may take"));
    EXPECT_EQ(Taken(), 3 * Room(1));
    EXPECT_TRUE(SaveGame(data, "save4.sav"));
    EXPECT_EQ(Taken(), 3 * Room(1));
}

// A mod may list as many scripts as it makes screens, each under its own cap: eight of them filled
// a disk that had 167 MB free, and the player's saves failed. All scripts' files take at most one
// total more of the disk in a run, shared evenly once the scripts are too many for each to have
// its cap of it, so no script takes what another may write: the game's own saves still pass.
TEST_F(PScriptFileCapTest, AllScriptsShareOneTotalAndNoneTakesAnothersShare)
{
    CPGameData data;
    SPScriptLimits limits = WithAnHourToEachStep(m_previous);
    limits.allScriptsFileBytes = kMegabyte;      // four scripts: 256 KB each
    SetScriptLimits(limits);
    std::string list;
    for (const char* name : {"m1", "m2", "m3"}) {
        WriteScript(name, "NAME = '" + std::string(name) + "'" + R"LUA(
            local f = io.open("Data/" .. NAME .. ".bin", "ab")   -- in place: a refusal keeps what was written
            for i = 1, 128 do                    -- 2 MB at most, twice the total
                local ok, message = pcall(f.write, f, string.rep("x", 16 * 1024))
                if not ok then refusal = tostring(message):match("refused: (.*)") break end
            end
            f:close()
            while true do Update() end)LUA");
        list += std::string(name) + " t_system\n";
    }
    WriteScript("main", R"LUA(
        Update()
        saved = SaveGame("save1.sav")
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList(list + "main t_system\n"));
    for (const char* name : {"m1", "m2", "m3", "main"})
        Started(name);
    Passes(2);
    const int64_t share = kMegabyte / 4;
    for (const char* name : {"m1", "m2", "m3"}) {
        EXPECT_LE(Taken(name), share) << name;
        EXPECT_GT(Taken(name), share - Room(16 * 1024)) << name;
        EXPECT_EQ(Text(name, "refusal"), "the files " + std::string(name) + " writes may take 262144 bytes more of the disk in a "
                                         "run, its even share of the 1 MB of all 4 scripts (KORSAVIA_SCRIPTS_FILES_MB), and " +
                                         std::to_string(share - Taken(name)) + " bytes are left") << name;
    }
    EXPECT_TRUE(Flag("main", "saved"));
    EXPECT_TRUE(Exists("Data/Saves/save1.sav"));
    EXPECT_LE(CPScriptDiskRoom::Get().GetAllTaken(), kMegabyte);
}

// A disk the test sets the size of: what is free is its size less the room the files of folder
// take.
std::string g_diskFolder;
int64_t g_diskBytes = 0;

int64_t RoomOfFolder(const std::string& folder)
{
    int64_t room = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            room += Room(int64_t(entry.file_size()));
    return room;
}

bool FreeOfTestDisk(const std::string&, uint64_t& bytes)
{
    bytes = uint64_t(std::max<int64_t>(g_diskBytes - RoomOfFolder(g_diskFolder), 0));
    return true;
}

// Each mod's script inside its own cap still filled the disk: a script's writes (its own and the
// game's functions it calls) are refused before they would leave less than the reserve free on
// the disk, so the game's own files have room. A game function's write (a save) for a script
// whose files took no more than its share of the reserve is not held to it, so the game's scripts
// save on a disk the mod filled; a script's own files never go into the reserve.
TEST_F(PScriptFileCapTest, AWriteThatWouldLeaveLessThanTheReserveFreeIsRefused)
{
    CPGameData data;
    SPScriptLimits limits = WithAnHourToEachStep(m_previous);
    limits.diskReserveBytes = size_t(kMegabyte);   // two scripts: 512 KB each, whatever the disk
    SetScriptLimits(limits);
    g_diskFolder = game.Path();
    g_diskBytes = RoomOfFolder(game.Path()) + 3 * kMegabyte;
    const PFreeDiskReader previous = SetFreeDiskReader(FreeOfTestDisk);
    WriteScript("mod", R"LUA(
        local f = io.open("Data/mod.bin", "ab")  -- in place: a refusal keeps what was written
        f:setvbuf("no")                          -- every write on the disk at once
        for i = 1, 1536 do                       -- 6 MB at most, twice the disk
            local ok, message = pcall(f.write, f, string.rep("x", 4096))
            if not ok then refusal = tostring(message):match("refused: (.*)") break end
        end
        f:close()
        modSaved = SaveGame("mod.sav")
        while true do Update() end)LUA");
    WriteScript("main", R"LUA(
        Update()
        saved = SaveGame("save1.sav")
        local f = io.open("Data/main.txt", "w")
        wrote = f ~= nil and pcall(f.write, f, string.rep("m", 1000)) and f:close()
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("mod t_system\nmain t_system\n"));
    Started("mod");
    Started("main");
    Passes(2);
    uint64_t free = 0;
    ReadFreeDiskBytes(game.Path(), free);
    SetFreeDiskReader(previous);
    EXPECT_EQ(Text("mod", "refusal").rfind("it would leave less than 1 MB free on the disk, which the game keeps for its own "
                                           "files (saves, settings, scores), and ", 0), 0u) << Text("mod", "refusal");
    EXPECT_GT(SizeOf("Data/mod.bin"), uint64_t(kMegabyte));
    EXPECT_FALSE(Flag("mod", "modSaved"));
    EXPECT_TRUE(log.Contains("mod.sav (", EPLogLevel::Error));
    EXPECT_TRUE(Flag("main", "saved"));
    // The reserve is the game's files': a script's own file, main's too, does not go into it.
    EXPECT_FALSE(Flag("main", "wrote"));
    EXPECT_FALSE(std::filesystem::exists(game.Path() + "/Data/main.txt"));
    // The mod left the reserve free; main's save went into it.
    EXPECT_EQ(free, uint64_t(kMegabyte - Room(int64_t(SizeOf("Data/Saves/save1.sav")))));
}

// A rewrite's new file grows on the disk beside the old one while the ledger charges it nothing (it
// stays within the old file's room), so the reserve holds it by what it adds to the disk: a mod
// rewriting its files on a nearly full disk stops short of the reserve, and its file stays whole.
TEST_F(PScriptFileCapTest, ARewritesNewFileIsHeldToTheReserveByWhatItAddsToTheDisk)
{
    SPScriptLimits limits = WithAnHourToEachStep(m_previous);
    limits.diskReserveBytes = size_t(kMegabyte);
    SetScriptLimits(limits);
    RunScript(R"LUA(
        local f = io.open("Data/state.bin", "wb")
        f:write(string.rep("o", 2^21))
        f:close()
        Update()
        f = io.open("Data/state.bin", "wb")
        f:setvbuf("no")
        written = 0
        for i = 1, 512 do                        -- 2 MB, the old file's size: the ledger charges nothing
            local ok, message = pcall(f.write, f, string.rep("n", 4096))
            if not ok then refusal = tostring(message):match("refused: (.*)") break end
            written = written + 1
        end
        closed = f:close()
        while true do Update() end)LUA");
    Passes(1);
    g_diskFolder = game.Path();
    g_diskBytes = RoomOfFolder(game.Path()) + kMegabyte + kMegabyte / 2;   // half a megabyte past the reserve
    const PFreeDiskReader previous = SetFreeDiskReader(FreeOfTestDisk);
    Passes(1);
    SetFreeDiskReader(previous);
    EXPECT_EQ(Text("s", "refusal").rfind("it would leave less than 1 MB free on the disk", 0), 0u) << Text("s", "refusal");
    EXPECT_LE(Number("s", "written") * 4096, kMegabyte / 2);
    EXPECT_FALSE(Flag("s", "closed"));
    EXPECT_EQ(SizeOf("Data/state.bin"), uint64_t(2 * kMegabyte));
    EXPECT_FALSE(TemporaryLeftIn("Data"));
}

// With KORSAVIA_LOG naming a file in the game folder, a script's io.open("game.log", "w") and its
// close answered true, and every later line of the run went into the file it had replaced. No
// script opens to write a file the game writes for the whole run (the log, the frame figures'
// file, whether it exists yet or not), by any name or mode that reaches it; reading it is fine.
TEST_F(PScriptFileCapTest, AFileTheGameWritesForTheRunIsNeverWrittenByAScript)
{
    game.Write("game.log", "the game's lines\n");
    ProtectGameFile(game.Path() + "/game.log", "KORSAVIA_LOG");
    ProtectGameFile(game.Path() + "/stats.txt", "KORSAVIA_FRAME_STATS");
    AllowWriting(kMegabyte);
    RunScript(R"LUA(
        local answers = {}
        local function answer(f, why) if f then f:close() return "opened" end return why end
        for _, open in ipairs({{"game.log", "w"}, {"game.log", "a"}, {"game.log", "r+"}, {"GAME.LOG", "wb"},
                               {"stats.txt", "w"}}) do
            answers[#answers + 1] = answer(io.open(open[1], open[2]))
        end
        answers[#answers + 1] = select(2, pcall(io.output, "game.log"))
        refusals = table.concat(answers, "\n")
        local reading = io.open("game.log", "r")
        read = reading:read("*a")
        reading:close()
        while true do Update() end)LUA");
    Passes(1);
    const std::string log = ": refused: the game writes it for the whole run (KORSAVIA_LOG names it)";
    EXPECT_EQ(Text("s", "refusals"), "game.log" + log + "\ngame.log" + log + "\ngame.log" + log + "\ngame.log" + log +
                                         "\nstats.txt: refused: the game writes it for the whole run (KORSAVIA_FRAME_STATS "
                                         "names it)\ngame.log" + log);
    EXPECT_EQ(Text("s", "read"), "the game's lines\n");
    EXPECT_EQ(game.Read("game.log"), "the game's lines\n");
    EXPECT_FALSE(Exists("stats.txt"));
    ForgetGameFiles();
}

// Log lines are no files: a script's print, console writes and SaveLog count against an
// allowance of its own, as large as the files cap. Past it the script's lines are dropped, the
// script goes on, the log says so once, and another script's lines still come.
TEST_F(PScriptFileCapTest, EachScriptHasAnAllowanceOfLogLinesOfItsOwn)
{
    SPScriptLimits limits = WithAnHourToEachStep(m_previous);
    limits.fileBytes = 100;                      // and so each script's allowance of log lines
    SetScriptLimits(limits);
    WriteScript("chatty", R"LUA(
        print(string.rep("a", 39))               -- 40 bytes with the line's end
        io.write(string.rep("b", 29), "\n")      -- 70
        io.stdout:write("c\n")                   -- 72
        SaveLog(string.rep("d", 7))              -- 92: as the log writes it, "[0] Script: " before it
        print(string.rep("e", 9))                -- 102: dropped
        print("f")                               -- as is every line after it
        SaveLog("g")
        wentOn = true
        while true do Update() end)LUA");
    WriteScript("quiet", R"LUA(
        Update()
        print("quiet")
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("chatty t_system\nquiet t_system\n"));
    Started("chatty");
    Started("quiet");
    ::testing::internal::CaptureStdout();
    Passes(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(39, 'a') + "\n" + std::string(29, 'b') + "\nc\nquiet\n");
    EXPECT_TRUE(Flag("chatty", "wentOn"));
    const std::vector<std::string>& lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(7, 'd')), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "g"), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("Script: chatty has put out its 100 bytes of log lines for the run") != std::string::npos;
              }), 1);
}

// A print's line is counted whole against the allowance: its text, a tab between each two
// arguments, its end. Ten arguments of nine bytes make a line of exactly the 100 bytes the
// allowance holds, which comes out; the allowance is then spent, and a line of nine bytes more is
// dropped (it would fit were the nine tabs not counted).
TEST_F(PScriptFileCapTest, APrintCountsTheTabsBetweenItsArguments)
{
    SPScriptLimits limits = WithAnHourToEachStep(m_previous);
    limits.fileBytes = 100;
    SetScriptLimits(limits);
    WriteScript("tabs", R"LUA(
        local word = string.rep("w", 9)
        print(word, word, word, word, word, word, word, word, word, word)
        print(string.rep("x", 8))
        wentOn = true
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("tabs t_system\n"));
    Started("tabs");
    ::testing::internal::CaptureStdout();
    Passes(1);
    std::string line = std::string(9, 'w');
    for (int i = 1; i < 10; ++i)
        line += "\t" + std::string(9, 'w');
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + "\n");
    EXPECT_TRUE(Flag("tabs", "wentOn"));
    EXPECT_TRUE(log.Contains("Script: tabs has put out its 100 bytes of log lines for the run"));
}

} // namespace
