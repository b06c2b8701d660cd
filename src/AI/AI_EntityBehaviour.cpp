// The work of each state, ground contact and righting, turning the model, animations with their
// sounds, dying and the corpse.
#include "AI/AI_Entity.h"

#include "AI/AI_Task.h"
#include "Sound/NAudio.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/physics/PPhysicsBody.h"
#include "scene/PGeometry.h"
#include "script/PScriptManager.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kStandingTilt = 0.2617994f;      // 15 degrees: a standing body is righted below it
constexpr float kUprightDownZ = -0.98f;          // the body stands nearly upright below this
constexpr float kGroundMargin = 0.5f;            // the ground ray reaches this far below the feet
constexpr float kStuckWindow = 0.75f;            // seconds of pursuit between stuck tests
constexpr float kStuckDistance = 1.0f;           // less than this moved in a window: stuck
constexpr float kCorpseWait = 4.0f;              // a corpse lies this long before it sinks
constexpr float kSinkSpeed = 0.3f;               // units per second
constexpr float kSinkTime = 10.0f;               // then it leaves the list
// Degrees per radian as the righting's tuning was made with: one float above D3DXToDegree's
// 180 / pi, and kept so that the enemies' bodies move as they always have.
constexpr float kUprightDegreesPerRadian = 57.29578f;
constexpr float kUprightScale = 0.002f;
constexpr int32_t kFireOpenCloseFrame = 20;      // report frame of "fire_in" and "fire_out"
constexpr float kCarStopMargin = 0.1f;           // a body stops this close before the car
constexpr float kArriveTime = 0.3f;              // and slows down over this time's run before it

CPPhysicData* Physic(const CPPtr<CPGameObject>& object)
{
    return object ? CPPhysicData::For(object.Get()) : nullptr;
}

CPPhysicsBody* RigidBody(const CPPtr<CPGameObject>& object)
{
    CPPhysicData* data = Physic(object);
    return data ? data->GetRigidBody() : nullptr;
}

void SetApply(const CPPtr<CPGameObject>& object, bool apply)
{
    if (CPPhysicData* data = Physic(object))
        data->SetApply(apply);
}

Vec3 Rotate(const D3DXQUATERNION& orientation, const Vec3& v)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &orientation);
    const D3DXVECTOR3 in = v;
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &in, &m);
    return Vec3(out.x, out.y, out.z);
}

// The signed angle about the vertical from a to b (both flat and of unit length), positive
// when a x b points up: b lies clockwise of a seen from above (the world is left-handed).
float SignedAngle(const Vec3& a, const Vec3& b)
{
    const float angle = float(SafeAcos(a.dot(b)));
    return a.cross(b).z < 0.0f ? -angle : angle;
}

} // namespace

float AI_Entity::HeadingAngle() const
{
    if (!m_vehicle)
        return 0.0f;
    Vec3 h = m_vehicle->forward();
    h.z = 0.0f;
    return SignedAngle(m_referenceDirection, h.normalize());
}

void AI_Entity::UpdateState(float dt)
{
    if (m_finished) {
        CorpseTick(dt);
        return;
    }
    if (!m_object)
        return;
    const Vec3 at = m_object->GetPosition();
    if (at.z < 0.0f) {
        m_vanished = true;
        Die(true);
        return;
    }
    m_distanceTravelled += (m_position - at).length();
    m_previousPosition = m_position;
    m_position = at;
    if (m_vehicle)
        m_vehicle->setPosition(at);
    if (!IsOnGround() || m_falling) {
        AirborneTick();
        return;
    }
    SetApply(m_object, true);

    switch (GetCurrentStateId()) {
    case kWander:
        Wander(dt);
        PlayAnimation("run", false, false, 0, -1);
        AnimationSound("run");
        break;
    case kEvasion:
        Evade(dt);
        PlayAnimation("run", false, false, 0, -1);
        AnimationSound("run");
        break;
    case kPursuit:
        PlayAnimation("run", false, false, 0, -1);
        AnimationSound("run");
        Pursue(dt);
        m_timer += dt;
        if (m_timer > kStuckWindow) {
            if (m_distanceTravelled < kStuckDistance) {
                EnterState(kWander);
                m_soundPlayed = false;
            }
            m_timer = 0.0f;
            m_distanceTravelled = 0.0f;
        }
        break;
    case kFire:
        FacePlayer();
        if (m_firePhase == 1)
            PlayAnimation("fire", true, true, m_values.fire.firstFrame, m_values.fire.secondFrame);
        else if (m_firePhase == 0)
            PlayAnimation("fire_in", true, true, kFireOpenCloseFrame, -1);
        else if (m_firePhase == 2)
            PlayAnimation("fire_out", true, true, kFireOpenCloseFrame, -1);
        AnimationSound("fire");
        break;
    case kMelee: {
        FacePlayer();
        const SPAIAttack& attack = m_meleeAnimation == "melee1" ? m_values.melee1 : m_values.melee2;
        PlayAnimation(m_meleeAnimation, true, true, attack.firstFrame, attack.secondFrame);
        AnimationSound(m_meleeAnimation);
        break;
    }
    case kDeath:
        Die(false);
        break;
    default:
        break;
    }
    BodyMotion();
}

