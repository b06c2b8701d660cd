// PSExplosion.cpp - the explosion.
#include "world/shots/PSExplosion.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "core/PTokenizer.h"
#include "physics/PPhysicData.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGeometry.h"
#include "world/level/PCamera.h"
#include "world/level/PLevel.h"
#include "world/shots/PShotHit.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"
#include "world/shots/PWeaponsSystem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kGlowScale = 7.0f;
constexpr float kGlowHeight = 10.0f;
constexpr const char* kChildName = "explosion";
}

// The quiet flag is fixed at construction and copied into every clone; it decides whether Blast
// sets fire to objects and is handed to Damage.
CPSExplosion::CPSExplosion(const std::string& prototypeName, bool quiet) : CPShot(prototypeName), m_quiet(quiet)
{
    SetStatic(false);
}

// Frames run row by row, columns inside each row. For a 4 x 2 sheet, index 5 is row 1, column 1,
// giving u 0.25..0.5 and v 0.5..1.0. The table always holds columns x rows entries, which Init
// stores as m_frameCount, so any frame index below m_frameCount is valid.
std::vector<CPSExplosion::SPFrame> CPSExplosion::FrameTable(int columns, int rows)
{
    std::vector<SPFrame> frames;
    if (columns < 1 || rows < 1)
        return frames;
    frames.reserve(size_t(columns) * size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            frames.push_back({float(c) / float(columns), float(r) / float(rows), float(c + 1) / float(columns),
                              float(r + 1) / float(rows)});
    return frames;
}

bool CPSExplosion::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    const int columns = p.GetInt(7);
    const int rows = p.GetInt(8);
    m_framesPerSecond = p.GetFloat(9);
    m_layerCount = p.GetInt(11);
    // These checks come before any child node is made, so a refused line leaves the shot without
    // sprites. The negated comparison also refuses a NaN frame rate.
    if (columns < 1 || rows < 1 || !(m_framesPerSecond > 0.0f) || columns > 256 || rows > 256) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "CPSExplosion: \"%s\": sheet %d x %d, %g frames a second; line refused",
                        GetPrototypeName().c_str(), columns, rows, double(m_framesPerSecond));
        return false;
    }
    // Both burst counts are checked here, before they are stored, so Emit's loops never run past
    // their caps.
    if (!CheckCount(m_layerCount, kMaxLayers, "layer count") || !CheckCount(p.GetInt(16), kMaxBurst, "first burst") ||
        !CheckCount(p.GetInt(18), kMaxBurst, "second burst"))
        return false;
    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    // The sheet material is fetched once and shared by every layer sprite. Without a material
    // manager the layers get an empty material.
    const CPPtr<CPMaterial> layerMaterial =
        materials ? materials->GetMaterial(kLayerKey, "light.fx", {p.GetString(1)}) : CPPtr<CPMaterial>();
    // Empty entries are dropped, so "a,,b" spawns only a and b.
    for (const std::string& name : CPTokenizer::Split(p.GetString(2), ","))
        if (!name.empty())
            m_spawnNames.push_back(name);
    m_spareName = p.GetString(3);
    m_debrisSpeed = p.GetFloat(4);
    m_pushForce = p.GetFloat(5);
    m_damageFactor = p.GetFloat(6);
    m_frameCount = columns * rows;
    m_size = p.GetFloat(10);
    const float sizeStep = p.GetFloat(12);
    const float heightStep = p.GetFloat(13);
    const std::vector<std::string> colour = CPTokenizer::Split(p.GetString(14), ",");
    // Missing colour parts default to 0: "1,0.5" gives r 1, g 0.5, b 0. Alpha is always 1.
    for (size_t i = 0; i < 3; ++i)
        m_baseColour[i] = i < colour.size() ? float(std::atof(colour[i].c_str())) : 0.0f;
    m_baseColour[3] = 1.0f;
    m_firstType = p.GetString(15);
    m_firstCount = p.GetInt(16);
    m_secondType = p.GetString(17);
    m_secondCount = p.GetInt(18);
    m_centreType = p.GetString(19);

    m_light = {};
    m_light.Type = D3DLIGHT_POINT;
    m_light.Diffuse = {m_baseColour[0], m_baseColour[1], m_baseColour[2], 1.0f};
    m_light.Specular = m_light.Diffuse;
    // The range grows with the size, and the linear attenuation is 1/(3 x size). For size 6 the
    // range is 18 and Attenuation1 is about 0.056. A zero size leaves attenuation 0 and avoids a
    // division by zero.
    m_light.Range = 3.0f * m_size;
    m_light.Attenuation1 = m_size != 0.0f ? (1.0f / m_size) * 0.33333334f : 0.0f;
    m_frames = FrameTable(columns, rows);
    // The explosion's own node gets an empty drawable; only its children draw.
    SetDrawable(kDrawableGroup, CPPtr<IPMMObject>());

    GetLog().Printf(EPLogLevel::Note, EPLogTag::Weapons, "layers %d\n", m_layerCount);
    // Layer i shrinks by i x size step and rises by i x height step. With size 10, step 2 and
    // three layers, the sizes are 10, 8 and 6, and the glow is 7 x (10 - 3 x 2) = 28.
    for (int i = 0; i < m_layerCount; ++i) {
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Weapons, "num %d\n", i);
        CPPtr<CPGameObject> node(new CPGameObject(kChildName));
        CPPtr<CPSprite> sprite(new CPSprite(m_size - float(i) * sizeStep));
        sprite->SetOwner(node);
        sprite->SetMaterial(layerMaterial);
        // A random spin per layer keeps stacked layers from showing the same frame at the same
        // angle.
        sprite->SetAngle(CPShotRandom::Uniform(0.0f, radians::kTwoPi));
        sprite->SetTextureRect(m_frames[0].u0, m_frames[0].v0, m_frames[0].u1, m_frames[0].v1);
        node->SetDrawable(kDrawableSprite, CPPtr<IPMMObject>(sprite.Get()));
        node->SetPosition(Vec3(0.0f, 0.0f, float(i) * heightStep));
        // The index is read before AddChild, so it is the position this node takes among the
        // children. TakeChildren and GetGlowNode find the node again by that number.
        m_layerIndex.push_back(GetChildren().size());
        AddChild(node);
    }
    CPPtr<CPGameObject> glow(new CPGameObject(kChildName));
    CPPtr<CPSprite> glowSprite(new CPSprite(kGlowScale * (m_size - float(m_layerCount) * sizeStep)));
    glowSprite->SetOwner(glow);
    if (materials)
        glowSprite->SetMaterial(materials->GetMaterial(kGlowKey, "particle_light.fx", {"glow_shot.tga"}));
    glow->SetDrawable(kDrawableSprite, CPPtr<IPMMObject>(glowSprite.Get()));
    glow->SetPosition(Vec3(0.0f, 0.0f, kGlowHeight));
    m_glowIndex = GetChildren().size();
    AddChild(glow);
    // TakeChildren needs every index recorded first, so it runs after both loops.
    TakeChildren();
    UpdateMatrices();
    return CPShot::Init(params);
}

