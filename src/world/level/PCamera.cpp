#include "world/level/PCamera.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/PRender.h"
#include "core/PGlobalTimer.h"

#include <algorithm>
#include <cmath>

namespace {

// Pulls the turn toward the target yaw: with the decay 5.7 per second the turn is critically
// damped when the spring is (5.7 / 2) squared.
constexpr float kTurnSpring = CPCamera::kTurnDecay * CPCamera::kTurnDecay / 4.0f;

float WrapYaw(float yaw)
{
    while (yaw > radians::kTwoPi)
        yaw -= radians::kTwoPi;
    while (yaw < 0.0f)
        yaw += radians::kTwoPi;
    return yaw;
}

}   // namespace

CPCamera::CPCamera()
{
    m_renderCamera = new CPPerspectiveCamera();
    SetCurrentCamera(m_renderCamera);
    m_renderCamera->SetFieldOfView(kFieldOfView);
    m_renderCamera->SetNear(kNear);
    m_renderCamera->SetFar(kFar);
    m_renderCamera->SetUp(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

CPCamera::~CPCamera()
{
    // The current camera goes with its level: a deleted level's camera kept there would live on
    // until the program ends.
    if (GetCurrentCamera().Get() == m_renderCamera.Get())
        SetCurrentCamera(CPPtr<CPPerspectiveCamera>());
    m_renderCamera.Reset();
}

float CPCamera::ShorterTurn(float from, float to)
{
    const float d = to - from;
    float best = d;
    for (float candidate : {d - radians::kTwoPi, d + radians::kTwoPi}) {
        if (std::fabs(candidate) < std::fabs(best))
            best = candidate;
    }
    return best;
}

void CPCamera::Update()
{
    Update(g_frameDelta);
}

void CPCamera::Update(float delta)
{
    const float dt = std::min(delta, kMaxStep);
    m_yaw = WrapYaw(m_yaw + dt * m_turnRate);
    m_turnRate += kTurnSpring * ShorterTurn(m_yaw, m_targetYaw) * dt;
    m_turnRate *= 1.0f - kTurnDecay * dt;
    m_pull += (m_pullTarget - m_pull) * dt * kPullRate;

    m_renderCamera->SetTarget(m_target);
    const float d = m_distance - kPullDistance * m_pull;
    const float s = std::sin(kPitch);
    const float c = std::cos(kPitch);
    const float cy = std::cos(m_yaw);
    const float sy = std::sin(m_yaw);
    m_renderCamera->SetEye(D3DXVECTOR3(m_target.x - d * s * cy, m_target.y - d * s * sy, m_target.z + d * c));
    m_renderCamera->SetUp(D3DXVECTOR3(c * cy, c * sy, s));
    m_renderCamera->Update();
}

void CPCamera::Attach(int layer)
{
    if (CPRender* render = CPRender::GetInstance())
        render->SetLayerCamera(layer, m_renderCamera);
}
