// PKernel.h - the task kernel and the main loop.
//
// Running tasks sit in one list in ascending priority (equal priorities in the order added);
// suspended tasks wait in a second list. Each pass of the main loop handles at most one window
// message, then runs one frame of every running task, then sweeps the released objects. A task
// leaves by raising its stop flag: the kernel calls its Stop and drops it at its next turn.
#pragma once
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class IPAppWindow;

// The application's active flag: while false the main loop runs no task and the frame delta
// stays 0. Owned by the shell, read by the main loop.
extern bool g_appActive;

class CPKernel : public CPSingleton<CPKernel> {
public:
    CPKernel();
    virtual ~CPKernel();                         // releases suspended, then active tasks

    // Starts the task and inserts it after every task of lower or equal priority. false for an
    // empty pointer or when Start refuses. A task already in the running list keeps its one
    // entry (it must never run twice in a frame).
    bool AddTask(const CPPtr<IPTask>& task);
    // Running task: OnSuspend, then moved to the suspended list. Anything else: nothing.
    void SuspendTask(const CPPtr<IPTask>& task);
    // Suspended task: OnResume, then back into the running list by priority (no Start).
    void ResumeTask(const CPPtr<IPTask>& task);
    // Raises the stop flag of every running task; suspended tasks are not touched.
    void KillAll();

    int  Run();                                  // the main loop; answers 0
    // Runs once when the main loop ends, in the order added, before the configuration's keys
    // are released: the upper layers' end-of-loop clean-up.
    void AddEndOfLoopHook(std::function<void()> hook) { m_endOfLoopHooks.push_back(std::move(hook)); }
    // Runs at the end of every pass, after the sweep of released objects, outside every task's
    // step: the upper layers' work between frames.
    void AddEndOfPassHook(std::function<void()> hook) { m_endOfPassHooks.push_back(std::move(hook)); }
    bool RunPass();                              // one pass; false once the loop must end

    void SetWindow(IPAppWindow* window) { m_window = window; }
    IPAppWindow* GetWindow() const { return m_window; }
    bool IsQuitSeen() const { return m_quitSeen; }
    // The frame whose tasks run now: a number no other walk of any kernel had; 0 outside a walk.
    uint64_t GetRunningFrame() const { return m_walking ? s_frames : 0; }

    std::vector<IPTask*> GetActiveTasks() const;    // in frame order
    std::vector<IPTask*> GetSuspendedTasks() const; // in order of suspension

private:
    using TaskList = std::list<CPPtr<IPTask>>;

    static bool Contains(const TaskList& list, const IPTask* task);
    void InsertByPriority(const CPPtr<IPTask>& task);
    void RemoveEntries(TaskList& list, const IPTask* task);
    void HandleOneMessage();
    void WalkActiveTasks(bool execute);
    void EndPass();
    void EndLoop();

    IPAppWindow* m_window = nullptr;             // the window whose messages the loop handles
    TaskList     m_active;
    TaskList     m_suspended;
    bool         m_quitSeen = false;
    static uint64_t s_frames;                    // walks that ran tasks, by every kernel
    std::vector<std::function<void()>> m_endOfLoopHooks;
    std::vector<std::function<void()>> m_endOfPassHooks;

    // The walk's position, kept valid when a task removes entries while it runs: once the
    // current entry went away it names the entry before (end(): the walk resumes at the front).
    bool               m_walking = false;
    TaskList::iterator m_cursor;
    bool               m_cursorErased = false;   // the entry at the cursor went away
};
