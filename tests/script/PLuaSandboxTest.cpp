// The sandbox a game script runs in: probes of what a mod must not reach, each run as a real
// script of the script list.
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// A precompiled chunk of source, as the Lua compiler writes it.
std::string CompiledChunk(const char* source)
{
    lua_State* L = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(L, source) == 0)
        lua_dump(L, [](lua_State*, const void* piece, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(piece), size);
            return 0;
        }, &bytes);
    lua_close(L);
    return bytes;
}

class PLuaSandboxTest : public CPScriptFixture {};

// A script's helper: whether the file opens (and then closes it).
const std::string kOpened = R"LUA(
    local function opened(name, mode)
        local f = io.open(name, mode)
        if f then f:close() end
        return f ~= nil
    end)LUA";

TEST_F(PLuaSandboxTest, BinaryChunksAreRefusedEverywhereCodeLoads)
{
    const std::string chunk = CompiledChunk("ran = true");
    // The refusals below only mean something if a real chunk was dumped. An empty result from a
    // failed compile fails here.
    ASSERT_EQ(chunk[0], '\033');
    game.Write("Data/bin.lua", chunk);
    // The same bytes behind a "#" first line, which Lua's file loader skips, so loadfile is tried
    // along both paths.
    game.Write("Data/hashbin.lua", "#!/usr/bin/lua\n" + chunk);
    RunScript(R"LUA(
        dumpGone = string.dump == nil and string.dump == ("").dump
        requireGone = require == nil and module == nil and package == nil
        local bytes = io.open("Data/bin.lua", "rb"):read("*a")
        local f, message = loadstring(bytes)
        loadstringRefused = f == nil and message ~= nil
        local given = false
        loadRefused = load(function() if given then return nil end given = true return bytes end) == nil
        loadfileRefused = loadfile("Data/bin.lua") == nil and loadfile("Data/hashbin.lua") == nil
        dofileRefused = not pcall(dofile, "Data/bin.lua")
        textStillLoads = loadstring("return 6 * 7")() == 42
            and load(function() if given then return nil end given = true return "return 1" end) ~= nil
        ran = ran or false
        while true do Update() end)LUA");
    // The script yields at Update, so one pass sets every flag before it is read.
    Passes(1);
    for (const char* flag : {"dumpGone", "requireGone", "loadstringRefused", "loadRefused", "loadfileRefused",
                             "dofileRefused", "textStillLoads"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    // No loading path executed the dumped "ran = true".
    EXPECT_FALSE(Flag("s", "ran"));
}

TEST_F(PLuaSandboxTest, AScriptFileThatIsPrecompiledIsRefusedAtLoad)
{
    // The script file itself is dumped bytes rather than source.
    WriteScript("b", CompiledChunk("ran = true while true do Update() end"));
    EXPECT_TRUE(LoadList("b t_system\n"));       // registered, as a syntax error is
    CPPtr<CPLuaScript> b = Started("b");
    Passes(2);                                   // the failed step, then the kernel's stop
    EXPECT_FALSE(Flag("b", "ran"));
    EXPECT_FALSE(b->IsRunning());
    // The refusal is reported in the log by this text.
    EXPECT_TRUE(log.Contains("binary chunk refused"));
}

TEST_F(PLuaSandboxTest, ScriptsGetNoFinalizers)
{
    // A finalizer could run inside any allocation of an engine function (a push) and change
    // what that function is reading: no script code may run as one.
    CPPtr<CPLuaScript> s = RunScript(R"LUA(
        proxyGone = newproxy == nil
        fileMetatableHidden = type(getmetatable(io.stdout)) ~= "table"
        local armed = pcall(function()
            local p = newproxy(true)
            getmetatable(p).__gc = function() SetNextCommand(globalObject) end
        end) or pcall(function()
            getmetatable(io.stdout).__gc = function() SetNextCommand(globalObject) end
        end)
        finalizerRefused = not armed
        while true do
            while SetNextCommand(globalObject) do
                local t = {GetCurrentParams(globalObject)}
                collectgarbage("collect")
                params = #t
            end
            Update()
        end)LUA");
    // The first parameter is 200 characters, so reading it allocates. The commas split the command
    // into the three parameters the script must count after forcing a full collection.
    manager->SendCommand("s", "c", std::string(200, 'x') + ",b,c");
    Passes(2);
    for (const char* flag : {"proxyGone", "fileMetatableHidden", "finalizerRefused"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    EXPECT_EQ(Number("s", "params"), 3);
    // The forced collections inside the command loop did not stop the script.
    EXPECT_TRUE(s->IsRunning());
}

TEST_F(PLuaSandboxTest, ALongPatternRaisesAnErrorInsteadOfOverflowingTheStack)
{
    // The step makes strings of 800 KB and searches one plainly through another: 0.1 to 0.15 s
    // of its own here, more than its second on a machine four times slower under the sanitizers.
    GiveStepsAnHour();
    // A pattern of 400000 optional a's is refused by every matching function, method calls
    // included. Plain search still finds 50000 x's plus y at 50001, the first index after the
    // 50000 x's before it. Fifty optional a's anchored by $ still match at 1.
    RunScript(R"LUA(
        local long, subject = string.rep("a?", 400000), string.rep("a", 400000)
        local function refused(f, ...)
            local ok, message = pcall(f, ...)
            return not ok and tostring(message):find("pattern too long", 1, true) ~= nil
        end
        findRefused = refused(string.find, subject, long)
        matchRefused = refused(string.match, subject, long)
        gmatchRefused = refused(string.gmatch, subject, long)
        gsubRefused = refused(string.gsub, subject, long, "")
        methodRefused = refused(function() return subject:find(long) end)
        local haystack = string.rep("x", 100000) .. "y"
        plainFindWorks = string.find(haystack, string.rep("x", 50000) .. "y", 1, true) == 50001
        patternsWork = string.match("key=value", "(%w+)=(%w+)") == "key"
            and select(2, string.gsub("a,b,c", ",", ";")) == 2
            and string.find(string.rep("a", 50), string.rep("a?", 50) .. "$") == 1
        while true do Update() end)LUA");
    Passes(1);
    for (const char* flag : {"findRefused", "matchRefused", "gmatchRefused", "gsubRefused", "methodRefused",
                             "plainFindWorks", "patternsWork"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
}

TEST_F(PLuaSandboxTest, NoTemporaryFilesEnvironmentOrLocaleAndNoZeroBytesInNames)
{
    game.Write("Data/Notes/Inside.txt", "inside");
    // Set in the process environment before the script starts. The script may read this one name,
    // while HOME and PATH read as nil.
    setenv("KORSAVIA_SANDBOX_PROBE", "seen", 1);
    // Each name carries a zero byte after a real file inside Data. Opening, line reading and
    // dofile must all refuse it, not act on the part before the zero.
    RunScript(R"LUA(
        tmpfileGone = io.tmpfile == nil
        setlocaleGone = os.setlocale == nil
        environmentHidden = os.getenv("HOME") == nil and os.getenv("PATH") == nil
        ownVariableSeen = os.getenv("KORSAVIA_SANDBOX_PROBE") == "seen"
        local cut = "Data/Notes/Inside.txt\0/../../../etc/passwd"
        local f, message = io.open(cut)
        zeroOpenRefused = f == nil and message ~= nil
        zeroLinesRefused = not pcall(io.lines, cut)
        zeroDofileRefused = not pcall(dofile, "Data/Notes/Inside.txt\0x")
        while true do Update() end)LUA");
    Passes(1);
    // Removed after the pass so later tests do not see it.
    unsetenv("KORSAVIA_SANDBOX_PROBE");
    for (const char* flag : {"tmpfileGone", "setlocaleGone", "environmentHidden", "ownVariableSeen",
                             "zeroOpenRefused", "zeroLinesRefused", "zeroDofileRefused"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
}

TEST_F(PLuaSandboxTest, NoLinkLeadsAScriptOutOfTheGameFolder)
{
    CPTempDir outside;                           // it becomes the working directory: go back
    const std::string secret = outside.Write("secret.txt", "secret");
    outside.Write("code.lua", "escaped = true");
    // Back to the game folder, so the scripts' relative names resolve inside it.
    ASSERT_EQ(chdir(game.Path().c_str()), 0);
    game.Write("Data/Notes/Inside.txt", "inside");
    namespace fs = std::filesystem;
    // A directory link out, a file link out, a dangling link whose target would be created
    // outside, and a relative directory link that stays within Data.
    fs::create_directory_symlink(outside.Path(), game.Path() + "/Data/far");
    fs::create_symlink(secret, game.Path() + "/Data/secret.txt");
    fs::create_symlink(outside.Path() + "/made.txt", game.Path() + "/Data/dangling.txt");
    fs::create_directory_symlink("Notes", game.Path() + "/Data/near");   // stays inside
    RunScript(kOpened + R"LUA(
        readRefused = not opened("Data/far/secret.txt") and not opened("Data/secret.txt")
        linesRefused = not pcall(io.lines, "Data/secret.txt")
        dofileRefused = not pcall(dofile, "Data/far/code.lua") and not escaped
        loadfileRefused = not pcall(loadfile, "Data/far/code.lua")
        writeRefused = not opened("Data/far/new.txt", "w") and not opened("Data/dangling.txt", "w")
            and not opened("Data/secret.txt", "a")
        outputRefused = not pcall(io.output, "Data/far/out.txt")
        insideLinkWorks = opened("Data/near/Inside.txt") and opened("Data/near/new.txt", "w")
        while true do Update() end)LUA");
    Passes(1);
    for (const char* flag : {"readRefused", "linesRefused", "dofileRefused", "loadfileRefused", "writeRefused",
                             "outputRefused", "insideLinkWorks"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    // The outside folder is checked directly: the secret is untouched, and no file was created
    // through any link.
    EXPECT_EQ(outside.Read("secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(outside.Path() + "/new.txt"));
    EXPECT_FALSE(fs::exists(outside.Path() + "/made.txt"));
    EXPECT_FALSE(fs::exists(outside.Path() + "/out.txt"));
}

TEST_F(PLuaSandboxTest, TheDocumentsOfferedToTheDesktopCannotBeWritten)
{
    // A script-written "play.url" would be opened by the desktop at exit.
    game.Write("fscommand/readme.txt", "shipped");
    // Case, backslashes and a leading "./" all differ from the shipped names, yet each write is
    // refused. A new file in fscommand is still allowed.
    RunScript(kOpened + R"LUA(
        documentsKept = not opened("play.url", "w") and not opened("PLAY.URL", "a")
            and not opened(".\\fscommand\\kelmo.exe", "wb") and not pcall(io.output, "./Play.url")
        othersWritten = opened("fscommand/notes.txt", "w")
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_TRUE(Flag("s", "documentsKept"));
    EXPECT_TRUE(Flag("s", "othersWritten"));
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(game.Path() + "/play.url") || fs::exists(game.Path() + "/PLAY.URL"));
    EXPECT_FALSE(fs::exists(game.Path() + "/fscommand/kelmo.exe"));
    // The refusal is reported in the log by this text.
    EXPECT_TRUE(log.Contains("is a document the game offers the desktop, not written"));
}

// The shipped documents stay as they are whatever name or mode a script writes them by: a link
// inside the game folder leads to them as surely as their own name, and "r+" writes too.
TEST_F(PLuaSandboxTest, NoNameOrModeWritesTheDocumentsOfferedToTheDesktop)
{
    namespace fs = std::filesystem;
    const std::string shipped = "[InternetShortcut]\nURL=https://example.org/\n";
    game.Write("play.url", shipped);
    game.Write("fscommand/readme.txt", "shipped");
    fs::create_directories(game.Path() + "/Data");
    // Four more ways to reach the shipped files: a relative file link, a link to fscommand, a link
    // to the game root, and a hard link to play.url's file.
    fs::create_symlink("../play.url", game.Path() + "/Data/tourl.url");
    fs::create_directory_symlink("../fscommand", game.Path() + "/Data/fs");
    fs::create_directory_symlink("..", game.Path() + "/Data/top");
    fs::create_hard_link(game.Path() + "/play.url", game.Path() + "/Data/hard.url");
    // Each case that opens anyway is appended to written as "name mode; ", so an empty written
    // means all nine were refused. Reads through the same link still work.
    RunScript(kOpened + R"LUA(
        local refused = {
            {"play.url", "r+"}, {"PLAY.URL", "rb+"}, {"play.url", "r+b"},
            {"Data/tourl.url", "w"}, {"Data/TOURL.URL", "a"}, {"Data/tourl.url", "r+"},
            {"Data/top/Play.url", "w"}, {"Data/fs/kelmo.exe", "wb"}, {"Data/hard.url", "a"},
        }
        written = ""
        for _, case in ipairs(refused) do
            if opened(case[1], case[2]) then written = written .. case[1] .. " " .. case[2] .. "; " end
        end
        outputRefused = not pcall(io.output, "Data/tourl.url")
        readable = opened("Data/tourl.url") and opened("play.url", "rb")
        othersWritten = opened("Data/fs/notes.txt", "w") and opened("Data/top/Data/new.txt", "w")
        while true do Update() end)LUA");
    Passes(1);
    EXPECT_EQ(Text("s", "written"), "");
    for (const char* flag : {"outputRefused", "readable", "othersWritten"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    // The shipped content must be byte for byte unchanged.
    EXPECT_EQ(game.Read("play.url"), shipped);
    EXPECT_FALSE(fs::exists(game.Path() + "/fscommand/kelmo.exe"));
    EXPECT_TRUE(fs::exists(game.Path() + "/fscommand/notes.txt"));
}

// io.read() with standard input open and silent (a terminal, a pipe) held the game for good: no
// script reaches standard input. Here it is a pipe holding a line, so a script that reached it
// would read the line instead of waiting for one.
TEST_F(PLuaSandboxTest, StandardInputIsNotForScripts)
{
    // The pipe holds one line and its write end is closed, then it replaces standard input. dup
    // keeps the original descriptor for the restore after the pass.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "typed\n", 6), 6);
    close(ends[1]);
    const int standardInput = dup(STDIN_FILENO);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    game.Write("Data/notes.txt", "first\nsecond\nthird\n");
    // Standard input is withheld, but a file opened by name, or made the default input with
    // io.input, still reads line by line.
    RunScript(R"LUA(
        local function refused(f, ...)
            local ok, message = pcall(f, ...)
            return not ok and tostring(message):find("standard input is not for scripts", 1, true) ~= nil
        end
        stdinGone = io.stdin == nil
        readRefused = refused(io.read) and refused(io.read, "*n")
        linesRefused = refused(io.lines)
        inputAnswersNone = io.input() == nil
        local notes = io.open("Data/notes.txt")
        handleReads = notes:read("*l") == "first" and notes:lines()() == "second"
        notes:close()
        io.input("Data/notes.txt")
        defaultReads = io.read("*l") == "first" and io.type(io.input()) == "file"
        local rest = ""
        for line in io.lines() do rest = rest .. line end
        defaultLinesRead = rest == "secondthird"
        while true do Update() end)LUA");
    Passes(1);
    // Restores the original standard input. clearerr resets stdin's end-of-file and error
    // indicators so later reads are not affected by this pipe.
    dup2(standardInput, STDIN_FILENO);
    close(standardInput);
    clearerr(stdin);
    for (const char* flag : {"stdinGone", "readRefused", "linesRefused", "inputAnswersNone", "handleReads", "defaultReads",
                             "defaultLinesRead"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
}

} // namespace
