// Runs the real program headless in a game folder: off-screen, null audio, a frame cap as the
// safety net, a time-out; answers what it printed and expects it to end with code 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

// environment: further "NAME=value " settings; keepErrors: stderr joins the output (else dropped).
inline std::string RunKorsavia(const std::string& folder, int maxFrames, const std::string& environment,
                               bool keepErrors)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORSAVIA_MAX_FRAMES=" +
                                std::to_string(maxFrames) + " " + environment + " timeout 300 '" KORSAVIA_BINARY_DIR
                                "/korsavia' " + (keepErrors ? "2>&1" : "2>/dev/null");
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return output;
}
