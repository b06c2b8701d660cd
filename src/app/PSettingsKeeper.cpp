/*
 * Runs every kept writer at a pass end, at most once per kIntervalSeconds by the platform clock.
 */
#include "app/PSettingsKeeper.h"

#include "platform/IPPlatform.h"

CPSettingsKeeper::CPSettingsKeeper() : m_lastLook(GetClockSeconds()) {}

void CPSettingsKeeper::OnPassEnd()
{
    const double now = GetClockSeconds();
    if (now - m_lastLook < kIntervalSeconds)
        return;
    m_lastLook = now;
    for (const Keep& keep : m_keeps)
        keep();
}
