// PPhysicData.h - the physical description of one scene node and, once the world code has built
// it, the handle of its body in the physics world.
//
// (The shape the scene node needs, through IPPhysicData. The description and the bodies come
// with the physics.)
#pragma once
#include "scene/IPPhysicData.h"

class CPPhysicData : public IPPhysicData {
public:
    using IPPhysicData::IPPhysicData;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPhysicData"; }
};
