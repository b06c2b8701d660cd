/*
 * Implements a physics body over one Bullet rigid body whose collision shape is a compound of
 * child shapes, one per geometry, rebuilt whole by UpdateBoundingInfo. Enter and Leave keep
 * m_inWorld in step with the Bullet world. A body joins only when it is active, has geometries and
 * has a built shape; it leaves on SetActive(false), Detach or destruction, and its contacts are
 * then dropped from the world. Pose and activity setters first offer the change to the world,
 * which may defer it; otherwise they apply it at once. Shape rebuilds, mass changes, entering,
 * leaving and re-placing run inside a call of the world's ledger (Memory().Run).
 */
#include "platform/physics/PPhysicsBody.h"

#include "platform/physics/PBulletObjects.h"
#include "platform/physics/PPhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Sizes pass through fabs, then are raised to this half-size: a geometry of size (0, 2, 0) gets
// half-extents (0.005, 1, 0.005).
const float kSmallestHalfSize = 0.005f;         // thinner shapes are thickened to this
const float kLargestMargin = 0.04f;             // Bullet's usual collision margin

// A cylinder geometry becomes a Bullet capsule, which lies along its local y axis with the height
// measured between the cap centres, so its full length is height plus diameter. The shape's user
// index carries the geometry's material index.
CPBulletPtr<btCollisionShape> MakeShape(CPBulletLedger& memory, const CPPhysicsGeometry& geometry)
{
    CPBulletPtr<btCollisionShape> shape;
    if (geometry.GetKind() == CPPhysicsGeometry::kCylinder) {
        const float radius = std::max(std::fabs(geometry.GetDiameter()) * 0.5f, kSmallestHalfSize);
        shape = memory.Make<btCapsuleShape>(radius, std::fabs(geometry.GetHeight()));
    } else {
        const Vec3& size = geometry.GetBoxSize();
        const btVector3 half(std::max(std::fabs(size.x) * 0.5f, kSmallestHalfSize),
                             std::max(std::fabs(size.y) * 0.5f, kSmallestHalfSize),
                             std::max(std::fabs(size.z) * 0.5f, kSmallestHalfSize));
        // A box with halves (0.5, 0.05, 0.5) gets margin min(0.04, 0.2 * 0.05) = 0.01, while a 1 m
        // cube keeps 0.04.
        auto box = memory.Make<btBoxShape>(half);
        // The margin lies inside a box's extent; thin boxes need a thinner one.
        box->setMargin(std::min(kLargestMargin, 0.2f * half[half.minAxis()]));
        shape = std::move(box);
    }
    shape->setUserIndex(geometry.GetMaterialIndex());
    return shape;
}

// A new part at the end of parts, made in a call of the world's ledger: null when memory ran out.
template <class T, class... Args>
T* Append(CPBulletLedger& memory, std::vector<std::unique_ptr<T>>& parts, Args&&... args)
{
    // Stays null unless the ledger call gets as far as the assignment inside it.
    T* part = nullptr;
    memory.Run([&] {
        parts.push_back(std::make_unique<T>(std::forward<Args>(args)...));
        part = parts.back().get();
    });
    return part;
}

// Applies a body-frame diagonal to a world vector: R (d * (R^T v)).
btVector3 ScaleInBodyFrame(const btMatrix3x3& basis, const btVector3& diagonal, const btVector3& v)
{
    // The basis is a rotation, so its transpose takes v into the body frame. With the identity
    // basis, diagonal (2, 1, 1) and v (1, 1, 0), the result is (2, 1, 0).
    const btVector3 local = basis.transpose() * v;
    return basis * (local * diagonal);
}

}   // namespace

// A solid box has I = m/12 (b² + c²) per axis: size (2, 2, 2) with mass 3 gives k = 0.25 and (2,
// 2, 2).
Vec3 BoxInertiaTensor(const Vec3& size, float mass)
{
    const float k = mass / 12.0f;
    return Vec3(k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
                k * (size.x * size.x + size.y * size.y));
}

// Diameter 2, height 2 and mass 12 give r² = 1, 12 * (3 + 4) / 12 = 7 across, and 6 about y.
Vec3 CylinderInertiaTensor(float diameter, float height, float mass)
{
    const float r2 = diameter * diameter * 0.25f;
    const float across = mass * (3.0f * r2 + height * height) / 12.0f;
    return Vec3(across, 0.5f * mass * r2, across);
}

// Row i of the scene matrix, the body's i-th axis, becomes column i of Bullet's basis, and row 3
// becomes the origin. The fourth column is ignored.
btTransform ToBt(const D3DXMATRIX& m)
{
    const btMatrix3x3 basis(m._11, m._21, m._31, m._12, m._22, m._32, m._13, m._23, m._33);
    return btTransform(basis, btVector3(m._41, m._42, m._43));
}

