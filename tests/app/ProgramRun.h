// Runs the real program headless in a game folder (ProbeGame.h) and expects it to end with
// code 0; answers what it printed. KORSAVIA_SHOW_RUN set prints what a run printed.
#pragma once

#include "ProbeGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// environment: further "NAME=value " settings; keepErrors: stderr joins the output (else dropped).
inline std::string RunKorsavia(const std::string& folder, int maxFrames, const std::string& environment,
                               bool keepErrors)
{
    int exitCode = -1;
    const std::string output = RunProgram(folder, maxFrames, environment, keepErrors, exitCode);
    // A failed run shows the end of what it printed (sanitizer reports and the log's last lines).
    EXPECT_EQ(exitCode, 0) << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    return output;
}

// Prints a run's output when KORSAVIA_SHOW_RUN is set.
inline void ShowRun(const std::string& output)
{
    if (std::getenv("KORSAVIA_SHOW_RUN"))
        std::fputs(output.c_str(), stdout);
}

// Runs the probe game in folder as RunKorsavia does (stderr kept) and fails the test for every
// screen the probe waited for in vain, each line after label.
inline std::string RunProbe(const std::string& folder, int maxFrames, const std::string& environment,
                            const std::string& label = std::string())
{
    const std::string output = RunKorsavia(folder, maxFrames, environment, true);
    ShowRun(output);
    for (const std::string& line : FailedAwaits(output))
        ADD_FAILURE() << label << line;
    return output;
}
