// PLevelFallen.cpp - what the level does with a body that ended below its ground (the fog ring
// holds everything in, but a bug or a mod's level may still let something through): the car is
// put back at its last safe place, a moving object is dropped from the level as one that left
// its rectangle. (An enemy below the ground vanishes by its own rule, in the AI.)
#include "world/level/PLevel.h"

#include "base/PLog.h"
#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"

#include <cmath>

namespace {

constexpr float kSafeHeight = 3.0f;              // a car's origin above this is in the air
// An origin (a body's centre of mass) this far below the ground has fallen through or off it;
// the unit of slack spares a body whose origin sits at its foot and sinks a little.
constexpr float kFallenDepth = -1.0f;
constexpr float kSafeUpright = 0.9f;             // the up axis's z of a car on its wheels

}   // namespace

bool CPLevel::IsBelowGround(const CPGameObject& object)
{
    return object.GetPosition().z < kFallenDepth;
}

bool CPLevel::IsSafeCarPlace(const CPGameObject& car) const
{
    const Vec3& p = car.GetPosition();
    const float x = GetWidth() * 0.5f - kBorderDepth;
    const float y = GetDepth() * 0.5f - kBorderDepth;
    return std::fabs(p.x) < x && std::fabs(p.y) < y && p.z > 0.0f && p.z < kSafeHeight &&
           UpAxis(car).z > kSafeUpright;
}

void CPLevel::KeepCarInLevel()
{
    if (!m_player || m_player->IsDead())
        return;
    if (IsSafeCarPlace(*m_player)) {
        m_safeCarPosition = m_player->GetPosition();
        m_safeCarRotation = m_player->GetRotation();
        return;
    }
    if (!IsBelowGround(*m_player))
        return;
    const Vec3 fell = m_player->GetPosition();
    const Vec3 back(m_safeCarPosition.x, m_safeCarPosition.y, kCarStartHeight);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: the car fell below the ground at (%.1f, %.1f, %.1f); put back at (%.1f, %.1f)\n",
                    double(fell.x), double(fell.y), double(fell.z), double(back.x), double(back.y));
    PlaceCar(back, m_safeCarRotation);
}

void CPLevel::PlaceCar(const Vec3& position, const D3DXQUATERNION& rotation)
{
    if (!m_player)
        return;
    m_player->SetPosition(position);
    m_player->SetRotation(rotation);
    m_player->UpdateMatrices();
    const CPPhysicData* data = CPPhysicData::For(m_player.Get());
    if (CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr) {
        body->SetPos(position);
        body->SetRotation(rotation);
        body->SetVelocity(Vec3());
        body->SetAngularMomentum(Vec3());
    }
}
