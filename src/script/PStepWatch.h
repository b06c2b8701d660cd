// PStepWatch.h - a thread that watches the time of the running script step. The hook that
// counts a step's instructions reads the clock once every so many instructions; a single
// instruction (a comparison of two long strings) or a library call that waits (a write to a pipe
// nobody reads) can take long, so a loop of them could hold a step far past its time between two
// readings. When the step's time may have run out, the watch sends the step's thread a signal
// (kWakeSignal) whose handler sets the hook of the running Lua thread to fire at its next
// instruction, which reads the clock: the step ends within one instruction of its limit. This is
// how Lua's own interpreter stops a script on Ctrl-C: lua_sethook is the one call Lua allows
// asynchronously, from a signal handler of the thread that runs the state, never from another
// thread. The handler is installed without SA_RESTART, so it also ends a read or a write the
// script waits in. While the step is in a call of the game's the watch sends nothing (the call's
// end reads the clock), so the game's own waits are never cut short.
//
// A step's time is processor time, never more than the real time that passed, so the watch asks
// at the real moment the time could be spent at the earliest, and the reading arms it again for
// what is left.
//
// Interrupt (a close of the game: its window, SIGINT, SIGTERM) ends the step running at that
// moment at its next instruction. The steps that come after a close (the rest of that frame, the
// scripts' farewell) share kCloseSeconds of real time: past it each ends at its next
// instruction, so a close waits a bounded time whatever the number of scripts.
#pragma once
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <thread>

struct lua_State;
struct lua_Debug;

class CPStepWatch {
public:
    using Hook = void (*)(lua_State*, lua_Debug*);

    // hook: what the signal sets on the running thread, with a count of 1.
    explicit CPStepWatch(Hook hook);
    ~CPStepWatch();
    CPStepWatch(const CPStepWatch&) = delete;
    CPStepWatch& operator=(const CPStepWatch&) = delete;

    // A step begins in running, on the calling thread (running must stay alive until Stop or the
    // next Arm or Running): a reading of its clock is asked for after seconds.
    void Begin(lua_State* running, double seconds);
    // Within the step: the next reading after seconds.
    void Arm(lua_State* running, double seconds);
    // The step goes on in another Lua thread (a coroutine resumed, or its resumer again).
    void Running(lua_State* running);
    // The step enters (true) or leaves (false) a call of the game's.
    void InCall(bool inCall) { m_inCall.store(inCall); }
    // The step has ended.
    void Stop();
    // Whether the running step is to end for a close: Interrupt came while it ran, or the steps
    // since the close have spent kCloseSeconds.
    bool Interrupted() const;

    // The game is asked to close: the running step, if any, ends at its next instruction, and
    // the steps after it share kCloseSeconds. Async-signal-safe.
    static void Interrupt();
    // A new game's scripts: no close asked for them yet.
    void ForgetClose();

    // How long a request not yet answered waits before it is made again.
    static constexpr std::chrono::milliseconds kRepeat{50};
    // The real time the steps after a close may run together.
    static constexpr std::chrono::seconds kCloseSeconds{1};
    // Ignored by default, so one that comes where no watch is harms nothing.
    static constexpr int kWakeSignal = SIGURG;

private:
    using Clock = std::chrono::steady_clock;     // CLOCK_MONOTONIC, as sem_clockwait is told

    static void OnWakeSignal(int);
    void Watch();
    void Ask();                                 // the running thread is to read its clock
    void WaitUntil(Clock::time_point moment);   // or until woken
    Clock::time_point Deadline() const;         // the step's, or the close's if sooner

    Hook                    m_hook;
    std::mutex              m_mutex;             // guards the time points, m_stepThread, m_closeLeft, m_quit
    sem_t                   m_wake;              // posted to wake the watch (a signal handler may)
    std::atomic<lua_State*> m_running{nullptr};  // null while no step runs
    std::atomic<bool>       m_asked{false};      // a reading is asked for: the signal sets the hook
    std::atomic<bool>       m_inCall{false};
    pthread_t               m_stepThread{};      // the thread that runs the steps
    Clock::time_point       m_deadline;
    Clock::time_point       m_closeDeadline = Clock::time_point::max();   // of the running step
    Clock::time_point       m_stepBegun;
    Clock::time_point       m_wakeAt = Clock::time_point::max();
    Clock::time_point       m_askAgain = Clock::time_point::min();   // a request not answered by then
    bool                    m_quit = false;
    std::atomic<uint64_t>   m_step{0};           // the running step's serial; 0 between steps
    std::atomic<uint64_t>   m_interrupted{0};    // the serial of the step Interrupt came for
    std::atomic<bool>       m_closeAsked{false};
    Clock::duration         m_closeLeft = kCloseSeconds;   // of the steps after the close
    uint64_t                m_steps = 0;         // steps begun
    std::thread             m_thread;            // last: starts once the rest is set

    static std::atomic<CPStepWatch*> s_watch;    // the one Interrupt and the signal reach
};
