// PLevelUpdate.cpp - the running level's frame: the level timer, the active area around the
// car, the car, the listener, the checkpoints, the heading the AI and the camera follow, and
// what the frame draws.
#include "world/level/PLevel.h"

#include "AI/AI_Task.h"
#include "Render/materials/PMaterial.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Sound/NAudio.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/math/PD3DXMath.h"
#include "world/PWorldCommands.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kCameraHeight = 0.1f;
constexpr float kPullPerSpeed = -0.01f;

D3DXMATRIX RotationOf(const CPGameObject& node)
{
    D3DXQUATERNION q = node.GetRotation();
    D3DXQuaternionNormalize(&q, &q);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

D3DVECTOR ToD3D(const Vec3& v) { return D3DVECTOR{v.x, v.y, v.z}; }

bool Sees(const CPPerspectiveCamera* camera, const CPGameObject& node)
{
    return camera && camera->IsVisible(node.GetBounds().GetMin(), node.GetBounds().GetMax());
}

}   // namespace

Vec3 CPLevel::ForwardAxis(const CPGameObject& car)
{
    const D3DXMATRIX m = RotationOf(car);
    return Vec3(-m._21, -m._22, -m._23);
}

Vec3 CPLevel::UpAxis(const CPGameObject& car)
{
    const D3DXMATRIX m = RotationOf(car);
    return Vec3(m._31, m._32, m._33);
}

float CPLevel::Heading(const Vec3& forward, float previous, Vec3* flat)
{
    const Vec3 ground(forward.x, forward.y, 0.0f);
    const float length = ground.length();
    // A car on its nose (or its tail) has no heading of its own: it keeps the last one.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return previous;
    const Vec3 f = ground / length;
    if (flat)
        *flat = f;
    float heading = std::acos(std::clamp(f.x, -1.0f, 1.0f));
    if (f.y < 0.0f)
        heading = -heading;
    return heading;
}

void CPLevel::Update()
{
    if (EndIfPhysicsRanOut())
        return;
    // 1. The level timer; "level_failed" goes out once per level.
    m_timeLeft -= g_frameDelta;
    if (m_timeLeft < 0.0f && !m_failed) {
        m_timeLeft = 0.0f;
        Fail();
    }
    UpdateActiveArea();
    if (!m_player)
        return;
    m_player->Update();
    KeepCarInLevel();
    const Vec3 p = m_player->GetPosition();
    if (m_root)
        m_root->UpdateActive(p.x, p.y, kActiveRange);
    if (m_camera)
        m_camera->SetTarget(Vec3(p.x, p.y, kCameraHeight));

    // The listener faces along the car with the car's up as its top: a sound on the car's right
    // is heard on the right.
    if (CNAudio* audio = CNAudio::GetInstance()) {
        audio->SetListenerOrientation(ToD3D(ForwardAxis(*m_player)), ToD3D(UpAxis(*m_player)));
        audio->SetListenerPosition(ToD3D(p), D3DVECTOR{0.0f, 0.0f, 0.0f});
    }

    // The shown checkpoint: drawn when seen, passed within sqrt(8) units (heights ignored).
    DrawCheckpoint();
    m_route.PassNear(p);

    // The heading, the car's speed and the AI's view of the car.
    Vec3 flat(std::cos(m_heading), std::sin(m_heading), 0.0f);
    m_heading = Heading(ForwardAxis(*m_player), m_heading, &flat);
    const CPCar* car = CPCar::Of(m_player.Get());
    m_carSpeed = car ? car->GetSpeed() : 0.0f;
    if (AI_Task* ai = AI_Task::GetInstance())
        ai->UpdatePlayerVehicle(CPPtr<CPGameObject>(m_player), &flat,
                                m_player->GetThrottle() < 0.0f ? m_carSpeed : -m_carSpeed);

    if (m_camera) {
        float yaw = m_heading;
        while (yaw > radians::kTwoPi)
            yaw -= radians::kTwoPi;
        while (yaw < 0.0f)
            yaw += radians::kTwoPi;
        m_camera->SetTargetYaw(yaw);
        m_camera->SetPullTarget(kPullPerSpeed * m_carSpeed);
        m_camera->Update();
    }
    DrawFrame();
}

