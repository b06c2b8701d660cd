// The chase camera: where its eye sits at rest and at speed, the cap on its time step, the yaw
// wrap and the turn toward the target yaw the shorter way.
#include "Render/cameras/PCurrentCamera.h"
#include "world/level/PCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

Vec3 Eye(const CPCamera& camera)
{
    const D3DXVECTOR3 eye = camera.GetRenderCamera()->GetEye();
    return Vec3(eye.x, eye.y, eye.z);
}

// A camera as the level leaves it after loading: distance 30, looking along its yaw.
CPPtr<CPCamera> LoadedCamera(float yaw)
{
    CPPtr<CPCamera> camera = new CPCamera();
    camera->SetDistance(30.0f);
    camera->SetYaw(yaw);
    camera->SetTargetYaw(yaw);
    return camera;
}

}   // namespace

TEST(ChaseCamera, StartsAsTheCurrentCameraWithItsLens)
{
    CPPtr<CPCamera> camera = new CPCamera();
    EXPECT_EQ(GetCurrentCamera(), camera->GetRenderCamera());
    EXPECT_FLOAT_EQ(camera->GetRenderCamera()->GetFieldOfView(), 1.0471976f);
    EXPECT_FLOAT_EQ(camera->GetRenderCamera()->GetNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetRenderCamera()->GetFar(), 500.0f);
    EXPECT_FLOAT_EQ(camera->GetYaw(), -1.5707964f);
    EXPECT_TRUE(camera->IsChanged());
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}

TEST(ChaseCamera, AtRestSitsBehindAndAboveTheTarget)
{
    const float yaws[] = {0.0f, 1.0f, 4.0f};
    for (float yaw : yaws) {
        CPPtr<CPCamera> camera = LoadedCamera(yaw);
        camera->SetTarget(Vec3(10, -20, 0.1f));
        camera->Update(1.0f / 60.0f);
        const Vec3 offset = Eye(*camera) - Vec3(10, -20, 0.1f);
        EXPECT_NEAR(offset.z, 22.98133f, 1e-3f) << yaw;
        EXPECT_NEAR(std::hypot(offset.x, offset.y), 19.28363f, 1e-3f) << yaw;
        // Behind: opposite to the direction of the yaw.
        EXPECT_NEAR(offset.x * std::cos(yaw) + offset.y * std::sin(yaw), -19.28363f, 1e-3f) << yaw;
        const D3DXVECTOR3 up = camera->GetRenderCamera()->GetUp();
        EXPECT_NEAR(up.z, std::sin(CPCamera::kPitch), 1e-5f) << yaw;
        EXPECT_NEAR(up.x, std::cos(CPCamera::kPitch) * std::cos(yaw), 1e-5f) << yaw;
    }
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}

TEST(ChaseCamera, FallsBackWithSpeedAndCapsItsStep)
{
    CPPtr<CPCamera> camera = LoadedCamera(0.0f);
    camera->SetPullTarget(-0.01f * 50.0f);
    for (int i = 0; i < 600; ++i)
        camera->Update(1.0f / 60.0f);
    EXPECT_NEAR(Eye(*camera).length(), 45.0f, 1e-2f) << "30 + 0.3 x 50";

    CPPtr<CPCamera> longFrame = LoadedCamera(0.0f), cappedFrame = LoadedCamera(0.0f);
    for (CPCamera* c : {longFrame.Get(), cappedFrame.Get()}) {
        c->SetPullTarget(-0.5f);
        c->SetTurnRate(2.0f);
    }
    longFrame->Update(0.5f);
    cappedFrame->Update(0.1f);
    EXPECT_FLOAT_EQ(longFrame->GetPull(), -0.25f);
    EXPECT_FLOAT_EQ(longFrame->GetPull(), cappedFrame->GetPull());
    EXPECT_FLOAT_EQ(longFrame->GetYaw(), cappedFrame->GetYaw());
    EXPECT_FLOAT_EQ(longFrame->GetYaw(), 0.2f);
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}

TEST(ChaseCamera, KeepsTheYawWithinOneTurn)
{
    CPPtr<CPCamera> camera = LoadedCamera(-1.0f);
    camera->SetTargetYaw(kTwoPi - 1.0f);
    camera->Update(1.0f / 60.0f);
    EXPECT_NEAR(camera->GetYaw(), kTwoPi - 1.0f, 1e-5f);

    camera->SetYaw(3.0f * kTwoPi + 0.5f);
    camera->SetTargetYaw(0.5f);
    camera->Update(1.0f / 60.0f);
    EXPECT_NEAR(camera->GetYaw(), 0.5f, 1e-4f);
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}

TEST(ChaseCamera, TurnsTowardItsTargetTheShorterWay)
{
    const struct { float from, to, turn; } cases[] = {
        {0.1f, kTwoPi - 0.1f, -0.2f}, {kTwoPi - 0.1f, 0.1f, 0.2f}, {0.0f, 1.5f, 1.5f},
        {1.0f, 1.0f, 0.0f}, {0.0f, 3.5f, 3.5f - kTwoPi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CPCamera::ShorterTurn(c.from, c.to), c.turn, 1e-5f) << c.from << " to " << c.to;

    // Across 0: from 0.2 to 2 pi - 0.2 by way of 0, never round through pi.
    CPPtr<CPCamera> camera = LoadedCamera(0.2f);
    camera->SetTargetYaw(kTwoPi - 0.2f);
    float farthest = 0.0f;
    for (int i = 0; i < 180; ++i) {
        camera->Update(1.0f / 60.0f);
        farthest = std::max(farthest, std::fabs(CPCamera::ShorterTurn(0.0f, camera->GetYaw())));
    }
    EXPECT_LE(farthest, 0.2f + 1e-4f) << "it stays between the two, no overshoot";
    EXPECT_NEAR(CPCamera::ShorterTurn(camera->GetYaw(), kTwoPi - 0.2f), 0.0f, 0.02f) << "there within 3 s";

    // Set directly, the yaw takes effect at once.
    camera->SetYaw(2.0f);
    camera->Update(0.0f);
    EXPECT_FLOAT_EQ(camera->GetYaw(), 2.0f);
    SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
}
