// Starts the real program in the staged game folder, off-screen, for a few frames.
#include "ProgramRun.h"
#include "TestXServer.h"

#include "core/PDiskFile.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The wall time after which a run of a few frames counts as hung and is killed: such a run, one
// held step included, takes 2 to 6 s on the shared build machine, 11 s under load beside the
// other program runs.
constexpr int kShortRunHungAfterSeconds = 600;

// The other processes whose working folder is folder now (the test's own works there too), each
// as "<process id> <name>".
std::vector<std::string> ProcessesWorkingIn(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = fs::canonical(folder, error);
    const std::string self = std::to_string(::getpid());
    std::vector<std::string> found;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string id = process.path().filename().string();
        std::error_code unreadable;                  // another user's process, or one gone meanwhile
        if (id.find_first_not_of("0123456789") != std::string::npos || id == self ||
            fs::read_symlink(process.path() / "cwd", unreadable) != target || unreadable)
            continue;
        std::ifstream comm(process.path() / "comm");
        std::string name;
        std::getline(comm, name);
        found.push_back(id + " " + name);
    }
    return found;
}

// Runs the program in folder as RunProgram does, in the background of a shell (its process id in
// $pid), and once the file mark exists there runs then, a shell command. A watchdog kills a run
// that lasts longer than seconds (counted in naps of a twentieth, so a little longer); it ends a
// nap after the program, so the run leaves nothing running. Answers what it printed, stderr
// included; fails the test for every process of the run still there after it.
// redirect: the shell's redirections of the program's files ("" leaves its output to the test).
std::string RunThen(const std::string& folder, const std::string& environment, const char* mark,
                    const std::string& then, int& exitCode, int seconds = kShortRunHungAfterSeconds,
                    const std::string& redirect = std::string())
{
    const std::string command =
        std::string("{ SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") + kProgramFrameDelta + " " + environment +
        " '" KORSAVIA_BINARY_DIR "/korsavia' " + redirect + " & pid=$!; "
        "( naps=0; while [ $naps -lt " + std::to_string(seconds * 20) + " ] && kill -0 $pid 2> /dev/null; "
        "do sleep 0.05; naps=$((naps + 1)); done; kill -0 $pid 2> /dev/null && kill -KILL $pid ) > /dev/null 2>&1 & dog=$!; "
        "while [ ! -e '" + mark + "' ] && kill -0 $pid 2> /dev/null; do sleep 0.05; done; " + then + "; "
        "wait $pid; status=$?; wait $dog; exit $status; }";
    const std::string output = RunLeakChecked(folder, command, true, exitCode);
    for (const std::string& process : ProcessesWorkingIn(folder))
        ADD_FAILURE() << "still running after the run: " << process;
    return output;
}

// Adds a script of a mod to the probe game (MakeProbeGame): listed, and the owner of a screen of
// its name (the probe's title screen), so it runs once the probe makes and activates that screen
// (CreateInterface(name, 2), ActivateInterface).
void AddScreenScript(const CPTempDir& game, const std::string& name, const std::string& text)
{
    game.Write("Data/Scripts/" + name + ".lua", text);
    game.Write("Data/Scripts/list.dat", game.Read("Data/Scripts/list.dat") + name + " t_interface\n");
    std::string screen = game.Read("Data/Interface/title1024.int");
    screen.replace(screen.find("\nprobe\n"), 7, "\n" + name + "\n");
    game.Write("Data/Interface/" + name + "1024.int", screen);
}

// Whether each file was written by the run (they were removed before it).
void ExpectWritten(const CPTempDir& game, std::initializer_list<const char*> files, const std::string& label)
{
    for (const char* file : files)
        EXPECT_FALSE(game.Read(file).empty()) << label << ": " << file;
}