// The inverse of ToBt: basis columns go back to rows, and the fourth column is filled with 0, 0,
// 0, 1.
D3DXMATRIX FromBt(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    const btVector3& o = t.getOrigin();
    D3DXMATRIX m;
    m._11 = b[0][0]; m._12 = b[1][0]; m._13 = b[2][0]; m._14 = 0.0f;
    m._21 = b[0][1]; m._22 = b[1][1]; m._23 = b[2][1]; m._24 = 0.0f;
    m._31 = b[0][2]; m._32 = b[1][2]; m._33 = b[2][2]; m._34 = 0.0f;
    m._41 = o.x();   m._42 = o.y();   m._43 = o.z();   m._44 = 1.0f;
    return m;
}

// The rigid body starts with an empty compound, takes mass and inertia from the member defaults (1
// and (1, 1, 1)), and stays out of the world until Enter. The user pointer and kBulletTagBody let
// collision code get back to this object. The custom-material flag makes Bullet call its
// contact-added callback for this body. Animated bodies are kinematic with mass 0 and never sleep.
// A zero angular factor keeps particles from rotating.
CPPhysicsBody::CPPhysicsBody(CPPhysicsWorld* world, Kind kind, uint64_t serial)
    : m_world(world), m_kind(kind), m_serial(serial), m_bullet(std::make_unique<SPBulletBody>())
{
    m_bullet->compound = world->Memory().Make<btCompoundShape>(false, 0);
    const float mass = kind == kAnimated ? 0.0f : m_mass;
    const btVector3 inertia = kind == kAnimated ? btVector3(0, 0, 0) : ToBt(m_inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_bullet->compound.get(), inertia);
    info.m_friction = 0.5f;
    info.m_restitution = 0.0f;
    m_bullet->rigid = world->Memory().Make<btRigidBody>(info);
    btRigidBody& rigid = *m_bullet->rigid;
    rigid.setUserPointer(this);
    rigid.setUserIndex(kBulletTagBody);
    int flags = rigid.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (kind == kAnimated) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rigid.setActivationState(DISABLE_DEACTIVATION);
    }
    rigid.setCollisionFlags(flags);
    if (kind == kParticle)
        rigid.setAngularFactor(0.0f);
}

// Takes the rigid body out of the Bullet world while the Bullet objects in m_bullet still exist.
CPPhysicsBody::~CPPhysicsBody()
{
    Leave();
}

// The new geometry changes nothing in the simulation until UpdateBoundingInfo runs.
CPPhysicsGeometry* CPPhysicsBody::AddGeometry()
{
    if (!m_world->TakeGeometry())
        return nullptr;
    return Append(m_world->Memory(), m_geometries);
}

void CPPhysicsBody::UpdateBoundingInfo()
{
    m_world->Memory().Run([this] { RebuildShape(); });
}

// The body is taken out first so that Enter re-adds it with a broadphase proxy built for the new
// shape. The old compound and children are replaced only after the rigid body points at the new
// compound. With no geometries, m_shapeBuilt turns false and Enter leaves the body out. An
// inactive body is rebuilt but not added.
void CPPhysicsBody::RebuildShape()
{
    const bool wasIn = m_inWorld;
    if (wasIn) {
        // Out and back in with the new shape; the touching pairs stay known.
        m_world->Bullet().world->removeRigidBody(m_bullet->rigid.get());
        m_inWorld = false;
    }
    auto compound = m_world->Memory().Make<btCompoundShape>(false, int(m_geometries.size()));
    std::vector<CPBulletPtr<btCollisionShape>> children;
    for (const auto& geometry : m_geometries) {
        children.push_back(MakeShape(m_world->Memory(), *geometry));
        compound->addChildShape(ToBt(geometry->GetTransform()), children.back().get());
    }
    m_bullet->rigid->setCollisionShape(compound.get());
    m_bullet->compound = std::move(compound);
    m_bullet->children = std::move(children);
    m_shapeBuilt = !m_geometries.empty();
    Enter();
}

CPPhysicsSensor* CPPhysicsBody::AddSensor()
{
    if (!m_world->TakeSensor())
        return nullptr;
    return Append(m_world->Memory(), m_sensors);
}

CPPhysicsController* CPPhysicsBody::AddController(IPPhysicsControllerCallback* callback, int period)
{
    if (!m_world->TakeController())
        return nullptr;
    return Append(m_world->Memory(), m_controllers, this, callback, period);
}

