// PShot.cpp - the shot base: sound parameter, facing rule, launch and the clone's sound.
#include "world/shots/PShot.h"

#include "Render/PRender.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "base/PLog.h"
#include "core/PTokenizer.h"
#include "scene/PGeometry.h"

#include <cmath>

// The drawable is kept as m_ownDrawable as well as set as the mesh drawable, so the typed handle
// stays even after CopyModel replaces the node's drawable.
CPShot::CPShot(const std::string& prototypeName)
    : CPGameObject(kNodeName), m_prototypeName(prototypeName)
{
    m_ownDrawable = new CPRenderObject(this);
    SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(m_ownDrawable.Get()));
}

CPShot::~CPShot() = default;

bool CPShot::CheckCount(int count, int limit, const char* what) const
{
    // Both bounds count as inside. With a limit of 1000, a count of 1000 passes, while -1 or 1001
    // is logged and the line refused.
    if (count >= 0 && count <= limit)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] %s %d outside 0..%d; line refused\n", m_prototypeName.c_str(), what, count,
                    limit);
    return false;
}

void CPShot::LogGuardedValue(const char* what, double value, const char* effect) const
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] %s %g: %s\n", m_prototypeName.c_str(), what, value, effect);
}

bool CPShot::Init(const std::vector<std::string>& params)
{
    if (params.empty())
        return true;
    // The sound parameter is always the last one, so a kind's own parameters never shift it. Only
    // the part before the first comma names the file.
    m_soundParam = params.back();
    std::vector<std::string> fields = CPTokenizer::Split(m_soundParam, ",");
    m_soundParam = fields.empty() ? std::string() : fields[0];
    const std::string mode = fields.size() > 1 ? fields[1] : std::string();
    // "none" returns before the 2-D flag and the sound are touched, so both keep whatever they
    // held before.
    if (m_soundParam == kNoSound)
        return true;

    // Any mode word but "2d", and no mode at all, picks a 3-D sound. The flag is set even when no
    // sound cache exists.
    m_sound2D = mode == k2DMode;
    CNSoundCache* cache = CNSoundCache::GetInstance();
    m_sound = cache ? cache->GetSound(m_soundParam, m_sound2D ? kSound2D : kSound3D, false)
                    : CPPtr<CNSound>();
    return true;
}

D3DXQUATERNION CPShot::FacingRotation(const Vec3& direction)
{
    D3DXVECTOR3 d = direction, n;
    D3DXVec3Normalize(&n, &d);
    if (n.x == 0.0f && n.z == 0.0f) {
        // The general rule's axis vanishes here: +Y turns half a turn about Z, -Y and the zero
        // vector leave the model as it is.
        if (n.y > 0.0f)
            return D3DXQUATERNION(0.0f, 0.0f, 1.0f, 0.0f);
        return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // acos(-n.y) is the angle between the model's -Y axis and n. For example, n = (0, 0, 1) gives
    // angle -pi/2 about axis (1, 0, 0), which carries (0, -1, 0) onto (0, 0, 1).
    const float angle = -static_cast<float>(SafeAcos(-n.y));
    const D3DXVECTOR3 axis(n.z, 0.0f, -n.x);                 // Y x n
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    return rotation;
}

void CPShot::Launch(const Vec3* position, const Vec3* direction, float value,
                    CPPtr<CPGameObject> owner, const void* extra)
{
    // These stores come first because PlayLaunchSound places a 3-D sound at m_startPosition.
    m_launchValue = value;
    m_startPosition = position ? *position : Vec3();
    m_direction = direction ? *direction : Vec3();

    SetRotation(FacingRotation(m_direction));                // marks the matrices, tells physics
    ClearVertexRefresh();
    PlayLaunchSound();
}

void CPShot::PlayLaunchSound()
{
    if (!m_sound)
        return;
    if (!m_sound2D)
        CNAudio::SetSound3DParams(m_sound, m_startPosition, D3DVECTOR{0.0f, 0.0f, 0.0f});
    // Clones share one sound, so stopping and rewinding first restarts it from the beginning even
    // while an earlier launch is still playing it.
    m_sound->Stop();
    m_sound->Rewind();
    m_sound->Play(0, 0);
}

void CPShot::CopySoundTo(CPShot& target) const
{
    target.m_sound = m_sound;
    target.m_sound2D = m_sound2D;
}

bool CPShot::CopyModel(const std::string& description)
{
    CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance();
    if (!loader)
        return false;
    CPPtr<CPGameObject> model;
    loader->Load(model, description, kModelLayer);
    if (!model)
        return false;
    CopyFrom(model);
    return true;
}

void CPShot::AddFrameLight(const D3DLIGHT9& light)
{
    CPRender* render = CPRender::GetInstance();
    // Once the renderer holds kMaxLights lights, further glows of this frame are dropped without a
    // log.
    if (render && render->GetLightCount() < CPRender::kMaxLights)
        render->AddLight(light);
}
