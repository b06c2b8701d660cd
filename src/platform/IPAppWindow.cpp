/*
 * Window messages wait in a first-in, first-out deque: Pump feeds it, GetMessage drains it from
 * the front, and DispatchMessage hands each message to the installed procedure.
 */
#include "platform/IPAppWindow.h"

#include "platform/PCloseSignals.h"

#include <algorithm>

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
    // After SetAutoClose(3) the counter goes 3, 2, 1, 0 and posts Close on the third pump. The
    // close is queued ahead of this pass's system events.
    if ((m_autoCloseIn > 0 && --m_autoCloseIn == 0) || TakeCloseSignal())
        PostMessage({EPWindowMessage::Close, 0});
    PumpEvents();
}

bool IPAppWindow::LookForClose()
{
    if (std::this_thread::get_id() != m_thread)
        return false;
    PeekEvents();
    // Scans the whole queue without removing anything, so the main loop still receives the close.
    return std::any_of(m_queue.begin(), m_queue.end(), [](const SPWindowEvent& event) {
        return event.message == EPWindowMessage::Close || event.message == EPWindowMessage::Destroy;
    });
}
