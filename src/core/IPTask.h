// IPTask.h - base of everything that runs once a frame in the kernel's main loop.
#pragma once
#include "core/IPMMObject.h"
#include "core/PFrameOrder.h"
#include "core/PPtr.h"

// Task types, in the numbering of the script types.
enum : int { kTaskTypeLevel = 1, kTaskTypeInterface = 2, kTaskTypeSystem = 3 };

constexpr int kDefaultTaskPriority = frame_order::kDefault;

class IPTask : public IPMMObject {
public:
    // false when already running; otherwise clears the stop flag, sets running, true.
    // Overrides do their own start-up work and answer false to refuse.
    virtual bool Start();
    virtual void OnSuspend() {}
    virtual void Execute() = 0;                  // one frame
    virtual void OnResume() {}
    virtual void Stop();                         // sets the stop flag, clears running
    virtual int  GetTaskType() const = 0;
    virtual CPPtr<IPTask> Clone() { return CPPtr<IPTask>(); }

    bool IsRunning() const { return m_running; }
    bool IsStopRequested() const { return m_stop; }
    void RequestStop() { m_stop = true; }        // the kernel stops the task at its next turn
    int  GetPriority() const { return m_priority; }
    void SetPriority(int priority) { m_priority = priority; } // read only when inserted

protected:
    bool m_running = false;
    bool m_stop = false;
    int  m_priority = kDefaultTaskPriority;      // lower runs earlier in a frame
};
