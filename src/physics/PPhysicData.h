// PPhysicData.h - the physical description of one scene node and the handles of the body the
// physics world built from it.
//
// The description is the node's SPPhysicsDesc, which the model loader filled from the geometry;
// the data is made from it the first time the physics asks for the node's data (For). A clone
// copies it and starts without a body, flags or vectors. From it CPPhysics::BuildBody makes an animated body (mass
// below 0, placed by the game through SetPosition and SetRotation) or a rigid body (moved by the
// world and copied back into the node); SetupBody gives a rigid body its damping, inertia, mass,
// start pose and, when requested, a velocity controller through which the AI drives it.
//
// Handles are valid only for the world that made them: once that world is cleared they read as
// null, so the data is simply without a body. Removing the body (Disable) also drops its
// controller; a body built later gets a new one when the request is set.
//
// Ownership: the node holds the data (counted); the data points back at its node (not counted).
// The world owns the bodies; the data holds handles only. A data that ends with a body hands it
// to the world's delayed free.
#pragma once
#include "scene/SPPhysicsDesc.h"
#include "platform/physics/PPhysicsBody.h"
#include "scene/IPPhysicData.h"

#include <cstdint>
#include <vector>

class CPPhysicData : public IPPhysicData, public IPPhysicsControllerCallback {
public:
    // No body, no controller, no request, apply and particle clear, zero vectors.
    explicit CPPhysicData(CPGameObject* owner);
    ~CPPhysicData() override;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPhysicData"; }

    // The node's physic data: the one it holds, else one made from its physics description
    // (and given to it). Null for a null node or one with neither.
    static CPPhysicData* For(CPGameObject* node);
    // The physic data the node holds now, never making one. Null for a null node or one that
    // holds none (a clone before the physics first asks, or a node without a description).
    static CPPhysicData* Of(const CPGameObject* node);

    // --- Description ---
    SPPhysicsDesc& GetDesc() { return m_desc; }
    const SPPhysicsDesc& GetDesc() const { return m_desc; }
    const SPPhysicsDesc* GetDescription() const override { return &m_desc; }
    // The clone's rule: the description is copied; flags, vectors and handles stay fresh.
    void CopyDescription(const CPPhysicData& source) { m_desc = source.m_desc; }
    bool IsParticle() const { return m_particle; }
    void SetParticle(bool particle) { m_particle = particle; }   // gibs: a body that never turns

    // --- Body ---
    // Rigid body only: damping, inertia (mass > 0), mass, the owner's pose, the controller when
    // requested and none exists, bounding info. Nothing without a rigid body.
    void SetupBody();
    // Without a body: builds one at the owner's pose (active) and sets it up.
    void Enable();
    // With a body: hands it to the world's delayed free.
    void Disable();
    bool HasBody() const { return GetRigidBody() || GetAnimatedBody(); }
    CPPhysicsBody* GetRigidBody() const { return IsCurrent() ? m_rigidBody : nullptr; }
    CPPhysicsBody* GetAnimatedBody() const { return IsCurrent() ? m_animatedBody : nullptr; }
    CPPhysicsController* GetController() const { return IsCurrent() ? m_controller : nullptr; }
    // The geometry built for shape i, or null.
    CPPhysicsGeometry* GetGeometry(size_t shape) const;

    // --- What the node forwards ---
    void SetPosition(const Vec3& position) override;           // animated body only
    void SetRotation(const D3DXQUATERNION& orientation) override;

    // --- The AI's velocity controller ---
    void SetControllerRequest(bool request) { m_controllerRequest = request; }
    bool GetControllerRequest() const { return m_controllerRequest; }
    void SetApply(bool apply) { m_apply = apply; }
    bool GetApply() const { return m_apply; }
    void SetVelocity(const Vec3& velocity) { m_velocity = velocity; }
    const Vec3& GetVelocity() const { return m_velocity; }
    void SetAngularMomentum(const Vec3& momentum) { m_angularMomentum = momentum; }
    const Vec3& GetAngularMomentum() const { return m_angularMomentum; }
    // Every step that the controller is due: while apply is set, the body takes the stored
    // velocity and angular momentum.
    void RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep) override;

    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

    // --- For the physics world ---
    void AttachBody(CPPhysicsBody* body, uint64_t worldSerial, std::vector<CPPhysicsGeometry*> geometries);
    void AttachController(CPPhysicsController* controller) { m_controller = controller; }
    void ForgetBody();                           // handles to null (the body went elsewhere)

private:
    bool IsCurrent() const;

    SPPhysicsDesc                   m_desc;
    CPPhysicsController*            m_controller = nullptr;
    CPPhysicsBody*                  m_animatedBody = nullptr;
    CPPhysicsBody*                  m_rigidBody = nullptr;
    std::vector<CPPhysicsGeometry*> m_geometries;    // one per shape record, when built
    uint64_t                        m_worldSerial = 0; // the world the handles belong to
    bool                            m_controllerRequest = false;
    Vec3                            m_angularMomentum;
    Vec3                            m_velocity;
    bool                            m_apply = false;
    bool                            m_active = false;
    bool                            m_particle = false;
};
