// PWeaponsSystem.h - the weapons system: shot prototypes, pools and live shots.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class CPWeaponsSystem : public IPTask, public CPSingleton<CPWeaponsSystem> {
public:
    void Execute() override {}
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPWeaponsSystem"; }
};