TEST(Program, RunsAFewFramesAndExitsCleanly)
{
    const std::string command = std::string("cd '") + KORSAVIA_GAME_DIR +
                                "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORSAVIA_FRAME_DELTA=0.05 KORSAVIA_MAX_FRAMES=30 "
                                "timeout -k 10 " + std::to_string(kShortRunHungAfterSeconds) +
                                " '" KORSAVIA_BINARY_DIR "/korsavia' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A probe that waits in vain for a screen ends the run: the game closes a few frames after the
// wait's bound, far short of the run's cap, and the test is told the screen it waited for with
// the end of the game's log (there the census the program logs at its end).
TEST(Program, AScreenWaitedForInVainEndsTheRunAtOnce)
{
    constexpr int kCap = 1000;
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "Await('nowhere', 10)\nwhile true do Frames(1) end\n"));
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        RunProbe(game.Path(), kCap, "KORSAVIA_LOG=game.log KORSAVIA_FRAME_STATS=frames.txt");
    }
    std::string messages;
    for (int i = 0; i < failures.size(); ++i)
        messages += std::string(failures.GetTestPartResult(i).message()) + "\n";
    ASSERT_EQ(failures.size(), 1) << messages;
    EXPECT_NE(messages.find("probe: await nowhere false"), std::string::npos) << messages;
    EXPECT_NE(messages.find("End dump memory managed objects"), std::string::npos) << messages;
    const std::string frames = game.Read("frames.txt");
    const size_t count = frames.find("all_frames = ");
    ASSERT_NE(count, std::string::npos) << frames;
    EXPECT_LT(std::atoi(frames.c_str() + count + 13), kCap / 2) << frames;
}

// A window that cannot be made (no video driver here) is said on standard error and in the log,
// and the program ends with a failure instead of 0.
TEST(Program, AWindowThatCannotBeMadeIsSaidAndEndsWithAFailure)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game));
    int exitCode = -1;
    const std::string output =
        RunProgram(game.Path(), 30, "SDL_VIDEODRIVER=no_such_driver KORSAVIA_LOG=game.log", true, exitCode);
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("korsavia: the window cannot be made ("), std::string::npos) << output;
    EXPECT_NE(game.Read("game.log").find("korsavia: the window cannot be made"), std::string::npos);
}

// Closing the window in the middle of a mission (the frame cap posts the close, as the window's
// close box does) lets the level go as leaving through the menu does: the census at the end
// lists nothing alive, not the level's models, bodies or enemies.
TEST(Program, ClosingTheWindowMidMissionLeavesNothingAlive)
{
    const char kProbe[] = R"LUA(
ToLevel()
local met = Frames(600, function() return GetAICount() > 0 end)
print(string.format("probe: mid mission enemies=%s clock=%.2f", tostring(met), clock))
io.stdout:flush()
while current == "level" do Frames(1) end
print("probe: left the level for " .. tostring(current))
io.stdout:flush()
while true do Frames(1) end
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    const std::string output = RunProbe(game.Path(), 300, "KORSAVIA_LOG=game.log");
    EXPECT_NE(output.find("probe: mid mission enemies=true"), std::string::npos) << output;
    EXPECT_EQ(output.find("probe: left the level"), std::string::npos) << output;
    const std::string log = game.Read("game.log");
    bool census = false;
    for (const std::string& entry : AliveAtExit(log, census))
        ADD_FAILURE() << "alive at the end: " << entry;
    EXPECT_TRUE(census);
}

// A common script memory cap too small for the game's scripts: each one that cannot start is
// named and fails alone, and the program shuts down as it always does (the settings written).
TEST(Program, ScriptsWithoutMemoryToStartFailAloneAndTheGameShutsDown)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "while true do Frames(1) end\n"));
    std::filesystem::remove(game.Path() + "/config.cfg");
    const std::string output = RunKorsavia(game.Path(), 20, "KORSAVIA_SCRIPTS_MEMORY_MB=1 KORSAVIA_LOG=game.log", true);
    const std::string log = game.Read("game.log");
    EXPECT_NE(log.find("cannot start: not enough memory"), std::string::npos) << output;
    EXPECT_EQ(log.find("Script Error!"), std::string::npos);
    EXPECT_FALSE(game.Read("config.cfg").empty());
}

