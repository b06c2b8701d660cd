/*
 * Start refuses a running task; Stop clears running and requests stop.
 */
#include "core/IPTask.h"

bool IPTask::Start()
{
    if (m_running)
        return false;
    m_stop = false;
    m_running = true;
    return true;
}

void IPTask::Stop()
{
    m_stop = true;
    m_running = false;
}