void CPSExplosion::TakeChildren()
{
    // Sprites are taken from this object's own children at the recorded indices. A clone therefore
    // holds pointers into its own tree, not the prototype's. An index past the end, or a drawable
    // that is not a CPSprite, leaves an empty slot that Update skips.
    const std::vector<CPPtr<CPGameObject>>& children = GetChildren();
    m_layerSprites.clear();
    for (size_t index : m_layerIndex)
        m_layerSprites.push_back(index < children.size()
                                     ? CPPtr<CPSprite>(dynamic_cast<CPSprite*>(children[index]->GetDrawable().Get()))
                                     : CPPtr<CPSprite>());
    m_glowSprite = m_glowIndex < children.size()
                       ? CPPtr<CPSprite>(dynamic_cast<CPSprite*>(children[m_glowIndex]->GetDrawable().Get()))
                       : CPPtr<CPSprite>();
}

CPGameObject* CPSExplosion::GetGlowNode() const
{
    const std::vector<CPPtr<CPGameObject>>& children = GetChildren();
    return m_glowIndex < children.size() ? children[m_glowIndex].Get() : nullptr;
}

CPPtr<CPShot> CPSExplosion::Clone()
{
    // A fresh instance with the prototype's name and quiet flag; CopyTo fills in the rest.
    CPPtr<CPSExplosion> shot(new CPSExplosion(GetPrototypeName(), m_quiet));
    CopyTo(*shot);
    return shot;
}

