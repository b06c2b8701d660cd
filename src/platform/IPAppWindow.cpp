#include "platform/IPAppWindow.h"

#include "platform/PCloseSignals.h"

SPWindowEvent IPAppWindow::GetMessage()
{
    if (m_queue.empty())
        return {EPWindowMessage::Quit, 0};
    SPWindowEvent event = m_queue.front();
    m_queue.pop_front();
    return event;
}

void IPAppWindow::DispatchMessage(const SPWindowEvent& event)
{
    if (event.message != EPWindowMessage::Quit && m_proc)
        m_proc(event);
}

void IPAppWindow::Pump()
{
    if ((m_autoCloseIn > 0 && --m_autoCloseIn == 0) || TakeCloseSignal())
        PostMessage({EPWindowMessage::Close, 0});
    PumpEvents();
}
