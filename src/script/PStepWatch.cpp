#include "script/PStepWatch.h"

extern "C" {
#include <lua.h>
}

namespace {

// How long the watch sleeps while no step runs; an earlier deadline wakes it.
constexpr std::chrono::seconds kIdle{1};

} // namespace

CPStepWatch::CPStepWatch(Hook hook) : m_hook(hook), m_thread(&CPStepWatch::Watch, this) {}

CPStepWatch::~CPStepWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CPStepWatch::Arm(lua_State* running, double seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = running;
    m_deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (m_deadline < m_wakeAt)
        m_wake.notify_one();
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
}

void CPStepWatch::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        const Clock::time_point now = Clock::now();
        if (m_running && now >= m_deadline) {
            lua_sethook(m_running, m_hook, LUA_MASKCOUNT, 1);
            m_deadline = now + kRepeat;          // answered by a new Arm, or made again
        }
        m_wakeAt = m_running ? m_deadline : now + kIdle;
        m_wake.wait_until(lock, m_wakeAt);
    }
}
