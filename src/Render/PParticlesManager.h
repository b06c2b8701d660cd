// PParticlesManager.h - the task that moves and draws every particle and spot.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class CPParticlesManager : public IPTask, public CPSingleton<CPParticlesManager> {
public:
    void Execute() override {}
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPParticlesManager"; }
};