void CPSExplosion::CopyTo(CPSExplosion& target) const
{
    CopySoundTo(target);
    // The child tree is copied first, because TakeChildren below reads the target's children at
    // the copied indices.
    target.CopyFrom(CPPtr<CPGameObject>(const_cast<CPSExplosion*>(this)));
    target.m_spawnNames = m_spawnNames;
    target.m_debrisSpeed = m_debrisSpeed;
    target.m_pushForce = m_pushForce;
    target.m_damageFactor = m_damageFactor;
    std::copy(m_baseColour, m_baseColour + 4, target.m_baseColour);
    target.m_light = m_light;
    target.m_frameCount = m_frameCount;
    target.m_framesPerSecond = m_framesPerSecond;
    // A clone always starts on the first frame, whatever frame the source reached.
    target.m_currentFrame = 0;
    target.m_layerCount = m_layerCount;
    target.m_spareName = m_spareName;
    target.m_size = m_size;
    target.m_centreType = m_centreType;
    target.m_secondType = m_secondType;
    target.m_secondCount = m_secondCount;
    target.m_firstType = m_firstType;
    target.m_firstCount = m_firstCount;
    target.m_quiet = m_quiet;
    target.m_frames = m_frames;
    target.m_layerIndex = m_layerIndex;
    target.m_glowIndex = m_glowIndex;
    target.TakeChildren();
    // Each of the clone's layers is rewound to frame 0 so its first draw matches a fresh launch.
    for (const CPPtr<CPSprite>& sprite : target.m_layerSprites)
        if (sprite && !m_frames.empty())
            sprite->SetTextureRect(m_frames[0].u0, m_frames[0].v0, m_frames[0].u1, m_frames[0].v1);
}

void CPSExplosion::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>,
                          const void*)
{
    // A null position or direction falls back to a default Vec3.
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    SetPosition(p);
    m_currentFrame = 0;
    m_elapsed = 0.0f;
    // The light sits half the direction back from the blast point: p (10,0,0) with d (2,0,0) puts
    // it at (9,0,0).
    const Vec3 lightAt = p - d * 0.5f;
    m_light.Position = {lightAt.x, lightAt.y, lightAt.z};
    m_lastSmokeTime = -0.07f;
    m_smoke = false;
    // The full colour is restored here because Update dims the light on every frame of the glow.
    m_light.Diffuse = {m_baseColour[0], m_baseColour[1], m_baseColour[2], 1.0f};
    m_light.Specular = m_light.Diffuse;
    if (CPGameObject* glow = GetGlowNode())
        glow->SetVisible(true);
    // Emit and Blast both use the launch point, so SetPosition has already run. Blast needs a
    // level and does nothing without one.
    Emit(p);
    Blast(p);                                    // nothing without a level
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
        SPParticleDesc centre;
        centre.type = m_centreType;
        centre.position = p;
        centre.velocity = Vec3(0.0f, 0.0f, CPShotRandom::Uniform(0.0f, radians::kTwoPi));
        centre.startSize = 2.0f * m_size;
        centre.growth = CPShotRandom::Uniform(0.4f, 2.2f);
        centre.life = 30.0f;
        centre.fade = true;
        particles->AddParticle(centre);
    }
    // The base launch gets the local copies, so the pointers passed in are not read again. The
    // owner and extra data are not passed on.
    CPShot::Launch(&p, &d, value, CPPtr<CPGameObject>(), nullptr);
    UpdateMatrices();
}