void AI_Entity::FacePlayer()
{
    const SimpleVehicle* proxy = PlayerProxy();
    if (!m_vehicle || !proxy)
        return;
    m_vehicle->setForward((proxy->position() - m_vehicle->position()).normalize());
}

void AI_Entity::BodyMotion()
{
    if (!m_vehicle || !m_object)
        return;
    Vec3 h = m_vehicle->forward();
    h.z = 0.0f;
    h = h.normalize();
    const float angle = SignedAngle(m_referenceDirection, h);
    if (m_bodyDown.z < kUprightDownZ && !m_finished) {
        TurnModel(angle);
        if (RigidBody(m_object)) {
            const float speed = ApproachSpeed(h);
            Physic(m_object)->SetVelocity(h * speed);
            // A body that stands (striking, shooting, stopped at the car) is left to the
            // physics: held still in every step it would stand like a wall against the car's
            // push whatever the masses, and a car with a creature at its nose could not drive on.
            if (!(speed > 0.0f))
                SetApply(m_object, false);
        }
    } else {
        SetApply(m_object, false);
    }
}

// The imposed velocity would push the car as hard as it takes, whatever the masses: a body
// that runs at the car slows down before it and stands at it (and strikes when it can)
// instead of ramming and shoving it away.
float AI_Entity::ApproachSpeed(const Vec3& heading) const
{
    const float speed = m_vehicle->speed();
    if (!(speed > 0.0f))
        return 0.0f;
    const float stop = BodyHalfWidth() + kCarStopMargin;
    const float distance = DistanceToCar(m_vehicle->position(), heading, stop + speed * kArriveTime);
    if (distance < 0.0f)
        return speed;
    return std::min(speed, std::max(distance - stop, 0.0f) / kArriveTime);
}

float AI_Entity::BodyHalfWidth() const
{
    if (!m_object || m_object->GetCollisionBoxes().empty())
        return 0.0f;
    const D3DXVECTOR4& half = m_object->GetCollisionBoxes().front().GetHalfSize();
    return std::hypot(half.x, half.y);
}

void AI_Entity::AirborneTick()
{
    if (m_object->GetPosition().z < 2.0f * m_values.height)
        SetApply(m_object, false);
    StandUp();
    const CPPtr<CPGameObject> player = PlayerObject();
    if (player && player->GetPosition().distance(m_object->GetPosition()) > m_values.despawnRange &&
        !m_vanishReported && !m_deathReported) {
        m_vanished = true;
        Die(true);
    }
}

void AI_Entity::Die(bool removeNow)
{
    m_life = 0.0f;
    if (m_vanished && !m_vanishReported && !m_deathReported) {
        if (CPScriptManager* scripts = GetScriptManager())
            scripts->SendCommandToCategory("level", "enemy_invisible", m_typeName);
        if (AI_Task* task = AI_Task::GetInstance())
            task->DecrementCount(m_typeName);
        m_vanishReported = true;
    }
    char name[16];
    std::snprintf(name, sizeof(name), "death%d", Rand() % 2 + 1);
    if (!m_finished && !m_vanished) {
        PlayAnimation(name, true, false, -1, -1);
        AnimationSound(name);
    }
    m_finished = true;
    if (m_object) {
        if (CPPhysicData* data = Physic(m_object)) {
            data->SetApply(false);
            data->Disable();
        }
        if (CPPhysics* physics = CPPhysics::GetInstance())
            physics->RemoveObject(m_object);
        m_object->SetCollision(false);
        m_object->SetDrawable(kDrawableGroup, m_object->GetDrawable());
    }
    if (removeNow)
        m_remove = true;
}

void AI_Entity::CorpseTick(float dt)
{
    if (m_vanished) {
        if (!m_remove)
            Die(true);
        return;
    }
    m_timer += dt;
    if (m_timer <= kCorpseWait || !m_object)
        return;
    m_sinkTimer += dt;
    m_object->SetShadow(false);
    for (const CPPtr<CPGameObject>& child : m_object->GetChildren())
        child->SetShadowTree(false);
    Vec3 at = m_object->GetPosition();
    at.z -= dt * kSinkSpeed;
    m_object->SetPosition(at);
    m_object->UpdateMatrices();
    if (CPLevel* level = CPLevel::GetInstance())
        level->RefileEnemyObject(m_object);      // its bounds moved within the AI's pass
    if (m_sinkTimer > kSinkTime)
        m_remove = true;
}