// A null controller or one of another body is not found, so the world's pool count stays as it
// was. Erasing the pointer frees the controller.
void CPPhysicsBody::RemoveController(CPPhysicsController* controller)
{
    auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                           [controller](const auto& c) { return c.get() == controller; });
    if (it == m_controllers.end())
        return;
    m_controllers.erase(it);
    m_world->GiveBackController();
}

// A negative mass is stored as given: CanMove treats it as moving, and Bullet gets its absolute
// value.
void CPPhysicsBody::SetMass(float mass)
{
    if (m_kind == kAnimated)
        return;
    m_mass = mass;
    ApplyMassProps();
}

void CPPhysicsBody::SetInertiaTensor(const Vec3& diagonal)
{
    if (m_kind == kAnimated)
        return;
    m_inertia = diagonal;
    ApplyMassProps();
}

void CPPhysicsBody::ApplyMassProps()
{
    m_world->Memory().Run([this] { ApplyMassPropsNow(); });
}

// Bullet's addRigidBody picks the body's filter group from whether it is static, hence the
// re-entry. Going from mass 1 to 0 in the world removes the body, zeroes its velocities and
// re-adds it as static. setGravity runs again because Bullet stores gravity as a force scaled by
// the mass. A zero inertia component gives a zero inverse in Bullet, so the body never turns about
// that axis.
void CPPhysicsBody::ApplyMassPropsNow()
{
    btRigidBody& rigid = *m_bullet->rigid;
    const bool wasStatic = rigid.isStaticObject();
    const bool nowStatic = m_mass == 0.0f;
    // A change between moving and motionless changes the body's collision group: re-enter.
    const bool reenter = m_inWorld && wasStatic != nowStatic;
    if (reenter) {
        m_world->Bullet().world->removeRigidBody(&rigid);
        m_inWorld = false;
    }
    const btVector3 inertia = nowStatic ? btVector3(0, 0, 0)
                                        : btVector3(std::fabs(m_inertia.x), std::fabs(m_inertia.y),
                                                    std::fabs(m_inertia.z));
    rigid.setMassProps(std::fabs(m_mass), inertia);
    if (nowStatic) {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rigid.setGravity(ToBt(m_world->GetGravity()));
    }
    rigid.updateInertiaTensor();
    if (reenter)
        Enter();
}

void CPPhysicsBody::SetPos(const Vec3& position)
{
    if (!m_world->DeferSetPos(this, position))
        SetPosNow(position);
}

// Setting the interpolation transform as well makes the previous and current transforms agree, so
// the jump is not treated as motion across the step.
void CPPhysicsBody::SetPosNow(const Vec3& position)
{
    btRigidBody& rigid = *m_bullet->rigid;
    btTransform t = rigid.getWorldTransform();
    t.setOrigin(ToBt(position));
    rigid.setWorldTransform(t);
    rigid.setInterpolationWorldTransform(t);
    Placed();
}

Vec3 CPPhysicsBody::GetPos() const
{
    return FromBt(m_bullet->rigid->getWorldTransform().getOrigin());
}

void CPPhysicsBody::SetRotation(const D3DXQUATERNION& orientation)
{
    if (!m_world->DeferSetRotation(this, orientation))
        SetRotationNow(orientation);
}

// A zero quaternion becomes the identity, and (0, 0, 0, 2) becomes (0, 0, 0, 1).
// updateInertiaTensor is called because the world-frame inverse inertia depends on the rotation.
void CPPhysicsBody::SetRotationNow(const D3DXQUATERNION& orientation)
{
    btQuaternion q = ToBt(orientation);
    q = q.length2() > 0.0f ? q.normalized() : btQuaternion::getIdentity();
    btRigidBody& rigid = *m_bullet->rigid;
    btTransform t = rigid.getWorldTransform();
    t.setRotation(q);
    rigid.setWorldTransform(t);
    rigid.setInterpolationWorldTransform(t);
    rigid.updateInertiaTensor();
    Placed();
}

D3DXQUATERNION CPPhysicsBody::GetRotationQ() const
{
    return FromBt(m_bullet->rigid->getWorldTransform().getRotation());
}

D3DXMATRIX CPPhysicsBody::GetTransform() const
{
    return FromBt(m_bullet->rigid->getWorldTransform());
}