// A step that holds on ends, named, whatever it spends its time on: instructions that take long
// without calling anything (comparisons of two long strings of zero bytes), or calls of the
// game's own functions that take long (a long name checked) end it by its time; calls that write
// a file (a screenshot) by their number. The game goes on and closes, the settings written. The
// long strings are made by doubling, a millisecond of the step here (string.rep takes 40 ms for
// two of 1 MB, 0.8 s for one of 32 MB), so that on any machine the step's second goes to the loop.
TEST(Program, AStepThatHoldsOnEndsByItsTimeAndTheGameCloses)
{
    const char kTime[] = "time budget spent (probe ran longer than 1000 ms in one step)";
    const struct { const char* name; const char* loop; const char* why; } cases[] = {
        {"comparisons", "local a = '\\0' for i = 1, 20 do a = a .. a end local b = a:sub(1, -2) .. '\\1' "
                        "while true do local less = a < b end", kTime},
        {"screenshots", "while true do SaveScreenshot('shot') end",
         "loading budget spent (probe made more than 32 loading calls in one step)"},
        {"names", "local s = 'a' for i = 1, 20 do s = s .. s end while true do IsValidGameDataName(s) end", kTime},
    };
    for (const auto& c : cases) {
        CPTempDir game;
        ASSERT_TRUE(MakeProbeGame(game, std::string("Frames(3)\n") + c.loop + "\n"));
        for (const char* file : {"config.cfg", "Actions.cfg"})
            std::filesystem::remove(game.Path() + "/" + file);
        int exitCode = -1;
        const std::string output =
            RunProgram(game.Path(), 20, "KORSAVIA_LOG=game.log", true, exitCode, kShortRunHungAfterSeconds);
        EXPECT_EQ(exitCode, 0) << c.name << output;
        EXPECT_NE(game.Read("game.log").find(c.why), std::string::npos) << c.name;
        ExpectWritten(game, {"config.cfg", "Actions.cfg"}, c.name);
    }
}

// SIGTERM or SIGINT while a step holds on (with an hour for the step) ends the step at its next
// instruction, named in the log, and the game shuts down as it always does, well before the
// close's watchdog: code 0, the settings written. The step holds on comparisons of long strings,
// or waits in a print to a standard output nobody reads (a pipe that is full); or six scripts of
// a mod hold their steps one after the other, which then share a second.
TEST(Program, ACloseSignalEndsAHeldStepAndTheGameShutsDown)
{
    const char kMark[] = "local mark = io.open('holding.txt', 'w') mark:close()\n";
    const char kHolder[] = "local a = string.rep('\\0', 2^22) "
                           "while true do local f = io.open('holding.txt') if f then f:close() break end Update() end "
                           "while true do local less = a < a end\n";
    const struct { const char* name; std::string probe; int holders; const char* redirect; } cases[] = {
        {"comparisons", std::string("Frames(3)\nlocal a = string.rep('\\0', 2^24)\n") + kMark +
                            "while true do local less = a < a end\n", 0, ""},
        {"output", std::string("Frames(3)\n") + kMark + "local s = string.rep('x', 4096) while true do print(s) end\n", 0,
         "3<> out.fifo >&3"},
        {"six scripts", std::string("Frames(3)\nfor i = 1, 6 do ActivateInterface(CreateInterface('hold' .. i, 2)) end\n"
                                    "Frames(3)\n") + kMark + "while true do Frames(1) end\n", 6, ""},
    };
    for (const auto& c : cases)
        for (const char* signal : {"TERM", "INT"}) {
            const std::string label = std::string(c.name) + ", SIG" + signal;
            CPTempDir game;
            ASSERT_TRUE(MakeProbeGame(game, c.probe));
            for (const char* file : {"config.cfg", "Actions.cfg"})
                std::filesystem::remove(game.Path() + "/" + file);
            for (int i = 1; i <= c.holders; ++i)
                AddScreenScript(game, "hold" + std::to_string(i), kHolder);
            ASSERT_EQ(mkfifo((game.Path() + "/out.fifo").c_str(), 0600), 0);
            int exitCode = -1;
            const std::string output =
                RunThen(game.Path(), "KORSAVIA_SCRIPT_STEP_MS=3600000 KORSAVIA_LOG=game.log", "holding.txt",
                        std::string("sleep 0.2; kill -") + signal + " $pid", exitCode, kShortRunHungAfterSeconds, c.redirect);
            EXPECT_EQ(exitCode, 0) << label << output;
            const std::string log = game.Read("game.log");
            const int ended = c.holders == 0 ? 1 : c.holders;
            for (int i = 1; i <= ended; ++i) {
                const std::string name = c.holders == 0 ? "probe" : "hold" + std::to_string(i);
                EXPECT_NE(log.find("step ended: the game is asked to close (" + name + ")"), std::string::npos)
                    << label << ": " << name << "\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
            }
            ExpectWritten(game, {"config.cfg", "Actions.cfg"}, label);
        }
}

