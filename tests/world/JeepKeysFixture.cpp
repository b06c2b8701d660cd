#include "JeepKeysFixture.h"

#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"

#include <cmath>

namespace {

constexpr float kRestHeight = 1.04f;             // the jeep's origin standing on its wheels

}   // namespace

void JeepKeysFixture::SetUp()
{
    m_gameScripts = true;
    LevelRunFixture::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(LoadPlayedGame());
    BeforeTheLevelStarts();
    if (HasFatalFailure())
        return;
    level = StartShippedLevel("level1");
    ASSERT_NE(level, nullptr);
}

D3DXQUATERNION JeepKeysFixture::Facing(float angle)
{
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &up, angle + 0.5f * radians::kPi);
    return q;
}

float JeepKeysFixture::Heading(const CPGameObject& car)
{
    const Vec3 f = CPLevel::ForwardAxis(car);
    return std::atan2(f.y, f.x);
}

void JeepKeysFixture::ReleaseDrivingKeys()
{
    for (int key : {kKeyW, kKeyS, kKeyA, kKeyD})
        keyboard.SetKey(key, false);
}

void JeepKeysFixture::PlaceRolling(float x, float y, float angle, float speed)
{
    // A car standing without throttle is held by its wheels until the throttle is given: a
    // moment of W lets go of the hold, as a driver's press would.
    keyboard.SetKey(kKeyW, true);
    Passes(2);
    keyboard.SetKey(kKeyW, false);
    level->PlaceCar(Vec3(x, y, kRestHeight), Facing(angle));
    if (CPPhysicsBody* body = CPPhysicData::For(level->GetPlayer().Get())->GetRigidBody())
        body->SetVelocity(Vec3(std::cos(angle), std::sin(angle), 0.0f) * speed);
}
