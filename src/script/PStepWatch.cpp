#include "script/PStepWatch.h"

#include "base/PLog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <unistd.h>

extern "C" {
#include <lua.h>
}

namespace {

// How often the close's signal comes again until the step has ended: one that came just before a
// wait began ended nothing, and a read that a pipe answered in part waits again for the rest.
constexpr double kCloseRepeatSeconds = 0.05;

// The work timer's signal: ignored by default, so one that comes where no watch is harms nothing.
constexpr int kWorkSignal = SIGURG;
// The close's signal: one nobody else sends, since its handler ends a wait.
int CloseSignal()
{
    return SIGRTMIN + 1;
}

sigset_t WatchSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, kWorkSignal);
    sigaddset(&signals, CloseSignal());
    return signals;
}

void Install(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// Makes a timer that sends signal to the calling thread as clock passes: 0, or the error when the
// system gives none (timer then names nothing of ours: timer_t{} is the process's first timer,
// which may be another thread's).
int MakeTimer(clockid_t clock, int signal, timer_t& timer)
{
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = gettid();             // glibc names no field for it
    return timer_create(clock, &event, &timer) == 0 ? 0 : errno;
}

// Fires seconds from now by its clock, and then every repeat seconds (0: once); 0 disarms it.
// Async-signal-safe.
void Set(timer_t timer, double seconds, double repeat = 0.0)
{
    const auto ToTimespec = [](double value) {
        timespec time {};
        if (value > 0.0) {
            const double whole = std::min(value, 1e9);
            time.tv_sec = time_t(whole);
            time.tv_nsec = std::max(1L, long((whole - double(time.tv_sec)) * 1e9));
        }
        return time;
    };
    const itimerspec spec{ToTimespec(repeat), ToTimespec(seconds)};
    timer_settime(timer, 0, &spec, nullptr);
}

// The timers of a thread that runs steps: made at its first step, deleted when it ends, so every
// thread's are its own (a timer names its thread for good). A thread the system gives no timer
// (the user's pending signals at their limit) has neither, said in the log once: its steps' time
// is then read only between instructions (at the hook's count and after the game's calls), and a
// close ends no read its step waits in (a console write asks the step between its waits).
class CPThreadTimers {
public:
    CPThreadTimers()
    {
        int error = MakeTimer(CLOCK_THREAD_CPUTIME_ID, kWorkSignal, m_work);
        if (error == 0 && (error = MakeTimer(CLOCK_MONOTONIC, CloseSignal(), m_close)) != 0)
            timer_delete(m_work);
        m_made = error == 0;
        if (!m_made)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Script,
                            "Script: the step watch gets no timer (%s): a step's time is read only between its "
                            "instructions, and a close ends no read a step waits in",
                            std::strerror(error));
    }
    ~CPThreadTimers()
    {
        if (!m_made)
            return;
        timer_delete(m_work);
        timer_delete(m_close);
    }
    CPThreadTimers(const CPThreadTimers&) = delete;
    CPThreadTimers& operator=(const CPThreadTimers&) = delete;

    bool Made() const { return m_made; }
    // The timer on the thread's processor clock, then the one on the real clock: seconds from
    // now, and every repeat seconds after (0: once); 0 disarms it. Nothing without timers.
    void SetWork(double seconds) const
    {
        if (m_made)
            Set(m_work, seconds);
    }
    void SetClose(double seconds, double repeat = 0.0) const
    {
        if (m_made)
            Set(m_close, seconds, repeat);
    }
    timer_t Close() const { return m_close; }    // when made

private:
    bool    m_made = false;
    timer_t m_work {};
    timer_t m_close {};
};

CPThreadTimers& ThreadTimers()
{
    thread_local CPThreadTimers timers;
    return timers;
}

} // namespace

std::atomic<CPStepWatch*> CPStepWatch::s_watch{nullptr};

CPStepWatch::CPStepWatch(Hook hook) : m_hook(hook)
{
    Install(kWorkSignal, OnSignal, SA_RESTART);   // the work timer's ends no wait
    Install(CloseSignal(), OnSignal, 0);         // a close's ends a read or write the step waits in
    s_watch.store(this);
}

CPStepWatch::~CPStepWatch()
{
    s_watch.store(nullptr);
}

void CPStepWatch::OnSignal(int)
{
    // On the thread that runs the step, between two of its instructions or inside a library call:
    // the hook fires at the next instruction.
    if (CPStepWatch* watch = s_watch.load())
        if (lua_State* running = watch->m_running.load())
            lua_sethook(running, watch->m_hook, LUA_MASKCOUNT, 1);
}

void CPStepWatch::BlockSignals(bool block)
{
    const sigset_t signals = WatchSignals();
    pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

void CPStepWatch::Begin(lua_State* running, double seconds)
{
    const CPThreadTimers& timers = ThreadTimers();
    // Interrupt reads the flag first: the timer it then reads is one that was made.
    m_hasCloseTimer.store(false);
    if (timers.Made()) {
        m_closeTimer.store(timers.Close());
        m_hasCloseTimer.store(true);
    }
    m_running.store(running);
    m_stepBegun = Clock::now();
    // The serial first, then the close: a close that comes meanwhile is seen by one of the two.
    m_step.store(++m_steps);
    const bool closing = m_closeAsked.load();
    m_closeDeadline = closing ? m_stepBegun + m_closeLeft : Clock::time_point::max();
    timers.SetWork(std::max(seconds, 1e-9));
    if (closing)
        timers.SetClose(std::max(std::chrono::duration<double>(m_closeLeft).count(), 1e-9), kCloseRepeatSeconds);
    BlockSignals(false);
}

void CPStepWatch::Arm(lua_State* running, double seconds)
{
    m_running.store(running);
    ThreadTimers().SetWork(std::max(seconds, 1e-9));
}

void CPStepWatch::Running(lua_State* running)
{
    if (m_running.load())
        m_running.store(running);
}

void CPStepWatch::InCall(bool inCall)
{
    BlockSignals(inCall);
}

void CPStepWatch::Stop()
{
    BlockSignals(true);                          // one still on its way waits for the next step
    const CPThreadTimers& timers = ThreadTimers();
    timers.SetWork(0.0);
    timers.SetClose(0.0);
    m_running.store(nullptr);
    const bool closedDuring = m_interrupted.load() == m_step.exchange(0);   // it began before the close
    if (m_closeAsked.load() && !closedDuring)
        m_closeLeft = std::max(Clock::duration::zero(), m_closeLeft - (Clock::now() - m_stepBegun));
}

bool CPStepWatch::Interrupted() const
{
    const uint64_t step = m_step.load();
    if (step == 0)
        return false;
    return m_interrupted.load() == step || (m_closeAsked.load() && Clock::now() >= m_closeDeadline);
}

void CPStepWatch::Interrupt()
{
    CPStepWatch* watch = s_watch.load();
    if (!watch)
        return;
    watch->m_closeAsked.store(true);             // first: a step beginning now sees it, or is seen
    const uint64_t step = watch->m_step.load();
    if (step == 0)
        return;
    watch->m_interrupted.store(step);
    if (watch->m_hasCloseTimer.load())
        Set(watch->m_closeTimer.load(), 1e-9, kCloseRepeatSeconds);   // now, and again until the step ends
}

void CPStepWatch::ForgetClose()
{
    m_closeAsked.store(false);
    m_closeLeft = kCloseSeconds;
}
