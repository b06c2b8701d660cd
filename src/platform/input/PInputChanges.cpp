/*
 * Per-device queues of key and button changes. A queue keeps changes only while SetAcquired has
 * marked its device acquired, holds at most kMaxKept of them, and is handed out by Take with a
 * flag for any that were lost.
 */
#include "platform/input/PInputChanges.h"

void CPInputChanges::SetAcquired(EPDIDevice device, bool acquired)
{
    SPQueue& queue = m_queues[static_cast<size_t>(device)];
    queue.acquired = acquired;
    // Starting and stopping both begin from an empty queue with no loss reported.
    queue.dropped = false;
    queue.changes.clear();
}

void CPInputChanges::Record(EPDIDevice device, DWORD offset, bool down, DWORD time)
{
    SPQueue& queue = m_queues[static_cast<size_t>(device)];
    if (!queue.acquired)
        return;
    // When 256 changes already wait, the new one is lost and the oldest are kept; the flag stays
    // set until Take.
    if (queue.changes.size() >= kMaxKept) {
        queue.dropped = true;
        return;
    }
    queue.changes.push_back({offset, down ? 0x80u : 0u, time, 0});
}

bool CPInputChanges::Take(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out)
{
    SPQueue& queue = m_queues[static_cast<size_t>(device)];
    out.insert(out.end(), queue.changes.begin(), queue.changes.end());
    queue.changes.clear();
    const bool dropped = queue.dropped;
    queue.dropped = false;
    return dropped;
}
