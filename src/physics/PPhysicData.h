// PPhysicData.h - the physical description of one scene node and, once the world code has built
// it, the handle of its body in the physics world.
//
// (The shape the scene node needs: the node forwards every new position and orientation here so
// that a kinematic body follows it. Until the physics code builds a body there is none, and the
// forwarded values change nothing. The description and the bodies come with the physics.)
#pragma once
#include "core/IPMMObject.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/steer/Vec3.h"

class CPGameObject;

class CPPhysicData : public IPMMObject {
public:
    explicit CPPhysicData(CPGameObject* owner) : m_owner(owner) {}

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPhysicData"; }

    // Moves a kinematic body to the position; nothing for a rigid body or none.
    virtual void SetPosition(const Vec3& position) {}
    // Turns a kinematic body to the orientation (x, y, z, w); nothing for a rigid body or none.
    virtual void SetRotation(const D3DXQUATERNION& orientation) {}

    CPGameObject* GetOwner() const { return m_owner; }

private:
    CPGameObject* m_owner;                       // the node holding this data; not counted
};
