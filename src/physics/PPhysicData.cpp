/*
 * Holds a scene node's physics description and the handles of the body built from it. Each handle
 * is tagged with the serial of the world that built it, so every getter reads null once that world
 * is gone. For creates the data lazily from the node's description, BuildBody fills it through
 * AttachBody, and SetupBody configures a rigid body afterwards, as Enable does. Disable and the
 * destructor hand the body back through CPPhysics::RemoveBody, which calls ForgetBody.
 */
#include "physics/PPhysicData.h"

#include "physics/PPhysics.h"
#include "scene/PGameObject.h"

#include <utility>

namespace {

const float kDamping = 0.01f;                    // fraction of the velocity lost per step
const int   kControllerPeriod = 1;               // the AI's controller: every second step

D3DXQUATERNION Normalised(const D3DXQUATERNION& q)
{
    D3DXQUATERNION out;
    return *D3DXQuaternionNormalize(&out, &q);
}

}   // namespace

CPPhysicData::CPPhysicData(CPGameObject* owner) : IPPhysicData(owner)
{
}

CPPhysicData* CPPhysicData::Of(const CPGameObject* node)
{
    return node ? dynamic_cast<CPPhysicData*>(node->GetPhysicData().Get()) : nullptr;
}

CPPhysicData* CPPhysicData::For(CPGameObject* node)
{
    if (!node)
        return nullptr;
    // An existing data always wins, so repeated calls return the same object and never replace one
    // that already holds a body.
    if (CPPhysicData* held = Of(node))
        return held;
    const SPPhysicsDesc* desc = node->GetPhysicsDesc();
    if (!desc)
        return nullptr;
    CPPtr<CPPhysicData> made(new CPPhysicData(node));
    made->m_desc = *desc;
    node->SetPhysicData(made);
    return made.Get();
}

CPPhysicData::~CPPhysicData()
{
    if (HasBody())
        if (CPPhysics* physics = CPPhysics::GetInstance())
            physics->RemoveBody(this);
}

bool CPPhysicData::IsCurrent() const
{
    const CPPhysics* physics = CPPhysics::GetInstance();
    // Serial 0 marks a data that has never had a body attached.
    return m_worldSerial != 0 && physics && physics->IsCurrentWorld(m_worldSerial);
}

CPPhysicsGeometry* CPPhysicData::GetGeometry(size_t shape) const
{
    return IsCurrent() && shape < m_geometries.size() ? m_geometries[shape] : nullptr;
}

void CPPhysicData::AttachBody(CPPhysicsBody* body, uint64_t worldSerial, std::vector<CPPhysicsGeometry*> geometries)
{
    // This must run before the serial is replaced. Otherwise the stale controller would pass
    // IsCurrent, and SetupBody would skip making a new one.
    if (!IsCurrent())
        m_controller = nullptr;                  // belonged to a world that is gone
    // The body's own animated flag decides which slot it fills: one slot for a non-null body,
    // neither slot for null.
    m_rigidBody = body && !body->IsAnimated() ? body : nullptr;
    m_animatedBody = body && body->IsAnimated() ? body : nullptr;
    m_worldSerial = worldSerial;
    m_geometries = std::move(geometries);
}

void CPPhysicData::ForgetBody()
{
    m_rigidBody = nullptr;
    m_animatedBody = nullptr;
    m_controller = nullptr;
    m_geometries.clear();
}

void CPPhysicData::SetupBody()
{
    CPPhysicsBody* body = GetRigidBody();
    if (!body)
        return;
    body->SetLinearDamping(kDamping);
    body->SetAngularDamping(kDamping);
    // A tensor is set only for positive mass with inertiaKind 0 (a box from inertiaX, inertiaY and
    // inertiaHeight) or 1 (a cylinder). Other kinds set no tensor.
    if (m_desc.mass > 0.0f) {
        if (m_desc.inertiaKind == 0)
            body->SetInertiaTensor(BoxInertiaTensor(Vec3(m_desc.inertiaX, m_desc.inertiaY, m_desc.inertiaHeight), m_desc.mass));
        else if (m_desc.inertiaKind == 1)
            body->SetInertiaTensor(CylinderInertiaTensor(m_desc.diameter, m_desc.inertiaHeight, m_desc.mass));
    }
    body->SetMass(m_desc.mass);
    if (CPGameObject* owner = GetOwner()) {
        body->SetPos(owner->GetPosition());
        body->SetRotation(Normalised(owner->GetRotation()));
    }
    // The controller is added only on request and only when the body has none. A null result is
    // logged once per pool and level.
    if (m_controllerRequest && !GetController()) {
        m_controller = body->AddController(this, kControllerPeriod);
        if (!m_controller)
            if (CPPhysics* physics = CPPhysics::GetInstance())
                physics->ReportPoolUsedUp(CPPhysics::kPoolControllers);
    }
    body->UpdateBoundingInfo();
}

void CPPhysicData::Enable()
{
    if (HasBody())
        return;
    CPPhysics* physics = CPPhysics::GetInstance();
    if (!physics || !GetOwner())
        return;
    physics->CreateBodyFor(GetOwner(), true);
    SetupBody();
}

void CPPhysicData::Disable()
{
    if (!HasBody())
        return;
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->RemoveBody(this);
}

void CPPhysicData::SetPosition(const Vec3& position)
{
    if (CPPhysicsBody* body = GetAnimatedBody())
        body->SetPos(position);
}

void CPPhysicData::SetRotation(const D3DXQUATERNION& orientation)
{
    if (CPPhysicsBody* body = GetAnimatedBody())
        body->SetRotation(orientation);
}

void CPPhysicData::RigidBodyControllerCallback(CPPhysicsController* controller, float timeStep)
{
    // Nothing happens until apply is set. After that, each run replaces the body's angular
    // momentum and velocity with the stored vectors.
    if (!m_apply || !controller)
        return;
    CPPhysicsBody* body = controller->GetRigidBody();
    body->SetAngularMomentum(m_angularMomentum);
    body->SetVelocity(m_velocity);
}
