// PStepWatch.h - a thread that watches the time of the running script step. The hook that
// counts a step's instructions reads the clock once every so many instructions; a single
// instruction or a call of the game's can take long, so a loop of them could hold a step far
// past its time between two readings. When the step's time may have run out, the watch sets the
// hook of the running Lua thread to fire at its next instruction, which reads the clock: the
// step ends within one instruction of its limit. A step's time is processor time, never more
// than the real time that passed, so the watch asks at the real moment the time could be spent
// at the earliest, and the reading arms it again for what is left.
//
// Interrupt, from a signal handler, asks the same of the step running at that moment, for good.
//
// Setting a hook from another thread is what Lua allows asynchronously (the interpreter's own
// stand-alone program does it from a signal handler): the hook fields are plain words the
// interpreter reads at every instruction. A request lost to a concurrent count is repeated.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <semaphore.h>
#include <thread>

struct lua_State;
struct lua_Debug;

class CPStepWatch {
public:
    using Hook = void (*)(lua_State*, lua_Debug*);

    // hook: what the watch sets on the running thread, with a count of 1.
    explicit CPStepWatch(Hook hook);
    ~CPStepWatch();
    CPStepWatch(const CPStepWatch&) = delete;
    CPStepWatch& operator=(const CPStepWatch&) = delete;

    // A step begins in running (which must stay alive until Stop or the next Arm or Running):
    // a reading of its clock is asked for after seconds.
    void Begin(lua_State* running, double seconds);
    // Within the step: the next reading after seconds.
    void Arm(lua_State* running, double seconds);
    // The step goes on in another Lua thread (a coroutine resumed, or its resumer again).
    void Running(lua_State* running);
    // The step has ended.
    void Stop();
    // Whether Interrupt came while the running step ran.
    bool Interrupted() const;

    // The running step, if any, is to end: its next instruction is asked to read the clock,
    // and Interrupted answers true until it ends. Async-signal-safe.
    static void Interrupt();

    // How long a request not yet answered waits before it is made again.
    static constexpr std::chrono::milliseconds kRepeat{50};

private:
    using Clock = std::chrono::steady_clock;     // CLOCK_MONOTONIC, as sem_clockwait is told

    void Watch();
    void WaitUntil(Clock::time_point moment);   // or until woken

    Hook                    m_hook;
    std::mutex              m_mutex;             // guards m_running, m_deadline, m_wakeAt, m_quit
    sem_t                   m_wake;              // posted to wake the watch (a signal handler may)
    lua_State*              m_running = nullptr; // null while no step runs
    Clock::time_point       m_deadline;
    Clock::time_point       m_wakeAt = Clock::time_point::max();
    bool                    m_quit = false;
    std::atomic<uint64_t>   m_step{0};           // the running step's serial; 0 between steps
    std::atomic<uint64_t>   m_interrupted{0};    // the serial of the step Interrupt came for
    uint64_t                m_steps = 0;         // steps begun
    std::thread             m_thread;            // last: starts once the rest is set

    static std::atomic<CPStepWatch*> s_watch;    // the one Interrupt reaches
};
