// ProbeTask.h - a task that writes what happens to it into a shared journal.
#pragma once
#include "core/IPTask.h"

#include <functional>
#include <string>
#include <vector>

class CPProbeTask : public IPTask {
public:
    using Journal = std::vector<std::string>;

    CPProbeTask(std::string name, Journal* journal, int priority = kDefaultTaskPriority)
        : m_name(std::move(name)), m_journal(journal)
    {
        SetPriority(priority);
    }
    ~CPProbeTask() override { Note("destroyed"); }

    bool Start() override { Note("start"); return !m_refuseStart && IPTask::Start(); }
    void OnSuspend() override { Note("suspend"); }
    void Execute() override { Note("run"); if (onExecute) onExecute(); }
    void OnResume() override { Note("resume"); }
    void Stop() override { Note("stop"); IPTask::Stop(); }
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPProbeTask"; }

    void RefuseStart() { m_refuseStart = true; }
    std::function<void()> onExecute;             // runs inside Execute

private:
    void Note(const char* what) { if (m_journal) m_journal->push_back(m_name + ":" + what); }

    std::string m_name;
    Journal*    m_journal;
    bool        m_refuseStart = false;
};
