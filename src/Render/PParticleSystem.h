// PParticleSystem.h - a task that emits particles at a fixed time step, placed by the world
// matrix of the scene node that owns it.
//
// (The shape the scene node needs: a task held in a node's drawable slot, started when the node
// is activated, stopped when it is deactivated or destroyed, and told which node places it.
// Emission comes with the renderer's particles.)
#pragma once
#include "core/IPTask.h"
#include "scene/IPNodeDrawable.h"

class CPGameObject;

class CPParticleSystem : public IPTask, public IPNodeDrawable {
public:
    // The node whose world matrix places the emission; not counted (the node holds the system).
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }
    CPGameObject* GetOwner() const { return m_owner; }

private:
    CPGameObject* m_owner = nullptr;
};
