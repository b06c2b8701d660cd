// The close signals, each in a process of its own (a death test's child): the handlers are the
// process's, and the watchdog they start would end the test program.
#include "platform/PCloseSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

std::atomic<int> g_calls{0};

void CountCall() { g_calls.fetch_add(1); }

class PCloseSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// SIGTERM and SIGINT each ask the window's pump to close (once, for each signal) and call what
// ends the running script step, inside the handler.
TEST_F(PCloseSignalsTest, EachSignalAsksTheWindowToCloseAndEndsTheRunningStep)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                InstallCloseSignals(CountCall);
                const bool before = TakeCloseSignal();
                raise(signal);
                const bool taken = TakeCloseSignal();
                const bool again = TakeCloseSignal();
                std::exit(!before && taken && !again && g_calls.load() == 1 ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "")
            << signal;
    }
}

// A close always closes: a second signal ends the process at once, and one that is not followed
// by the game's end within the watchdog's time ends it then, each saying why.
TEST_F(PCloseSignalsTest, ASecondSignalOrTheWatchdogEndsAProcessThatDoesNotClose)
{
    EXPECT_EXIT(
        {
            InstallCloseSignals(CountCall);
            raise(SIGTERM);
            raise(SIGINT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "a second close signal came while the game was closing: it ends now");
    EXPECT_EXIT(
        {
            InstallCloseSignals(CountCall);
            raise(SIGTERM);
            for (int i = 0; i < 3 * kCloseWatchdogSeconds; ++i)
                sleep(1);                        // the game stuck in a call that never returns
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "the game did not close within 10 s of the close signal: it ends now");
}

} // namespace
