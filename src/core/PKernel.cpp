#include "core/PKernel.h"

#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/IPAppWindow.h"
#include "platform/IPPlatform.h"

#include <algorithm>

bool g_appActive = true;

CPKernel::CPKernel() = default;

CPKernel::~CPKernel()
{
    m_suspended.clear();
    m_active.clear();
}

bool CPKernel::Contains(const TaskList& list, const IPTask* task)
{
    return std::any_of(list.begin(), list.end(), [task](const CPPtr<IPTask>& p) { return p.Get() == task; });
}

uint64_t CPKernel::s_frames = 0;

void CPKernel::InsertByPriority(const CPPtr<IPTask>& task)
{
    if (Contains(m_active, task.Get()))
        return;
    const int priority = task->GetPriority();
    auto pos = std::find_if(m_active.begin(), m_active.end(),
                            [priority](const CPPtr<IPTask>& p) { return p->GetPriority() > priority; });
    m_active.insert(pos, task);
}

void CPKernel::RemoveEntries(TaskList& list, const IPTask* task)
{
    for (auto it = list.begin(); it != list.end();) {
        if (it->Get() != task) {
            ++it;
            continue;
        }
        if (m_walking && &list == &m_active && it == m_cursor) {
            // The walk's position goes: it moves to the entry before, or to "before the front"
            // (end()). Should that entry go too (a task removing itself and then the one before
            // it), the position moves back again, so it always names a listed entry.
            m_cursorErased = true;
            m_cursor = it == m_active.begin() ? m_active.end() : std::prev(it);
        }
        it = list.erase(it);
    }
}

bool CPKernel::AddTask(const CPPtr<IPTask>& task)
{
    if (!task || !task->Start())
        return false;
    InsertByPriority(task);
    return true;
}

void CPKernel::SuspendTask(const CPPtr<IPTask>& task)
{
    if (!task || !Contains(m_active, task.Get()))
        return;
    CPPtr<IPTask> keep = task;
    task->OnSuspend();
    RemoveEntries(m_active, task.Get());
    m_suspended.push_back(task);
}

void CPKernel::ResumeTask(const CPPtr<IPTask>& task)
{
    if (!task || !Contains(m_suspended, task.Get()))
        return;
    CPPtr<IPTask> keep = task;
    task->OnResume();
    RemoveEntries(m_suspended, task.Get());
    InsertByPriority(task);
}

void CPKernel::KillAll()
{
    for (const CPPtr<IPTask>& task : m_active)
        task->RequestStop();
}

void CPKernel::HandleOneMessage()
{
    if (!m_window)
        return;
    m_window->Pump();
    if (!m_window->HasMessage())
        return;
    const SPWindowEvent event = m_window->GetMessage();
    if (event.message == EPWindowMessage::Quit)
        m_quitSeen = true;
    m_window->DispatchMessage(event);
}

// One walk over the running tasks: stopped tasks are stopped and dropped, the others run a frame
// when execute is set. Tasks inserted behind the current position run in the same walk.
void CPKernel::WalkActiveTasks(bool execute)
{
    m_walking = true;
    s_frames += execute ? 1 : 0;
    auto it = m_active.begin();
    while (it != m_active.end()) {
        m_cursor = it;
        m_cursorErased = false;
        // No counted copy is taken to keep the task alive through its step: a task dropped from
        // the list meanwhile is only released, and the sweep that could destroy it runs after
        // the walk.
        IPTask* task = it->Get();
        const bool stopping = task->IsStopRequested();
        if (stopping)
            task->Stop();
        else if (execute)
            task->Execute();
        if (stopping && !m_cursorErased) {
            it = m_active.erase(m_cursor);
            continue;
        }
        if (m_cursorErased)
            it = m_cursor == m_active.end() ? m_active.begin() : std::next(m_cursor);
        else
            it = std::next(m_cursor);
    }
    m_walking = false;
}

bool CPKernel::RunPass()
{
    const size_t count = m_active.size();
    if (m_quitSeen && count == 0)
        return false;
    if (!m_quitSeen)
        HandleOneMessage();
    GetPlatform().ReapChildren();                // documents opened earlier leave no zombies

    if (!g_appActive) {
        g_frameDelta = 0.0f;
        // Once the window was closed the stopped tasks still leave, so closing a minimised or
        // unfocused window ends the program too.
        if (m_quitSeen)
            WalkActiveTasks(false);
        EndPass();
        return true;
    }
    if (m_active.empty())
        return false;

    WalkActiveTasks(true);
    EndPass();
    return true;
}

void CPKernel::EndPass()
{
    IPMMObject::DeleteReleasedObjects();
    for (const std::function<void()>& hook : m_endOfPassHooks)
        hook();
}

void CPKernel::EndLoop()
{
    for (const std::function<void()>& hook : m_endOfLoopHooks)
        hook();
    if (CPConfig* config = CPConfig::GetInstance())
        config->ReleaseKeys();
}

int CPKernel::Run()
{
    while (RunPass()) {
    }
    EndLoop();
    return 0;
}

std::vector<IPTask*> CPKernel::GetActiveTasks() const
{
    std::vector<IPTask*> tasks;
    for (const CPPtr<IPTask>& task : m_active)
        tasks.push_back(task.Get());
    return tasks;
}

std::vector<IPTask*> CPKernel::GetSuspendedTasks() const
{
    std::vector<IPTask*> tasks;
    for (const CPPtr<IPTask>& task : m_suspended)
        tasks.push_back(task.Get());
    return tasks;
}
