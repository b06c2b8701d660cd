// The child-run rule for LeakSanitizer's tracer, on a small stand-in program that plays each run
// as it is told: a clean end, the tracer's crash (its two messages and the status it dies
// with), a leak report, or a failure of its own. Like the game it changes its folder (a file
// renamed, as a save or settings write does), and it refuses to start from a changed folder.
#include "ChildRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// $1: the file that counts the runs (outside the folder); $2, $3, ...: what the first, second,
// ... run does: "clean", "tracer<status>", "leak" or "fail<status>".
const char kStandIn[] = R"SH(#!/bin/sh
count=$(( $(cat "$1" 2>/dev/null || echo 0) + 1 ))
echo "$count" > "$1"
if [ ! -e settings ] || [ ! -L linked ]; then echo "run $count: the folder is not as it was" >&2; exit 9; fi
mv settings written
shift "$count"
echo "run $count: $1"
case "$1" in
    clean) exit 0 ;;
    tracer*) echo "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0" >&2
             echo "==7==LeakSanitizer has encountered a fatal error." >&2
             exit "${1#tracer}" ;;
    leak) echo "==7==ERROR: LeakSanitizer: detected memory leaks" >&2; exit 1 ;;
    fail*) exit "${1#fail}" ;;
esac
)SH";

TEST(ChildRun, ATracerCrashIsRunOnceMoreFromTheSameFolderAndOnlyACheckedRunPasses)
{
    namespace fs = std::filesystem;
    const struct {
        const char* runs;                        // what each run does
        int         exitCode;                    // what the caller is told
        int         runCount;
        const char* lastRun;                     // the output that stands
    } cases[] = {
        {"tracer1 clean", 0, 2, "run 2: clean"},             // the leak check made the second time
        {"tracer1 tracer1", 1, 2, "run 2: tracer1"},         // never checked: no pass
        {"tracer1 leak", 1, 2, "run 2: leak"},               // the second run finds the leak
        {"tracer1 fail3", 3, 2, "run 2: fail3"},             // the program's own status kept
        {"leak", 1, 1, "run 1: leak"},                       // a report is no tracer crash
        {"fail3", 3, 1, "run 1: fail3"},
    };
    CPTempDir scratch;
    const std::string standIn = scratch.Write("stand-in.sh", kStandIn);
    fs::permissions(standIn, fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directory(scratch.Path() + "/target");
    for (const auto& c : cases) {
        for (const bool keepErrors : {false, true}) {
            const std::string label = std::string(c.runs) + (keepErrors ? " (errors kept)" : "");
            fs::remove_all(scratch.Path() + "/game");
            scratch.Write("game/settings", "as it was");
            fs::create_directory_symlink(scratch.Path() + "/target", scratch.Path() + "/game/linked");
            const std::string counter = scratch.Path() + "/runs";
            fs::remove(counter);
            int exitCode = -1;
            const std::string output = RunLeakChecked(scratch.Path() + "/game", "'" + standIn + "' '" + counter +
                                                      "' " + c.runs, keepErrors, exitCode);
            EXPECT_EQ(exitCode, c.exitCode) << label << "\n" << output;
            EXPECT_EQ(scratch.Read("runs"), std::to_string(c.runCount) + "\n") << label;
            EXPECT_NE(output.find(c.lastRun), std::string::npos) << label << "\n" << output;
            if (c.runCount > 1) {
                EXPECT_EQ(output.find("run 1:"), std::string::npos) << label << ": the first run's output stood\n" << output;
            }
        }
    }
}

}   // namespace
