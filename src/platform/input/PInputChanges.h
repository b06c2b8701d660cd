// PInputChanges.h - the key and button changes a back-end keeps for the devices' buffered data.
//
// One queue per device kind, filled only while that device is acquired (a change made before
// is not the game's) and emptied by Take. At most kMaxKept changes wait; later ones are dropped
// and Take says so (the device reports the overflow; its state read still tells the truth).
// One device of each kind reads the changes. Not thread safe.
#pragma once
#include "platform/input/IPInputBackend.h"

#include <cstddef>
#include <vector>

class CPInputChanges {
public:
    static constexpr size_t kMaxKept = 256;      // waiting changes per device kind

    // Starts or stops keeping the device's changes; what waits is dropped either way.
    void SetAcquired(EPDIDevice device, bool acquired);
    // One change: offset is a scan code or DIMOFS_BUTTON0..3; time in milliseconds (or 0).
    void Record(EPDIDevice device, DWORD offset, bool down, DWORD time = 0);
    // Appends the device's waiting changes to out, oldest first (dwOfs, dwData, dwTimeStamp),
    // and forgets them; true when some were dropped since the last Take.
    bool Take(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out);

private:
    struct SPQueue {
        bool acquired = false;
        bool dropped = false;
        std::vector<DIDEVICEOBJECTDATA> changes;
    };
    SPQueue m_queues[3];                         // by EPDIDevice
};