// The window's close box while a step holds the frame ends the step and the game shuts down as it
// always does, well before the close's watchdog: code 0, the step named in the log, the settings
// written. The step makes loading calls without end (pairs of a level loaded and let go, 30
// calls a step), or waits in a print to a standard output nobody reads (a pipe that is full,
// where it makes no call and reads no time). The close box is clicked in a real X window (Xvfb,
// the window manager's message); the probe counts the loading calls it completes after the
// click, which it learns from a file the test writes once the X server has passed the message
// on: none, or the one a slow delivery lets through, where the step's loop would otherwise run on
// to its 32 calls.
TEST(Program, TheCloseBoxEndsAHeldStepAndTheGameShutsDown)
{
    const char kProbe[] = R"LUA(
Frames(3)
SetSoundVolume(0.25)
local clicked = false
local function Clicked()
    if not clicked then
        local file = io.open("clicked.txt")
        if file then file:close() clicked = true end
    end
    return clicked
end
local mark = io.open("holding.txt", "w") mark:close()
)LUA";
    const struct { const char* name; const char* hold; const char* redirect; } cases[] = {
        {"loading calls", R"LUA(
while true do
    for i = 1, 15 do
        local after = Clicked()
        InitLevel("level1") DeleteLevel()
        if after then print("probe: loading calls after the click") io.stdout:flush() end
    end
    Update()
end
)LUA", ""},
        {"print", "local s = string.rep('x', 4096) while true do print(s) end\n", "3<> out.fifo >&3"},
    };
    for (const auto& c : cases) {
        CPTempDir game;
        ASSERT_TRUE(MakeProbeGame(game, std::string(kProbe) + c.hold));
        std::filesystem::remove(game.Path() + "/Actions.cfg");
        ASSERT_EQ(mkfifo((game.Path() + "/out.fifo").c_str(), 0600), 0);
        const CPTestXServer server(game.Path());
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        std::atomic<bool> ended{false}, clicked{false};
        std::thread clicker([&] {
            while (!ended.load() && !std::filesystem::exists(game.Path() + "/holding.txt"))
                usleep(10'000);
            if (ended.load())
                return;
            clicked = ClickCloseBox(server.Display(), "Korsavia");
            game.Write("clicked.txt", "");
        });
        int exitCode = -1;
        const std::string output =
            RunThen(game.Path(), "SDL_VIDEODRIVER=x11 DISPLAY=" + server.Display() + " KORSAVIA_LOG=game.log", "holding.txt",
                    "true", exitCode, kShortRunHungAfterSeconds, c.redirect);
        ended = true;
        clicker.join();
        ASSERT_TRUE(clicked) << c.name << ": no window titled Korsavia on the display";
        EXPECT_EQ(exitCode, 0) << c.name << ": " << TextEnd(output, 4000);
        size_t after = 0;
        for (size_t at = output.find("probe: loading calls after the click"); at != std::string::npos;
             at = output.find("probe: loading calls after the click", at + 1))
            ++after;
        EXPECT_LE(after, 1u) << c.name << ": " << output;
        EXPECT_NE(game.Read("game.log").find("step ended: the game is asked to close (probe)"), std::string::npos) << c.name;
        EXPECT_NE(game.Read("config.cfg").find("\r\nsoundVolume = 0.25\r\n"), std::string::npos) << c.name;
        ExpectWritten(game, {"Actions.cfg"}, c.name);
    }
}

// A setting or a key binding changed during the run is on the disk within about a second, not
// only at a normal exit: a game killed (kill -9) after the change keeps it, in whole files.
TEST(Program, ASettingChangedInTheRunOutlivesAKill)
{
    const char kProbe[] = "Frames(3)\nSetSoundVolume(0.25) SetMouse(0.75) SetAction('Fire', 'F')\n"
                          "local mark = io.open('changed.txt', 'w') mark:close()\nwhile true do Frames(1) end\n";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    const std::string kill = "while ! grep -q 'soundVolume = 0.25' config.cfg || ! grep -q 'fire;Fire;F' Actions.cfg; do "
                             "kill -0 $pid 2> /dev/null || break; sleep 0.05; done; kill -KILL $pid";
    int exitCode = -1;
    const std::string output = RunThen(game.Path(), "KORSAVIA_LOG=game.log", "changed.txt", kill, exitCode);
    EXPECT_EQ(exitCode, 128 + SIGKILL) << "the game ended by itself\n" << TextEnd(output, 4000);
    const std::string settings = game.Read("config.cfg"), bindings = game.Read("Actions.cfg");
    for (const char* line : {"\r\nsoundVolume = 0.25\r\n", "\r\nmouse = 0.75\r\n", "\r\nscreenHeight = "})
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    EXPECT_EQ(std::count(settings.begin(), settings.end(), '\n'), 14) << settings;
    EXPECT_EQ(bindings.rfind("forward;Accelerate;W\r\n", 0), 0u) << bindings;
    EXPECT_NE(bindings.find("\r\nfire;Fire;F\r\n"), std::string::npos) << bindings;
    EXPECT_EQ(bindings.substr(bindings.size() - 2), "\r\n");
}

