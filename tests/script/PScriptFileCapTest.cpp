// What scripts may write to files: all of them together, in one run, up to a cap; a write, a
// print or a seek that would pass it is refused with an error the script sees, and nothing of it
// reaches the disk.
#include "script/PScriptFileCap.h"

#include "script/PScriptBudget.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr uint64_t kMegabyte = uint64_t(1) << 20;

class PScriptFileCapTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        m_previous = GetScriptLimits();
        m_start = GetScriptFileBytesWritten();
    }
    void TearDown() override
    {
        CPScriptFixture::TearDown();
        SetScriptLimits(m_previous);
    }

    // Scripts loaded from now on may write room bytes more than all scripts have written so far
    // (the count runs on over the tests of one program), with an hour to each step, so a busy
    // machine ends none by time. Answers the cap.
    uint64_t AllowWriting(uint64_t room)
    {
        SPScriptLimits limits = WithAnHourToEachStep(m_previous);
        limits.fileBytes = GetScriptFileBytesWritten() + room;
        SetScriptLimits(limits);
        return limits.fileBytes;
    }
    // Bytes scripts wrote since the test began.
    uint64_t Written() const { return GetScriptFileBytesWritten() - m_start; }
    uint64_t SizeOf(const std::string& name) const
    {
        return uint64_t(std::filesystem::file_size(game.Path() + "/" + name));
    }

    SPScriptLimits m_previous;
    uint64_t       m_start = 0;
};

// A script's helper: try(f, ...) calls f and answers "passed", or what its error says was
// refused ("write of 10 bytes").
const std::string kTry = R"LUA(
    local function try(...)
        local ok, message = pcall(...)
        return ok and "passed" or tostring(message):match("(%a+ [%w ']-) refused")
    end)LUA";

// A mod wrote 150 MB in one step: the write that passes the cap is refused whole, with its
// arguments before it (a write puts out argument after argument), and the script is told why.
TEST_F(PScriptFileCapTest, AStepThatWritesOnIsStoppedAtTheCapWithNothingOfTheRefusedWrite)
{
    const uint64_t cap = AllowWriting(3 * kMegabyte + 100);
    RunScript(R"LUA(
        local f = io.open("Data/big.bin", "wb")
        local megabyte = string.rep("x", 2^20)
        written = 0
        local ok, message = pcall(function()
            for i = 1, 150 do f:write(megabyte) written = written + 1 end
        end)
        refusal = tostring(message):match(": (.*)")
        severalRefused = not pcall(f.write, f, string.rep("y", 50), megabyte)
        f:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Number("s", "written"), 3);
    EXPECT_EQ(Text("s", "refusal"), "write of 1048576 bytes refused: all scripts together may write " + std::to_string(cap) +
                                        " bytes to files in a run (KORSAVIA_SCRIPT_FILES_MB) and 100 bytes are left");
    EXPECT_TRUE(Flag("s", "severalRefused"));
    EXPECT_EQ(SizeOf("Data/big.bin"), 3 * kMegabyte);
    EXPECT_EQ(Written(), 3 * kMegabyte);
}

// f:seek("set", 2^40) f:write("x") made a sparse file of a terabyte at once. A seek is refused
// when the hole a write there would leave is larger than what is left of the cap (whence, and
// the bytes still in the file's buffer, taken into account); the position stays.
TEST_F(PScriptFileCapTest, ASeekFarPastTheEndIsRefusedAndLeavesNoLargeFile)
{
    AllowWriting(kMegabyte);
    RunScript(kTry + R"LUA(
        local g = io.open("Data/tera.bin", "wb")
        reproducer = try(function() g:seek("set", 2^40) g:write("x") end)
        g:close()
        local f = io.open("Data/sparse.bin", "wb")
        f:write(string.rep("a", 2000))           -- 1046576 bytes left
        refusals = table.concat({
            try(f.seek, f, "set", 2^40), try(f.seek, f, "end", 2^40), try(f.seek, f, "cur", 2^40),
            try(f.seek, f, "cur", 2^63 - 1024), try(f.seek, f, "end", 1046577),
        }, "; ")
        position = f:seek()
        farthest = try(f.seek, f, "end", 1046576)
        write = try(f.write, f, "x")
        f:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "reproducer"), "seek 1099511627776 bytes past the file's end");
    EXPECT_EQ(SizeOf("Data/tera.bin"), 0u);
    EXPECT_EQ(Text("s", "refusals"),
              "seek 1099511625776 bytes past the file's end; seek 1099511627776 bytes past the file's end; "
              "seek 1099511627776 bytes past the file's end; seek beyond any size past the file's end; "
              "seek 1046577 bytes past the file's end");
    EXPECT_EQ(Number("s", "position"), 2000);
    EXPECT_EQ(Text("s", "farthest"), "passed");   // the hole alone fits; the hole and a byte do not
    EXPECT_EQ(Text("s", "write"), "write of 1046577 bytes");
    EXPECT_EQ(SizeOf("Data/sparse.bin"), 2000u);
    EXPECT_EQ(Written(), 2000u);
}

