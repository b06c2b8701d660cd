/*
 * Keeps the frame globals that subsystems read. Start takes a base reading. Each Execute measures
 * the time since the previous reading, replaces it with s_fixedDelta when one is set, scales it by
 * g_timeScale and publishes it. OnResume takes a new base reading so time spent paused is skipped.
 */
#include "core/PGlobalTimer.h"

#include "platform/IPPlatform.h"

uint32_t g_frameCounter = 0;
float    g_frameDelta = 0.0f;
double   g_totalTime = 0.0;
float    g_timeScale = 1.0f;

double CPGlobalTimer::s_fixedDelta = 0.0;

bool CPGlobalTimer::SetFixedDelta(double seconds)
{
    // Zero passes and switches back to measuring; 0.0005 or 2.0 are refused, and NaN fails both
    // comparisons.
    if (seconds != 0.0 && !(seconds >= kShortestFixedDelta && seconds <= kLongestFixedDelta))   // NaN fails
        return false;
    s_fixedDelta = seconds;
    return true;
}

int64_t CPGlobalTimer::TakeReading()
{
    IPClock& clock = GetPlatform().GetClock();
    int64_t reading = 0;
    if (m_highResolution)
        clock.QueryPerformanceCounter(&reading);
    else
        reading = clock.TimeGetTime();
    return reading;
}

bool CPGlobalTimer::Start()
{
    if (m_running)
        return false;
    if (!m_startedOnce) {
        g_frameCounter = 0;
        g_totalTime = 0.0;
    }
    m_startedOnce = true;
    // The millisecond clock is used when the counter gives no positive frequency, which also keeps
    // Execute from dividing by zero.
    m_highResolution = GetPlatform().GetClock().QueryPerformanceFrequency(&m_frequency) && m_frequency > 0;
    m_lastReading = TakeReading();
    g_frameDelta = 0.0f;
    m_stopped = false;
    return IPTask::Start();
}

void CPGlobalTimer::Execute()
{
    ++g_frameCounter;
    const int64_t reading = TakeReading();
    long double delta;
    if (m_highResolution)
        delta = static_cast<long double>(reading - m_lastReading) / static_cast<long double>(m_frequency);
    else  // the millisecond clock wraps; unsigned difference keeps the step right across it
        delta = static_cast<uint32_t>(static_cast<uint32_t>(reading) - static_cast<uint32_t>(m_lastReading)) * 0.001L;
    m_lastReading = reading;
    if (s_fixedDelta > 0.0)
        delta = s_fixedDelta;
    const double scaled = static_cast<double>(g_timeScale) * static_cast<double>(delta);
    g_frameDelta = static_cast<float>(scaled);
    g_totalTime += scaled;
}

void CPGlobalTimer::OnResume()
{
    m_lastReading = TakeReading();
}

void CPGlobalTimer::Stop()
{
    m_running = false;
    m_stopped = true;
    m_stop = true;
}