// The display's server ending while the game runs (a log-out, a crash of the X server) ends the
// game within seconds, saying why, where Xlib's own answer (exit, whose handlers wait on the dead
// connection for good) would spin at a full core.
TEST(Program, ALostDisplayEndsTheGameSayingWhy)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "Frames(3)\nlocal mark = io.open('drawing.txt', 'w') mark:close()\n"
                                    "while true do Frames(1) end\n"));
    const CPTestXServer server(game.Path());
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    int exitCode = -1;
    const std::string output = RunThen(game.Path(), "SDL_VIDEODRIVER=x11 DISPLAY=" + server.Display() + " KORSAVIA_LOG=game.log",
                                       "drawing.txt", server.KillCommand(), exitCode, kShortRunHungAfterSeconds);
    EXPECT_EQ(exitCode, 1) << output;
    const char kWhy[] = "the connection to the display is lost (its X server ended): the game ends";
    EXPECT_NE(output.find(kWhy), std::string::npos) << output;
    EXPECT_NE(game.Read("game.log").find(kWhy), std::string::npos);
}

// A step's time is the processor time of the thread that runs it: a process stopped for longer
// than a step may take (Ctrl-Z and fg, a debugger) in the middle of a step that spends 0.6 s,
// twice, costs the script nothing.
TEST(Program, AStoppedProcessCostsAStepNothing)
{
    const char kProbe[] = R"LUA(
Frames(3)
for i = 1, 4 do
    local mark = io.open("busy" .. i .. ".txt", "w") mark:close()
    local start = os.clock()
    while os.clock() - start < 0.6 do end
    Update()
end
print("probe: four busy steps") io.stdout:flush()
while true do Frames(1) end
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    int exitCode = -1;
    const std::string stop = "kill -STOP $pid; sleep 1.1; kill -CONT $pid";
    const std::string output =
        RunThen(game.Path(), "KORSAVIA_MAX_FRAMES=60 KORSAVIA_LOG=game.log", "busy2.txt",
                stop + "; while [ ! -e busy4.txt ] && kill -0 $pid 2> /dev/null; do sleep 0.05; done; " + stop, exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("probe: four busy steps"), std::string::npos) << output;
    EXPECT_EQ(game.Read("game.log").find("time budget spent"), std::string::npos);
}

// Started in a folder that is no game folder (another program's, with its own settings files,
// or a home folder), the program writes nothing there, not even the log it is asked for by a
// relative name, sweeps nothing, says on standard error what a game folder is and how to start
// the game, and ends with a failure.
TEST(Program, OutsideAGameFolderNothingIsWrittenAndTheStartSaysWhy)
{
    namespace fs = std::filesystem;
    CPTempDir other;
    other.Write("config.cfg", "theme=dark\n");
    other.Write("Actions.cfg", "open;Open;Ctrl+O\n");
    other.Write("Documents/notes.txt.korsavia-tmp-a1B2c3", "the user's");
    const auto Contents = [&other] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(other.Path()))
            files[entry.path().string()] = entry.is_regular_file() ? other.Read(fs::relative(entry.path(), other.Path())) : "/";
        return files;
    };
    const std::map<std::string, std::string> before = Contents();
    int exitCode = -1;
    const std::string output = RunProgram(other.Path(), 3, "KORSAVIA_LOG=game.log", true, exitCode);
    EXPECT_EQ(exitCode, 2) << output;
    EXPECT_EQ(Contents(), before);
    for (const char* said : {"korsavia: this folder is no game folder", "Data/Scripts/list.dat", "./play.sh",
                             "cd build/game && ../korsavia"})
        EXPECT_NE(output.find(said), std::string::npos) << said << "\n" << output;
}

