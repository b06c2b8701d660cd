// PStepWatch.h - a thread that watches the time of the running script step. The hook that
// counts a step's instructions reads the clock once every so many instructions; a single
// instruction can take long without calling anything (comparing two long strings), so a loop of
// them could hold a step far past its time between two readings. When the step's time may have
// run out, the watch sets the hook of the running Lua thread to fire at its next instruction,
// which reads the clock: the step ends within one instruction of its limit.
//
// Setting a hook from another thread is what Lua allows asynchronously (the interpreter's own
// stand-alone program does it from a signal handler): the hook fields are plain words the
// interpreter reads at every instruction. A request lost to a concurrent count is repeated.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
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

    // running (which must stay alive until Stop or the next Arm or Running) asks for a reading
    // of its clock after seconds.
    void Arm(lua_State* running, double seconds);
    // The step goes on in another Lua thread (a coroutine resumed, or its resumer again).
    void Running(lua_State* running);
    // The step has ended.
    void Stop();

    // How long a request not yet answered waits before it is made again.
    static constexpr std::chrono::milliseconds kRepeat{50};

private:
    using Clock = std::chrono::steady_clock;

    void Watch();

    Hook                    m_hook;
    std::mutex              m_mutex;
    std::condition_variable m_wake;
    lua_State*              m_running = nullptr;   // null while no step runs
    Clock::time_point       m_deadline;
    Clock::time_point       m_wakeAt = Clock::time_point::max();
    bool                    m_quit = false;
    std::thread             m_thread;              // last: starts once the rest is set
};
