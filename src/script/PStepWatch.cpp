#include "script/PStepWatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

extern "C" {
#include <lua.h>
}

namespace {

// How long the watch sleeps while no step runs; an earlier deadline wakes it.
constexpr std::chrono::seconds kIdle{1};

} // namespace

std::atomic<CPStepWatch*> CPStepWatch::s_watch{nullptr};

CPStepWatch::CPStepWatch(Hook hook) : m_hook(hook)
{
    sem_init(&m_wake, 0, 0);
    struct sigaction action {};
    action.sa_handler = OnWakeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;                         // no SA_RESTART: a read or write the step waits in ends
    sigaction(kWakeSignal, &action, nullptr);
    m_thread = std::thread(&CPStepWatch::Watch, this);
    s_watch.store(this);
}

CPStepWatch::~CPStepWatch()
{
    s_watch.store(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    sem_post(&m_wake);
    m_thread.join();
    sem_destroy(&m_wake);
}

void CPStepWatch::OnWakeSignal(int)
{
    CPStepWatch* watch = s_watch.load();
    if (!watch || !watch->m_asked.exchange(false))
        return;
    // On the thread that runs the step, between two of its instructions or inside a library call:
    // the hook fires at the next instruction.
    if (lua_State* running = watch->m_running.load())
        lua_sethook(running, watch->m_hook, LUA_MASKCOUNT, 1);
}

void CPStepWatch::Begin(lua_State* running, double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stepThread = pthread_self();
        m_stepBegun = Clock::now();
        m_closeDeadline = m_closeAsked.load() ? m_stepBegun + m_closeLeft : Clock::time_point::max();
    }
    m_inCall.store(false);
    m_step.store(++m_steps);
    Arm(running, seconds);
}

void CPStepWatch::Arm(lua_State* running, double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.store(running);
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    m_askAgain = Clock::time_point::min();
    if (Deadline() < m_wakeAt)
        sem_post(&m_wake);
}

void CPStepWatch::Running(lua_State* running)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running.load())
        m_running.store(running);
}

void CPStepWatch::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.store(nullptr);
    m_asked.store(false);
    const bool closedDuring = m_interrupted.load() == m_step.exchange(0);   // it began before the close
    if (m_closeAsked.load() && !closedDuring)
        m_closeLeft = std::max(Clock::duration::zero(), m_closeLeft - (Clock::now() - m_stepBegun));
}

CPStepWatch::Clock::time_point CPStepWatch::Deadline() const
{
    return std::min(m_deadline, m_closeDeadline);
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
    if (CPStepWatch* watch = s_watch.load()) {
        watch->m_interrupted.store(watch->m_step.load());
        watch->m_closeAsked.store(true);
        sem_post(&watch->m_wake);
    }
}

void CPStepWatch::ForgetClose()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeAsked.store(false);
    m_closeLeft = kCloseSeconds;
}

void CPStepWatch::Ask()
{
    if (m_inCall.load())
        return;                                  // the call's end reads the clock
    m_asked.store(true);
    pthread_kill(m_stepThread, kWakeSignal);
}

void CPStepWatch::WaitUntil(Clock::time_point moment)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    const timespec until{time_t(since / 1'000'000'000), long(since % 1'000'000'000)};
    while (sem_clockwait(&m_wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
}

void CPStepWatch::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        const Clock::time_point now = Clock::now();
        const bool running = m_running.load() != nullptr;
        const Clock::time_point due = Interrupted() ? now : Deadline();
        if (running && now >= due && now >= m_askAgain) {
            Ask();
            m_askAgain = now + kRepeat;          // answered by a new Arm, or made again
        }
        m_wakeAt = running ? std::max(due, m_askAgain) : now + kIdle;
        const Clock::time_point wakeAt = m_wakeAt;
        lock.unlock();
        WaitUntil(wakeAt);
        lock.lock();
    }
}