bool AI_Entity::IsOnGround()
{
    if (!m_object)
        return false;
    const Vec3 down = Rotate(m_object->GetRotation(), Vec3(0.0f, 0.0f, -1.0f)).normalize();
    // The tilt is the angle between the body's up and the world's: a body on its side has 90
    // degrees (the clamped arc cosine throughout).
    m_tilt = float(SafeAcos(-down.z));
    if (!m_falling && std::fabs(m_tilt) < kStandingTilt)
        StandUp();
    m_bodyDown = down;
    CPLevel* level = CPLevel::GetInstance();
    if (!level || !m_vehicle)
        return false;
    SPLevelQuery query;
    query.ignored = PlayerObject();
    query.start = m_vehicle->position();
    query.direction = down;
    query.length = m_values.height + kGroundMargin;
    if (level->CrossRay(query, true))
        return true;
    // The level's ground is the plane z = 0 over its extent (the land tiles that draw it take no
    // rays): a ray that reaches it there has found the ground.
    const Vec3 end = query.start + query.direction * query.length;
    return end.z <= 0.0f && std::fabs(end.x) <= 0.5f * level->GetWidth() && std::fabs(end.y) <= 0.5f * level->GetDepth();
}

void AI_Entity::StandUp()
{
    m_falling = false;
    CPPhysicsBody* body = RigidBody(m_object);
    if (!body)
        return;                                  // no body: nothing to right
    const float k = m_tilt * kUprightDegreesPerRadian * m_values.uprightGain * kUprightScale;
    const Vec3 u = Rotate(m_object->GetRotation(), Vec3(0.0f, 0.0f, m_values.height));
    body->SetAngularMomentum(Vec3(u.y * k, -u.x * k, 0.0f));
}

void AI_Entity::TurnModel(float angle)
{
    if (!m_object)
        return;
    Vec3 b = Rotate(m_object->GetRotation(), m_referenceDirection);
    b.z = 0.0f;
    const float beta = SignedAngle(m_referenceDirection, b.normalize());
    D3DXQUATERNION q;
    const D3DXVECTOR3 vertical(0.0f, 0.0f, 1.0f);
    D3DXQuaternionRotationAxis(&q, &vertical, angle - beta);
    for (const CPPtr<CPGameObject>& child : m_object->GetChildren()) {
        child->SetRotation(q);
        child->UpdateMatrices();
    }
}

void AI_Entity::PlayAnimation(const std::string& name, bool once, bool force, int32_t first, int32_t second)
{
    if (name == m_animation.name && !force)
        return;
    SPAnimationRequest request;
    request.name = name;
    request.speed = 1.0f;
    request.cycleLimit = once ? 1 : 0;
    request.reportFrame1 = once ? first : -1;
    request.reportFrame2 = once ? second : -1;
    request.startOffset = 0.0f;
    m_animation = request;
    if (m_object)
        m_object->SetAnimation(request, false);
}

void AI_Entity::AnimationSound(const std::string& key)
{
    CNAudio* audio = CNAudio::GetInstance();
    if (key != m_soundAnimation) {
        if (const std::string* previous = m_sounds.Find(m_soundAnimation); previous && audio)
            audio->StopSoundByName(*previous);
    }
    m_soundAnimation = key;
    const std::string* sound = m_sounds.Find(key);
    if (!m_soundPlayed && sound) {
        m_soundPlayed = true;
        if (audio)
            audio->PlaySoundAt(*sound, m_object ? m_object->GetPosition() : m_position);
    }
}

void AI_Entity::OnAnimationEnd()
{
    const std::string name = m_animation.name;
    if (name == "melee1" || name == "melee2") {
        const int32_t count = std::max<int32_t>(m_values.meleeCount, 1);
        const int32_t n = Rand() % count + 1;
        m_meleeAnimation = n == 1 ? "melee1" : "melee2";
        const SPAIAttack& attack = n == 1 ? m_values.melee1 : m_values.melee2;
        PlayAnimation(m_meleeAnimation, true, true, attack.firstFrame, attack.secondFrame);
        OnStateEnd();
    } else if (name == "fire") {
        if (m_firePhase == 1) {
            PlayAnimation("fire", true, true, m_values.fire.firstFrame, m_values.fire.secondFrame);
            OnStateEnd();
        }
    } else if (name == "fire_in") {
        PlayAnimation("fire", true, true, m_values.fire.firstFrame, -1);
        m_firePhase = 1;
    } else if (name == "fire_out") {
        EnterState(kPursuit);
        m_firePhase = 0;
    } else if (name == "death1" || name == "death2") {
        if (m_object)
            m_object->SetCollision(false);
        m_timer = 0.0f;
    }
    m_soundPlayed = false;
}
