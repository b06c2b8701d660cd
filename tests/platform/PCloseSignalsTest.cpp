// The close signals, each in a process of its own (a death test's child): the handlers are the
// process's, and the watchdog they start would end the test program.
#include "platform/PCloseSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> g_calls{0};

void CountCall() { g_calls.fetch_add(1); }

// Whether the call came, within a few seconds.
bool CallCame()
{
    for (int i = 0; i < 500 && g_calls.load() == 0; ++i)
        usleep(10'000);
    return g_calls.load() == 1;
}

// The thread that waits, and the signal whose handler (without SA_RESTART) ends its wait, as the
// script step's watch does.
std::atomic<pid_t> g_waiter{0};
constexpr int kEndWait = SIGUSR1;

std::atomic<bool> g_waitEnded{false};

// Signals the waiter until its wait has ended, as the step watch does after a close: one signal
// that comes while the waiter is still in the close signal's handler ends nothing, since the
// read then resumes.
void EndTheWait()
{
    while (!g_waitEnded.load()) {
        syscall(SYS_tgkill, getpid(), g_waiter.load(), kEndWait);
        usleep(10'000);
    }
}

// Whether the thread tid waits in a read now: a signal that came before the read began would end
// no wait, and on a loaded machine the waiter may take longer than any fixed nap to get there.
bool WaitsInRead(pid_t tid)
{
    std::ifstream call("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return call >> number && number == SYS_read;
}

class PCloseSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// SIGTERM and SIGINT each ask the window's pump to close (once, for each signal) and call what
// ends the running script step.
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
                std::exit(!before && taken && !again && CallCame() ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "")
            << signal;
    }
}

// The signal may come to the very thread that waits (a script's read of a pipe), whose wait
// the handler, with SA_RESTART, resumes: what ends the step is called from another thread, so
// its own signal ends the wait. Here the main thread reads a pipe nobody writes.
TEST_F(PCloseSignalsTest, TheCallEndsAWaitOfTheThreadTheSignalCameTo)
{
    EXPECT_EXIT(
        {
            alarm(10);                           // a wait never ended fails the test, not hangs it
            struct sigaction action {};
            action.sa_handler = [](int) {};
            sigaction(kEndWait, &action, nullptr);
            g_waiter.store(gettid());
            InstallCloseSignals(EndTheWait);
            int ends[2];
            if (pipe(ends) != 0)
                std::exit(3);
            std::thread sender([] {
                while (!WaitsInRead(g_waiter.load()))
                    usleep(1000);
                syscall(SYS_tgkill, getpid(), g_waiter.load(), SIGTERM);
            });
            char byte = 0;
            const bool ended = read(ends[0], &byte, 1) < 0 && errno == EINTR;
            g_waitEnded.store(true);
            sender.join();
            std::exit(ended ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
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

// The window's close box seen while a step held the frame (the step already ended by whoever saw
// it) counts as the first close signal: what ends the step is not called again, and a signal
// after it is the second, which ends the process at once. Before the handlers are installed (a
// test's game in its own process) it changes nothing.
TEST_F(PCloseSignalsTest, AWindowCloseSeenInAStepCountsAsTheFirstSignal)
{
    StartCloseWatchdog();                        // nothing installed in this process: nothing
    EXPECT_FALSE(TakeCloseSignal());
    EXPECT_EXIT(
        {
            InstallCloseSignals(CountCall);
            StartCloseWatchdog();
            usleep(200'000);                     // time for the watchdog to take it
            if (g_calls.load() != 0 || TakeCloseSignal())
                std::exit(2);
            raise(SIGTERM);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "a second close signal came while the game was closing: it ends now");
}

// A game whose output went into a pipe that its reader closed (`./korsavia | head`) goes on: the
// write fails with EPIPE instead of the signal ending the process.
TEST_F(PCloseSignalsTest, AWriteToAPipeNobodyReadsAnyMoreFailsAndEndsNoProcess)
{
    EXPECT_EXIT(
        {
            InstallCloseSignals(CountCall);
            int ends[2];
            if (pipe(ends) != 0)
                std::exit(2);
            close(ends[0]);
            const bool failed = write(ends[1], "line\n", 5) < 0 && errno == EPIPE;
            std::exit(failed ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