void CPSExplosion::Emit(const Vec3& p)
{
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
        SPParticleDesc desc;
        desc.type = m_firstType;
        desc.startSize = 0.7f;
        // First burst: each particle starts 0.9 x size from p along the +Z offset turned by a
        // random rotation, rises at 0.5..3 with a small sideways drift, grows fast and lives under
        // a second.
        for (int i = 0; i < m_firstCount; ++i) {
            desc.position = p + CPShotRandom::Turn(CPShotRandom::Rotation(), Vec3(0.0f, 0.0f, 0.9f * m_size));
            const float vx = CPShotRandom::Uniform(-0.2f, 0.2f);
            const float vy = CPShotRandom::Uniform(-0.2f, 0.2f);
            desc.velocity = Vec3(vx, vy, CPShotRandom::Uniform(0.5f, 3.0f));
            desc.growth = CPShotRandom::Uniform(5.4f, 7.2f);
            desc.life = CPShotRandom::Uniform(0.5f, 0.9f);
            particles->AddParticle(desc);
        }
        // The same desc is reused. The downward acceleration is set only now, so it applies to the
        // second burst alone.
        desc.type = m_secondType;
        desc.startSize = 2.7f;
        desc.acceleration = Vec3(0.0f, 0.0f, -2.0f);
        // Second-burst particles start in a square of half side size/4 around p; size 8 gives
        // offsets of -2..2 in x and y.
        const float quarter = m_size / 4.0f;
        for (int i = 0; i < m_secondCount; ++i) {
            const float px = CPShotRandom::Uniform(-quarter, quarter);
            const float py = CPShotRandom::Uniform(-quarter, quarter);
            desc.position = p + Vec3(px, py, 0.0f);
            const float vx = CPShotRandom::Uniform(-0.4f, 0.4f);
            const float vy = CPShotRandom::Uniform(-0.4f, 0.4f);
            desc.velocity = Vec3(vx, vy, CPShotRandom::Uniform(4.5f, 5.0f));
            desc.growth = CPShotRandom::Uniform(0.4f, 2.2f);
            desc.life = CPShotRandom::Uniform(2.2f, 4.2f);
            particles->AddParticle(desc);
        }
    }
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        const Vec3 from = p + Vec3(0.0f, 0.0f, 0.5f);
        // Each spawn name is launched once, from 0.5 above p, along a randomly turned vector whose
        // length is 0.8..1.2 x debris speed. The launch value is -1.
        for (const std::string& name : m_spawnNames) {
            const D3DXMATRIX r = CPShotRandom::Rotation();
            const Vec3 along = CPShotRandom::Turn(r, Vec3(0.0f, 0.0f, CPShotRandom::Uniform(0.8f, 1.2f) * m_debrisSpeed));
            weapons->Spawn(name, &from, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
        }
    }
}

void CPSExplosion::Blast(const Vec3& p)
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return;
    // Radius 1.5 x size: size 4 gives 6. An object 2 away is pushed by 3 x push force x 4 and
    // damaged by 4 x damage factor.
    const float radius = kBlastScale * m_size;
    CPObjectList found;
    level->GetObjectsInRadius(&p, radius, &found);
    for (const CPPtr<CPGameObject>& object : found) {
        if (!object)
            continue;
        // Fire is set on every object found unless quiet, even on those skipped below.
        if (!m_quiet)
            object->AddFlame(0.0f);
        const CPPhysicData* data = CPPhysicData::Of(object.Get());
        if (!data || !data->GetRigidBody())
            continue;
        const Vec3 offset = object->GetPosition() - p;
        const float d = offset.length();
        // An object exactly at p gets a zero direction, and so a zero push.
        const Vec3 n = d > 0.0f ? offset / d : Vec3();
        const Vec3 half = (object->GetBoundingObb().GetWorldMax() - object->GetBoundingObb().GetWorldMin()) * 0.5f;
        // The push lands at a random point up to a quarter of each half extent from the object's
        // centre.
        const float hx = half.x * CPShotRandom::Uniform(-0.25f, 0.25f);
        const float hy = half.y * CPShotRandom::Uniform(-0.25f, 0.25f);
        const float hz = half.z * CPShotRandom::Uniform(-0.25f, 0.25f);
        CPShotHit::Push(object.Get(), n * (kPushScale * m_pushForce * (radius - d)), object->GetPosition() + Vec3(hx, hy, hz));
        const float amount = std::max(0.0f, (radius - d) * m_damageFactor);
        // The damage direction keeps only the horizontal part of the offset and points back toward
        // the blast.
        const Vec3 flat = -Vec3(n.x, n.y, 0.0f).normalize();
        object->Damage(&object->GetPosition(), &flat, amount, 0, m_quiet, 0);
    }
}

