// PObjUpdater.h - a task that calls one member function of one object every frame.
//
// It does not count its target: whoever binds it must stop it before the target goes away.
#pragma once
#include "core/IPTask.h"

#include <functional>

class CPObjUpdater : public IPTask {
public:
    template <class T>
    void Bind(T* target, void (T::*method)())
    {
        m_target = target;
        m_call = [target, method] { (target->*method)(); };
    }
    void SetType(int type) { m_type = type; }
    const void* GetTarget() const { return m_target; }

    void Execute() override { if (m_call) m_call(); }
    int GetTaskType() const override { return m_type; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPObjUpdater"; }

private:
    int                   m_type = 0;            // what GetTaskType answers
    const void*           m_target = nullptr;    // not counted
    std::function<void()> m_call;                // the bound member function
};