// Under the cap writes pass and read back, in any buffering: numbers as the library prints
// them, a hole once (the write after a seek past the end), bytes over the file's own; a write to
// a file open for reading fails and costs nothing. The count is exact, so the cap is reached to
// the byte.
TEST_F(PScriptFileCapTest, WritesUnderTheCapPassReadBackAndCountTheirHoleOnce)
{
    game.Write("Data/no.bin", "");
    AllowWriting(3 * 111);
    RunScript(kTry + R"LUA(
        local r = io.open("Data/no.bin", "rb")
        readOnlyFails = r:write("x") == nil     -- and costs nothing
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
    EXPECT_EQ(Written(), 3u * 111u);
}

// In append mode every write goes to the end whatever the position: it leaves no hole and costs
// its bytes only.
TEST_F(PScriptFileCapTest, AnAppendingWriteCostsItsBytesWhereverTheFileWasSought)
{
    game.Write("Data/log.txt", "0123456789");
    AllowWriting(100);
    RunScript(kTry + R"LUA(
        local f = io.open("Data/log.txt", "a+")
        f:seek("end", 50)
        f:write("x")
        f:seek("set", 0)
        f:write("y")
        f:close()
        local g = io.open("Data/log.txt", "a")
        g:seek("end", 60)
        fits = try(g.write, g, string.rep("z", 97))
        refused = try(g.write, g, "zz")
        g:close()
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "fits"), "passed");
    EXPECT_EQ(Text("s", "refused"), "write of 2 bytes");
    EXPECT_EQ(game.Read("Data/log.txt"), "0123456789xy" + std::string(97, 'z'));
    EXPECT_EQ(Written(), 99u);
}

// io.write to the default output, a file or standard output, and print count as writes; past
// the cap neither puts out anything.
TEST_F(PScriptFileCapTest, TheDefaultOutputAndPrintAreCountedAndRefusedPastTheCap)
{
    AllowWriting(4 + 13 + 1);
    RunScript(kTry + R"LUA(
        io.output("Data/out.txt")
        io.write("abc", 1)
        io.close()
        io.output(io.stdout)
        print("a", 1, nil, true)
        io.write("b")
        refusals = table.concat({try(io.write, "c"), try(print), try(io.stdout.write, io.stdout, "d"),
                                 try(io.stderr.write, io.stderr, "e")}, "; ")
        while true do Update() end)LUA");
    ::testing::internal::CaptureStdout();
    Passes(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a\t1\tnil\ttrue\nb");
    EXPECT_EQ(game.Read("Data/out.txt"), "abc1");
    EXPECT_EQ(Text("s", "refusals"), "write of 1 bytes; print of 1 bytes; write of 1 bytes; write of 1 bytes");
    EXPECT_EQ(Written(), 18u);
}

// The cap is the scripts' together: what one wrote is not left to another. A refusal the script
// does not catch stops it, logged with the reason.
TEST_F(PScriptFileCapTest, TwoScriptsShareTheCap)
{
    AllowWriting(1000);
    const std::string write = R"LUA(
        local f = io.open("Data/" .. name .. ".txt", "w")
        f:write(string.rep("x", 600))
        f:close()
        wrote = true
        while true do Update() end)LUA";
    WriteScript("a", "local name = 'a'" + write);
    WriteScript("b", "local name = 'b'" + write);
    ASSERT_TRUE(LoadList("a t_system\nb t_system\n"));
    Started("a");
    CPPtr<CPLuaScript> b = Started("b");
    Passes(2);
    EXPECT_TRUE(Flag("a", "wrote"));
    EXPECT_FALSE(Flag("b", "wrote"));
    EXPECT_FALSE(b->IsRunning());
    EXPECT_TRUE(log.Contains("write of 600 bytes refused: all scripts together may write"));
    EXPECT_EQ(SizeOf("Data/a.txt"), 600u);
    EXPECT_EQ(SizeOf("Data/b.txt"), 0u);
    EXPECT_EQ(Written(), 600u);
}

} // namespace