// The start removes what a killed save left in its game folder, but not the file another copy of
// the game running in the same folder is writing (the test holds its lock, as that copy's save
// does).
TEST(Program, TheStartClearsOnlyTheStaleTemporariesOfItsGameFolder)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "while true do Frames(1) end\n"));
    const std::string stale = game.Write("Data/Saves/save1.sav.korsavia-tmp-a1B2c3", "cut short");
    std::string live;
    const int writing = CPDiskFile::CreateTemporary(game.Path() + "/Data/Saves/save2.sav", live);
    ASSERT_GE(writing, 0);
    RunKorsavia(game.Path(), 3, "", false);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    CPDiskFile::AbandonReplace(writing, live);
}

// A mod that kept a thousand files open made the game's saves, its screenshot, its key bindings
// and settings at exit fail with "Too many open files", left the coefficients unread and the
// briefing empty, so that no campaign could start. A script holds 64 files at most, and the
// scripts together a quarter of what the process may open, shared evenly when they are many: a
// mod that holds all it may, alone or with many scripts on a process allowed few files, is refused
// every further open (each way a file opens, naming the bound), and the game plays on: the
// briefing, a save, a screenshot, the key bindings, the level's start, and the settings at exit.
TEST(Program, TheGamesOwnFilesOpenWhateverTheScriptsHold)
{
    const char kHolder[] = "local held = {} "
                           "while true do local f = io.open('Data/Scripts/list.dat') if not f then break end "
                           "held[#held + 1] = f end "
                           "print('holder: ' .. #held) while true do Update() end\n";
    const char kProbe[] = R"LUA(
Frames(3)
for i = 1, HOLDERS do ActivateInterface(CreateInterface("hold" .. i, 2)) end
Frames(3)
local name = "Data/Scripts/list.dat"
local held = {}
while true do local f = io.open(name) if not f then break end held[#held + 1] = f end
local refused = 0
local function count(ok, why)
    if not ok and tostring(why):find("refused: this script holds " .. #held .. " files open", 1, true) then
        refused = refused + 1
    end
end
count(io.open(name)) count(io.open("Data/new.txt", "w")) count(loadfile(name)) count(pcall(io.lines, name))
count(pcall(io.input, name)) count(pcall(io.output, "Data/new.txt")) count(pcall(dofile, name))
print("probe: held " .. #held .. ", refused " .. refused .. " of 7")
ToBriefing()
print("probe: saved " .. tostring(SaveGame("save1.sav")) .. ", shot " .. tostring(SaveScreenshot("held")))
SaveActions()
Click("go")
Await("level")
Frames(5)
Leave()
)LUA";
    const struct { const char* label; int holders; const char* limit; int bound; } cases[] = {
        {"a mod at its bound", 0, "", 64},
        // 23 scripts share a quarter of 256 files: 2 each.
        {"eight scripts more, 256 files for the process", 8, "prlimit --nofile=256:256", 2},
    };
    for (const auto& c : cases) {
        CPTempDir game;
        std::string probe = kProbe;
        probe.replace(probe.find("HOLDERS"), 7, std::to_string(c.holders));
        ASSERT_TRUE(MakeProbeGame(game, probe));
        for (int i = 1; i <= c.holders; ++i)
            AddScreenScript(game, "hold" + std::to_string(i), kHolder);
        for (const char* file : {"config.cfg", "Actions.cfg"})
            std::filesystem::remove(game.Path() + "/" + file);
        const std::string output = RunProbe(game.Path(), 3000, std::string("KORSAVIA_LOG=game.log ") + c.limit, c.label);
        const std::string bound = std::to_string(c.bound);
        EXPECT_EQ(ProbeText(output, "held"), bound + ", refused 7 of 7") << c.label;
        size_t holders = 0;
        for (size_t at = output.find("holder: " + bound + "\n"); at != std::string::npos; at = output.find("holder: " + bound + "\n", at + 1))
            ++holders;
        EXPECT_EQ(holders, size_t(c.holders)) << c.label;
        EXPECT_EQ(ProbeText(output, "saved"), "true, shot true") << c.label;
        ExpectWritten(game, {"Data/Saves/save1.sav", "Screenshots/held.png", "config.cfg", "Actions.cfg"}, c.label);
        const std::string log = game.Read("game.log");
        for (const char* failure : {"cannot be read", "Too many open files", "cannot be created", "not saved", "Ошибка"})
            EXPECT_EQ(log.find(failure), std::string::npos) << c.label << ": " << failure;
        if (c.holders > 0) {
            EXPECT_NE(log.find("Files: the process may hold 256 files open, so the scripts may hold 64 of them together (not 1024)"),
                      std::string::npos) << c.label;
        }
    }
}

// Eight scripts of one mod, each inside its own files cap, filled a disk that had 167 MB free: the
// player's save and screenshot failed and the key bindings were not written. And a script replaced
// the game's log, whose every later line went into the file it had removed. All scripts' files
// share one total (KORSAVIA_SCRIPTS_FILES_MB): the mod's scripts stop at their even shares and
// the game's own files are written. No script opens the log or the frame figures' file to write,
// and the log keeps every line of the run.
TEST(Program, TheGamesOwnFilesAreWrittenWhateverTheScriptsWrite)
{
    const char kWriter[] = R"LUA(
local f = io.open("Data/" .. NAME .. ".bin", "wb")
local written, why = 0, nil
for i = 1, 64 do                                -- 64 MB at most, should the total fail
    local ok, message = pcall(f.write, f, string.rep("w", 2^20))
    if not ok then why = message break end
    written = written + 1
end
f:close()
print("writer: " .. written .. " MB, " .. (tostring(why):match("its even share of [^)]*%)") or tostring(why)))
while true do Update() end
)LUA";
    const char kProbe[] = R"LUA(
Frames(3)
for i = 1, 8 do ActivateInterface(CreateInterface("writer" .. i, 2)) end
Frames(3)
local function answer(f, why) if f then f:close() return "opened" end return why end
print("probe: log " .. answer(io.open("game.log", "a")))
print("probe: stats " .. answer(io.open("stats.txt", "w")))
ToBriefing()
print("probe: saved " .. tostring(SaveGame("save1.sav")) .. ", shot " .. tostring(SaveScreenshot("after")))
SaveActions()
ClockMark("after the writers")
KillAllTasks()
while true do Frames(1) end
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    for (int i = 1; i <= 8; ++i)
        AddScreenScript(game, "writer" + std::to_string(i), "NAME = 'writer" + std::to_string(i) + "'" + kWriter);
    for (const char* file : {"config.cfg", "Actions.cfg"})
        std::filesystem::remove(game.Path() + "/" + file);
    const std::string output =
        RunProbe(game.Path(), 3000, "KORSAVIA_LOG=game.log KORSAVIA_FRAME_STATS=stats.txt KORSAVIA_SCRIPTS_FILES_MB=64");
    int writers = 0, megabytes = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("writer: ", 0) != 0)
            continue;
        ++writers;
        megabytes += std::atoi(line.c_str() + 8);
        EXPECT_NE(line.find(" MB, its even share of the 64 MB of all "), std::string::npos) << line;
    }
    EXPECT_EQ(writers, 8) << TextEnd(output, 4000);
    EXPECT_LE(megabytes, 64);
    EXPECT_EQ(ProbeText(output, "saved"), "true, shot true");
    ExpectWritten(game, {"Data/Saves/save1.sav", "Screenshots/after.png", "config.cfg", "Actions.cfg"}, "beside the writers");
    EXPECT_EQ(ProbeText(output, "log"), "game.log: refused: the game writes it for the whole run (KORSAVIA_LOG names it)");
    EXPECT_EQ(ProbeText(output, "stats"),
              "stats.txt: refused: the game writes it for the whole run (KORSAVIA_FRAME_STATS names it)");
    const std::string log = game.Read("game.log");
    EXPECT_NE(log.find("clock: after the writers"), std::string::npos) << TextEnd(log, 2000);
    bool census = false;
    AliveAtExit(log, census);
    EXPECT_TRUE(census) << TextEnd(log, 2000);
    EXPECT_NE(game.Read("stats.txt").find("frames = "), std::string::npos);
}