// Updates the broadphase box at once, so queries before the next step see the new place, and wakes
// a movable body that may be asleep.
void CPPhysicsBody::Placed()
{
    btRigidBody& rigid = *m_bullet->rigid;
    if (m_kind == kAnimated) {
        // Placed, not driven: no velocity from the jump.
        rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    if (!m_inWorld)
        return;
    m_world->Memory().Run([&] {
        m_world->Bullet().world->updateSingleAabb(&rigid);
        if (CanMove())
            rigid.activate(true);
    });
}

// activate wakes a sleeping body, which Bullet would otherwise leave still.
void CPPhysicsBody::SetVelocity(const Vec3& velocity)
{
    if (!CanMove())
        return;
    m_bullet->rigid->setLinearVelocity(ToBt(velocity));
    m_bullet->rigid->activate(true);
}

Vec3 CPPhysicsBody::GetVelocity() const
{
    return CanMove() ? FromBt(m_bullet->rigid->getLinearVelocity()) : Vec3();
}

Vec3 CPPhysicsBody::GetVelocityAtPoint(const Vec3& offset) const
{
    return CanMove() ? FromBt(m_bullet->rigid->getVelocityInLocalPoint(ToBt(offset))) : Vec3();
}

// ω = R I⁻¹ Rᵀ L, using the stored inertia with fabs, as ApplyMassPropsNow does. With the identity
// basis, inertia (1, 2, 4) and L (2, 2, 2), ω is (2, 1, 0.5). A zero component gives no spin about
// that axis.
void CPPhysicsBody::SetAngularMomentum(const Vec3& momentum)
{
    if (!CanMove() || m_kind == kParticle)
        return;
    const btVector3 inverse(m_inertia.x != 0.0f ? 1.0f / std::fabs(m_inertia.x) : 0.0f,
                            m_inertia.y != 0.0f ? 1.0f / std::fabs(m_inertia.y) : 0.0f,
                            m_inertia.z != 0.0f ? 1.0f / std::fabs(m_inertia.z) : 0.0f);
    btRigidBody& rigid = *m_bullet->rigid;
    rigid.setAngularVelocity(ScaleInBodyFrame(rigid.getWorldTransform().getBasis(), inverse, ToBt(momentum)));
    rigid.activate(true);
}

// The reverse of SetAngularMomentum: L = R I Rᵀ ω, with the same stored inertia.
Vec3 CPPhysicsBody::GetAngularMomentum() const
{
    if (!CanMove() || m_kind == kParticle)
        return Vec3();
    const btRigidBody& rigid = *m_bullet->rigid;
    const btVector3 inertia(std::fabs(m_inertia.x), std::fabs(m_inertia.y), std::fabs(m_inertia.z));
    return FromBt(ScaleInBodyFrame(rigid.getWorldTransform().getBasis(), inertia, rigid.getAngularVelocity()));
}

Vec3 CPPhysicsBody::GetAngularVelocity() const
{
    return CanMove() ? FromBt(m_bullet->rigid->getAngularVelocity()) : Vec3();
}

// Bullet takes the point relative to the centre of mass. The body wakes first so the impulse is
// not lost on a sleeping body.
void CPPhysicsBody::ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint)
{
    if (!CanMove())
        return;
    btRigidBody& rigid = *m_bullet->rigid;
    rigid.activate(true);
    rigid.applyImpulse(ToBt(impulse), ToBt(worldPoint) - rigid.getCenterOfMassPosition());
}

void CPPhysicsBody::SetActive(bool active)
{
    if (!m_world->DeferSetActive(this, active))
        SetActiveNow(active);
}

// m_active is set before Enter, so ShouldBeSimulated sees the new value.
void CPPhysicsBody::SetActiveNow(bool active)
{
    m_active = active;
    if (active)
        Enter();
    else
        Leave();
}

// Out-of-range ids are clamped, not rejected: -3 becomes 0.
void CPPhysicsBody::SetCollisionID(int id)
{
    m_collisionId = std::clamp(id, 0, CPPhysicsWorld::kCollisionIdCount - 1);
}

void CPPhysicsBody::Detach()
{
    Leave();
}

// The guard makes repeated calls harmless. Animated bodies are kept from sleeping; other bodies
// are woken so they do not join asleep.
void CPPhysicsBody::Enter()
{
    if (m_inWorld || !ShouldBeSimulated())
        return;
    m_world->Memory().Run([this] {
        btRigidBody& rigid = *m_bullet->rigid;
        m_world->Bullet().world->addRigidBody(&rigid);
        m_inWorld = true;
        if (m_kind == kAnimated)
            rigid.setActivationState(DISABLE_DEACTIVATION);
        else
            rigid.activate(true);
    });
}

// ForgetContacts runs after removal, so the world's contact records stop naming this body. The
// destructor, Detach and SetActiveNow(false) end here.
void CPPhysicsBody::Leave()
{
    if (!m_inWorld)
        return;
    m_world->Memory().Run([this] {
        m_world->Bullet().world->removeRigidBody(m_bullet->rigid.get());
        m_inWorld = false;
        m_world->ForgetContacts(this);
    });
}
