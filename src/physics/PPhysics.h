// PPhysics.h - the physics task of a level.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class CPPhysics : public IPTask, public CPSingleton<CPPhysics> {
public:
    void Execute() override {}
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPhysics"; }
};