// What a step's loads build is its script's memory: a screen script of a mod that loads the
// jeep's model again and again (each load its own model, buffers and textures) is refused at its
// memory cap ("not enough memory" where the load stands, the cap and its variable in the log),
// where such a mod once took gigabytes; it lets go of what it loaded, and the game's own scripts
// play on: the briefing, a save, mission 1's level, none of them out of memory.
TEST(Program, AModsLoadsEndAtItsMemoryCapAndTheGameGoesOn)
{
    const char kBuilder[] = R"LUA(
local held, why = {}, nil
while true do
    local ok, object = pcall(LoadRenderObject, "jeep.rdf", 0)
    if not ok then why = object break end
    held[#held + 1] = object
    if #held % 8 == 0 then Update() end
end
local count = #held
for i = 1, count do Release(held[i]) end
held = nil
collectgarbage()
print("builder: " .. count .. " jeeps, then " .. tostring(why))
SendCommandByName("probe", "built", "")
while true do Update() end
)LUA";
    const char kProbe[] = R"LUA(
local built = false
heard["built"] = function() built = true end
Frames(3)
ActivateInterface(CreateInterface("builder", 2))
print("probe: built " .. tostring(Frames(2000, function() return built end)))
ToBriefing()
print("probe: saved " .. tostring(SaveGame("save1.sav")))
Click("go")
Await("level")
Frames(5)
Leave()
)LUA";
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, kProbe));
    AddScreenScript(game, "builder", kBuilder);
    const std::string output = RunProbe(game.Path(), 5000, "KORSAVIA_LOG=game.log");
    EXPECT_EQ(ProbeText(output, "built"), "true");
    ASSERT_NE(output.find("builder: "), std::string::npos) << TextEnd(game.Read("game.log"), 4000);
    const size_t at = output.find("builder: ") + 9;
    const std::string built = output.substr(at, output.find('\n', at) - at);
    const int jeeps = std::atoi(built.c_str());
    EXPECT_GT(jeeps, 0) << built;
    EXPECT_LT(jeeps, 4096) << "the memory ended the loads, not the references: " << built;
    EXPECT_EQ(built.substr(built.find(", then ")), ", then not enough memory");
    EXPECT_EQ(ProbeText(output, "saved"), "true");
    EXPECT_NE(output.find("probe: await level true"), std::string::npos);
    const std::string log = game.Read("game.log");
    EXPECT_NE(log.find("Script: builder ran out of memory: "), std::string::npos) << "the refusal, where it came";
    EXPECT_NE(log.find(" refused by the script's 128 MB (KORSAVIA_SCRIPT_MEMORY_MB), "), std::string::npos)
        << "the cap and its variable";
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const bool ranOut = line.find("ran out of memory") != std::string::npos;
        EXPECT_TRUE(!ranOut || line.find("Script: builder ran out of memory: ") != std::string::npos) << "only the mod's: " << line;
    }
    for (const char* failure : {"Ошибка", "not saved"})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure;
}

