// What `./build.sh play` builds: the program and its game folder, and no test, fuzz or benchmark
// program. The script runs as it stands from a scratch copy (its package check stubbed), with a
// stand-in for cmake on the PATH: the configure does nothing, and the build lists the commands
// it would run in this test's own build folder (ninja's "commands" tool) instead of running
// them. Nothing is built or configured.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// Runs command with a shell; answers what it wrote on standard output, and its exit status.
std::string Output(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[1 << 14];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, got);
    status = pclose(pipe);
    return output;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

TEST(PlayBuild, BuildsTheProgramAndItsGameFolderAndNoTestFuzzOrBenchmark)
{
    namespace fs = std::filesystem;
    CPTempDir scratch;
    fs::copy_file(KORSAVIA_SOURCE_DIR "/build.sh", scratch.Path() + "/build.sh");
    scratch.Write("setup.sh", "#!/bin/sh\nexit 0\n");
    scratch.Write("bin/cmake", "#!/bin/sh\n"
                               "PATH=\"${PATH#*:}\"\n"               // the real cmake from here on
                               "[ \"$1\" = --build ] || exit 0\n"
                               "shift 2\n"
                               "exec cmake --build " + Quoted(KORSAVIA_BINARY_DIR) + " \"$@\" -- -t commands\n");
    for (const char* script : {"setup.sh", "bin/cmake"})
        fs::permissions(scratch.Path() + "/" + script, fs::perms::owner_exec, fs::perm_options::add);
    int status = 0;
    const std::string commands =
        Output("PATH=" + Quoted(scratch.Path() + "/bin") + ":\"$PATH\" " + Quoted(scratch.Path() + "/build.sh") + " play", status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << commands;
    EXPECT_NE(commands.find(" -o korsavia "), std::string::npos) << "the program is linked";
    EXPECT_NE(commands.find("/cmake/StageGame.cmake"), std::string::npos) << "the game folder is filled";
    for (const char* folder : {"tests/", "fuzz/", "bench/"}) {
        const size_t at = commands.find(std::string(" -o ") + folder);
        EXPECT_TRUE(at == std::string::npos) << "the play build writes" << commands.substr(at, commands.find(' ', at + 4) - at);
    }
}

} // namespace
