// Runs the real program headless in a game folder (ProbeGame.h) and expects it to end with
// code 0; answers what it printed. KORSAVIA_SHOW_RUN set prints what a run printed.
#pragma once

#include "ProbeGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// environment: further "NAME=value " settings; keepErrors: stderr joins the output (else dropped).
inline std::string RunKorsavia(const std::string& folder, int maxFrames, const std::string& environment,
                               bool keepErrors)
{
    int exitCode = -1;
    const std::string output = RunProgram(folder, maxFrames, environment, keepErrors, exitCode);
    // A failed run shows the end of what it printed (sanitizer reports and the log's last lines).
    EXPECT_EQ(exitCode, 0) << TextEnd(output, 6000);
    return output;
}

// Prints a run's output when KORSAVIA_SHOW_RUN is set.
inline void ShowRun(const std::string& output)
{
    if (std::getenv("KORSAVIA_SHOW_RUN"))
        std::fputs(output.c_str(), stdout);
}

// The end of the log a run in folder wrote where environment's KORSAVIA_LOG=<file> put it (a path
// in folder or from the root); "" when it names none, or standard error, which the output holds.
inline std::string GameLogEnd(const std::string& folder, const std::string& environment)
{
    const std::string setting = "KORSAVIA_LOG=";
    const size_t at = environment.rfind(setting);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + setting.size();
    const std::string file = environment.substr(start, environment.find(' ', start) - start);
    if (file.empty() || file == "-")
        return std::string();
    std::ifstream in(file[0] == '/' ? file : folder + "/" + file, std::ios::binary);
    return TextEnd(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), 8000);
}

// Runs the probe game in folder as RunKorsavia does (stderr kept) and fails the test for every
// screen the probe waited for in vain (the first ends the run), each line after label and with
// the end of the game's log.
inline std::string RunProbe(const std::string& folder, int maxFrames, const std::string& environment,
                            const std::string& label = std::string())
{
    const std::string output = RunKorsavia(folder, maxFrames, environment, true);
    ShowRun(output);
    for (const std::string& line : FailedAwaits(output))
        ADD_FAILURE() << label << line << "\nthe game log's end:\n" << GameLogEnd(folder, environment);
    return output;
}