void CPLevel::Fail()
{
    if (m_failed)
        return;
    world_commands::SendToCategory("main", "level_failed", "");
    m_failed = true;
}

bool CPLevel::EndIfPhysicsRanOut()
{
    const CPPhysics* physics = CPPhysics::GetInstance();
    if (!physics || !physics->RanOutOfMemory())
        return false;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s ran out of memory in its physics world; the level ends\n",
                    m_name.c_str());
    Stop();                                      // the damaged world goes with the physics' stop
    Fail();
    return true;
}

void CPLevel::DrawCheckpoint()
{
    CPPtr<CPGameObject> shown = m_route.GetShown();
    if (!shown)
        return;
    CPRender* render = CPRender::GetInstance();
    CPPtr<CPRenderBlock> block = render ? render->GetRenderBlock() : CPPtr<CPRenderBlock>();
    CPPtr<CPPerspectiveCamera> camera = m_camera ? m_camera->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
    if (block && Sees(camera.Get(), *shown)) {
        block->AddObjectTree(shown.Get());
        if (shown->CastsShadow())
            block->AddShadowCasterTree(render->GetShadowMaterial().Get(), shown.Get());
    }
}

void CPLevel::DrawFrame()
{
    CPRender* render = CPRender::GetInstance();
    CPPtr<CPRenderBlock> block = render ? render->GetRenderBlock() : CPPtr<CPRenderBlock>();
    CPPtr<CPPerspectiveCamera> camera = m_camera ? m_camera->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
    if (!block || !camera)
        return;
    CPMaterial* shadow = render->GetShadowMaterial().Get();
    auto draw = [&](CPGameObject* node) {
        block->AddObjectTree(node);
        block->AddShadowCasterTree(shadow, node);
    };
    for (const CPPtr<CPGameObject>& object : m_active)
        if (Sees(camera.Get(), *object))
            draw(object.Get());
    for (const CPPtr<CPGameObject>& enemy : m_enemies)
        if (Sees(camera.Get(), *enemy))
            draw(enemy.Get());
    draw(m_player.Get());
    if (m_root)
        m_root->Draw(*camera, *block);
}

void CPLevel::TakeOutOfPlay(CPGameObject& object)
{
    object.Deactivate();
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->RemoveObject(&object);
    if (CPPhysicData* data = CPPhysicData::For(&object))
        data->Disable();
}

void CPLevel::ParkActive(CPPtr<CPGameObject> object)
{
    TakeOutOfPlay(*object);
    ParkObject(std::move(object));               // outside the grid: dropped from the level
}

void CPLevel::UpdateActiveArea()
{
    if (!m_player)
        return;
    const Vec3 p = m_player->GetPosition();
    for (auto it = m_active.begin(); it != m_active.end();) {
        const Vec3& o = (*it)->GetPosition();
        if (IsBelowGround(**it)) {               // fell out of the level: dropped from it
            CPPtr<CPGameObject> object = *it;
            it = m_active.erase(it);
            TakeOutOfPlay(*object);
        } else if (std::fabs(o.x - p.x) > kActiveRange || std::fabs(o.y - p.y) > kActiveRange) {
            CPPtr<CPGameObject> object = *it;
            it = m_active.erase(it);
            ParkActive(object);
        } else {
            ++it;
        }
    }
    WakeNear(p);
}

// Only parked objects inside the square wake: one beyond it stays in its cell rather than being
// woken here and parked again next frame with a new body each time.
void CPLevel::WakeNear(const Vec3& car)
{
    CPObjectList woken;
    m_grid.TakeNear(car, kActiveRange, woken);
    if (woken.empty())
        return;
    const auto first = woken.begin();
    m_active.splice(m_active.end(), woken);
    CPPhysics* physics = CPPhysics::GetInstance();
    for (auto it = first; it != m_active.end(); ++it) {
        if (CPPhysicData* data = CPPhysicData::For(it->Get()))
            data->Enable();
        if (physics)
            physics->AddObject(it->Get());
        (*it)->Activate(kWakePriority);
    }
}

void CPLevel::SetWeaponPos(const Vec3* aimPoint, CPPtr<CPGameObject> target)
{
    if (m_player)
        m_player->AimWeapon(aimPoint, std::move(target));
}
