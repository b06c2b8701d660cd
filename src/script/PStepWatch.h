// PStepWatch.h - makes the running script step read its clock when its time may be spent, and
// ends it when the game is asked to close. The hook that counts a step's instructions reads the
// clock once every so many instructions; a single instruction (a comparison of two long strings)
// or a library call can work long between two readings. A timer on the processor clock of the
// step's own thread fires when the step's time could be spent at the earliest; its signal's
// handler sets the hook of the running Lua thread to fire at its next instruction, which reads
// the clock: the step ends within one instruction of its limit. This is how Lua's own interpreter
// stops a script on Ctrl-C: lua_sethook is the one call Lua allows asynchronously, from a signal
// handler of the thread that runs the state, never from another thread. That timer runs only
// while the thread works, and its handler is installed with SA_RESTART: it never cuts a wait
// short, so a print to a pipe read late waits for its reader.
//
// Only a close ends a wait. Interrupt (a close of the game: its window, SIGINT, SIGTERM) sends the
// step's thread the close's signal, whose handler has no SA_RESTART: a read or a write the step
// waits in ends, and the step ends at its next instruction. The signal comes again every few
// hundredths of a second until the step has ended, since one that comes just before a wait begins
// ends nothing, and a read that a pipe answered in part waits again for the rest. (A print or a
// write to the console needs no signal: it waits for room a twentieth of a second at a time and
// asks the step between waits, platform/PConsoleWrite.h.) The steps that come after a close (the
// rest of that frame, the scripts' farewell) share kCloseSeconds of real time: the same timer, on
// the real clock, sends each the close's signal once the share has run out, so a close waits a
// bounded time whatever the number of scripts and whatever they wait on.
//
// Both signals reach the step's thread only while it runs the script's own code: they are blocked
// outside steps and inside every call of the game's (one that came waits for the call's end,
// which reads the clock), so the game's own waits are never cut short.
//
// A thread the system gives no timer (timer_create fails: the user's pending signals at their
// limit) has none, said once in the log, and touches no other thread's: its steps are watched
// between instructions alone (the hook's count and the end of every call of the game's read the
// clock), and a close ends no read they wait in (a console write asks the step between its
// waits).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

struct lua_State;
struct lua_Debug;

class CPStepWatch {
public:
    using Hook = void (*)(lua_State*, lua_Debug*);

    // hook: what the signals set on the running thread, with a count of 1.
    explicit CPStepWatch(Hook hook);
    ~CPStepWatch();
    CPStepWatch(const CPStepWatch&) = delete;
    CPStepWatch& operator=(const CPStepWatch&) = delete;

    // A step begins in running, on the calling thread (running must stay alive until Stop or the
    // next Arm or Running): a reading of its clock is asked for once the thread has worked seconds.
    void Begin(lua_State* running, double seconds);
    // Within the step: the next reading once the thread has worked seconds more.
    void Arm(lua_State* running, double seconds);
    // The step goes on in another Lua thread (a coroutine resumed, or its resumer again).
    void Running(lua_State* running);
    // The step enters (true) or leaves (false) its outermost call of the game's: no signal of the
    // watch reaches the call.
    void InCall(bool inCall);
    // The step has ended.
    void Stop();
    // Whether the running step is to end for a close: Interrupt came while it ran, or the steps
    // since the close have spent kCloseSeconds.
    bool Interrupted() const;

    // The game is asked to close: the running step, if any, ends at its next instruction, and
    // the steps after it share kCloseSeconds. Async-signal-safe, callable on any thread.
    static void Interrupt();
    // A new game's scripts: no close asked for them yet.
    void ForgetClose();
    // Whether the game was asked to close (Interrupt came since the last ForgetClose).
    bool IsCloseAsked() const { return m_closeAsked.load(); }

    // The real time the steps after a close may run together.
    static constexpr std::chrono::seconds kCloseSeconds{1};

private:
    using Clock = std::chrono::steady_clock;

    static void OnSignal(int);
    static void BlockSignals(bool block);        // on the calling thread

    Hook                    m_hook;
    std::atomic<lua_State*> m_running{nullptr};  // null while no step runs
    std::atomic<timer_t>    m_closeTimer{};      // sends the close's signal to the step's thread,
    std::atomic<bool>       m_hasCloseTimer{false};   // which has one (the system may give none)
    std::atomic<uint64_t>   m_step{0};           // the running step's serial; 0 between steps
    std::atomic<uint64_t>   m_interrupted{0};    // the serial of the step Interrupt came for
    std::atomic<bool>       m_closeAsked{false};
    Clock::time_point       m_stepBegun;
    Clock::time_point       m_closeDeadline = Clock::time_point::max();   // of the running step
    Clock::duration         m_closeLeft = kCloseSeconds;   // of the steps after the close
    uint64_t                m_steps = 0;         // steps begun

    static std::atomic<CPStepWatch*> s_watch;    // the one Interrupt and the signals reach
};
