// IPPhysicData.h - what a scene node knows of its physical description: the node forwards
// every new position and orientation here so that a kinematic body follows it. The physics
// layer's CPPhysicData implements it; until a body exists the forwarded values change nothing.
#pragma once
#include "core/IPMMObject.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/steer/Vec3.h"
#include "scene/SPPhysicsDesc.h"

class CPGameObject;

class IPPhysicData : public IPMMObject {
public:
    explicit IPPhysicData(CPGameObject* owner) : m_owner(owner) {}

    // Moves a kinematic body to the position; nothing for a rigid body or none.
    virtual void SetPosition(const Vec3& position) {}
    // Turns a kinematic body to the orientation (x, y, z, w); nothing for a rigid body or none.
    virtual void SetRotation(const D3DXQUATERNION& orientation) {}

    // The description the body is built from; null when the data has none of its own.
    virtual const SPPhysicsDesc* GetDescription() const { return nullptr; }

    CPGameObject* GetOwner() const { return m_owner; }

private:
    CPGameObject* m_owner;                       // the node holding this data; not counted
};