bool CPSExplosion::Update()
{
    CPLevel* level = CPLevel::GetInstance();
    // This guard also keeps the frame lookup below in range: m_currentFrame < m_frameCount =
    // m_frames.size().
    if (!level || m_currentFrame >= m_frameCount)
        return false;
    CPGameObject* glow = GetGlowNode();
    // The glow fades as k = 1 - 2.5 x elapsed: alpha 255 at 0 s, 128 at 0.2 s, 0 at 0.4 s. After
    // kGlowTime the glow node is hidden and the light is no longer added.
    if (m_elapsed > kGlowTime) {
        if (glow)
            glow->SetVisible(false);
    } else {
        const float k = 1.0f - 2.5f * m_elapsed;
        const int alpha = std::clamp(int(k * 256.0f), 0, 255);
        if (m_glowSprite)
            m_glowSprite->SetColour(D3DCOLOR((DWORD(alpha) << 24) | 0x00FFFFFFu));
        m_light.Diffuse = {k * m_baseColour[0], k * m_baseColour[1], k * m_baseColour[2], 1.0f};
        m_light.Specular = m_light.Diffuse;
        AddFrameLight(m_light);
    }
    const CPPtr<CPCamera> camera = level->GetCamera();
    const CPPtr<CPPerspectiveCamera> view = camera ? camera->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
    if (view) {
        const D3DXVECTOR3& eye = view->GetEye();
        // The node's local +Z is turned onto the direction to the eye. The axis (d.y, -d.x, 0) is
        // perpendicular to both. It is zero only when the eye is straight above or below; above
        // needs no turn, and below gets a half turn about X.
        const Vec3 d = (Vec3(eye.x, eye.y, eye.z) - GetPosition()).normalize();
        D3DXQUATERNION q(0.0f, 0.0f, 0.0f, 1.0f);
        const D3DXVECTOR3 axis(d.y, -d.x, 0.0f);
        if (axis.x != 0.0f || axis.y != 0.0f)
            D3DXQuaternionRotationAxis(&q, &axis, -float(SafeAcos(d.z)));
        else if (d.z < 0.0f)
            q = D3DXQUATERNION(1.0f, 0.0f, 0.0f, 0.0f);  // half a turn: +Z onto -Z
        SetRotation(q);
    }
    // This frame was set by the previous call, so the first Update after a launch shows frame 0.
    const SPFrame& frame = m_frames[size_t(m_currentFrame)];
    for (const CPPtr<CPSprite>& sprite : m_layerSprites)
        if (sprite)
            sprite->SetTextureRect(frame.u0, frame.v0, frame.u1, frame.v1);
    UpdateMatrices();
    m_elapsed += g_frameDelta;
    const float reached = m_elapsed * m_framesPerSecond;  // a huge rate from the file: past the end at once
    // At 16 frames a second with 16 frames, 0.5 s gives frame 8. At 1 s the index reaches 16 =
    // m_frameCount, and the next Update returns false.
    m_currentFrame = reached < float(m_frameCount) ? int(reached) : m_frameCount;
    return true;
}
