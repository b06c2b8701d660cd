#include "script/PStepWatch.h"

#include <cerrno>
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

void CPStepWatch::Begin(lua_State* running, double seconds)
{
    m_step.store(++m_steps);
    Arm(running, seconds);
}

void CPStepWatch::Arm(lua_State* running, double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = running;
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (m_deadline < m_wakeAt)
        sem_post(&m_wake);
}

void CPStepWatch::Running(lua_State* running)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        m_running = running;
}

void CPStepWatch::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = nullptr;
    m_step.store(0);
}

bool CPStepWatch::Interrupted() const
{
    const uint64_t step = m_step.load();
    return step != 0 && m_interrupted.load() == step;
}

void CPStepWatch::Interrupt()
{
    if (CPStepWatch* watch = s_watch.load()) {
        watch->m_interrupted.store(watch->m_step.load());
        sem_post(&watch->m_wake);
    }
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
        if (m_running && (now >= m_deadline || Interrupted())) {
            lua_sethook(m_running, m_hook, LUA_MASKCOUNT, 1);
            m_deadline = now + kRepeat;          // answered by a new Arm, or made again
        }
        m_wakeAt = m_running ? m_deadline : now + kIdle;
        const Clock::time_point wakeAt = m_wakeAt;
        lock.unlock();
        WaitUntil(wakeAt);
        lock.lock();
    }
}
