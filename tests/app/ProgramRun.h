// Runs the real program headless in a game folder (ProbeGame.h) and expects it to end with
// code 0; answers what it printed.
#pragma once

#include "ProbeGame.h"

#include <gtest/gtest.h>

// environment: further "NAME=value " settings; keepErrors: stderr joins the output (else dropped).
inline std::string RunKorsavia(const std::string& folder, int maxFrames, const std::string& environment,
                               bool keepErrors)
{
    int exitCode = -1;
    const std::string output = RunProgram(folder, maxFrames, environment, keepErrors, exitCode);
    EXPECT_EQ(exitCode, 0);
    return output;
}
