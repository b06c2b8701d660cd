// PWeaponsSystem.h - the weapons system: shot prototypes, pools and live shots.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"

#include <string>

class CPWeaponsSystem : public IPTask, public CPSingleton<CPWeaponsSystem> {
public:
    void Execute() override {}
    // Launches one instance of the named prototype (value -1 and no owner unless meant otherwise).
    void Spawn(const std::string& name, const Vec3* position, const Vec3* direction, float value,
               CPPtr<CPGameObject> owner, const void* extra) {}
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPWeaponsSystem"; }
};
