// NInput.h - the input task: keyboard and mouse to script commands.
//
// (The start-up shape only; the inside comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class CNInput : public IPTask, public CPSingleton<CNInput> {
public:
    // Refuses when the key bindings of "Actions.cfg" cannot be loaded.
    bool Start() override;
    void Execute() override;
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CNInput"; }

    // Writes the key bindings to "Actions.cfg"; nothing when none were loaded.
    void WriteActionsFile() {}

private:
    bool m_actionsLoaded = false;
};