// A line a script prints is out when print returns: a game killed right after it (SIGKILL, which
// no handler sees) has put it on standard output and, since KORSAVIA_LOG names a file, in that
// file among the game's lines. The game is killed while it still runs, as soon as the line came.
TEST(Program, APrintedLineOutlivesAKillOnTheConsoleAndInTheLogFile)
{
    CPTempDir game;
    ASSERT_TRUE(MakeProbeGame(game, "print('probe: marker') while true do Frames(1) end\n"));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        if (chdir(game.Path().c_str()) == 0) {
            for (const char* setting : {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", kProgramFrameDelta,
                                        "KORSAVIA_MAX_FRAMES=3000", "KORSAVIA_LOG=game.log"})
                putenv(const_cast<char*>(setting));
            execl(KORSAVIA_BINARY_DIR "/korsavia", "korsavia", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(ends[1]);
    std::string output;
    char bytes[512];
    ssize_t got = 0;
    while (output.find("probe: marker\n") == std::string::npos && (got = read(ends[0], bytes, sizeof(bytes))) > 0)
        output.append(bytes, size_t(got));
    const bool killed = kill(child, SIGKILL) == 0;
    int status = 0;
    waitpid(child, &status, 0);
    close(ends[0]);
    EXPECT_NE(output.find("probe: marker\n"), std::string::npos) << output;
    EXPECT_TRUE(killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the line came only at the exit";
    EXPECT_NE(game.Read("game.log").find("[0] Script: probe printed: probe: marker\n"), std::string::npos)
        << TextEnd(game.Read("game.log"), 4000);
}

} // namespace
