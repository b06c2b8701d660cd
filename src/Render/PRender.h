// PRender.h - the render device task: draws every frame, last in the pass.
//
// (The start-up shape only; the inside comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

#include <memory>

class CPGLContext;

class CPRender : public IPTask, public CPSingleton<CPRender> {
public:
    // Creates the device for the kernel's window; false when it cannot.
    bool Start() override;
    void Execute() override;
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPRender"; }

    CPRender();
    ~CPRender() override;
    void ResetDevice();                          // after the window was restored or activated

private:
    std::unique_ptr<CPGLContext> m_context;
};
