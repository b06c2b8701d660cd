// PGExplosion.cpp - the debris explosion.
#include "world/shots/PGExplosion.h"

#include "Render/particles/PParticlesManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "core/PTokenizer.h"
#include "platform/math/PD3DXMath.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"

namespace {
// Spin rates are (u - 0.5) x this for u uniform in [0, 1], so u = 0.8 gives 3 radians a second.
constexpr float kSpinRange = 10.0f;              // rates in [-5, 5]
constexpr float kMinSpeed = 2.5f;
constexpr float kMaxSpeed = 5.5f;
}

bool CPGExplosion::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    if (CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance()) {
        // Empty names, as in "a,,b", are skipped, and a model the loader does not give adds no
        // piece, so there can be fewer pieces than names.
        for (const std::string& name : CPTokenizer::Split(p.GetString(1), ",")) {
            if (name.empty())
                continue;
            CPPtr<CPGameObject> piece;
            loader->Load(piece, name + ".rdf", kModelLayer);
            if (piece)
                AddChild(piece);
        }
    }
    // The children are counted before the explosion's own Init runs, so the records hold one entry
    // per piece loaded above.
    const size_t pieces = GetChildren().size();
    m_spinAngles.assign(pieces, Vec3());
    m_spinRates.assign(pieces, Vec3());
    m_offsets.assign(pieces, Vec3());
    m_velocities.assign(pieces, Vec3());
    // The explosion reads the rest; a sheet it refuses refuses the whole line.
    const std::vector<std::string> rest(params.empty() ? params.end() : params.begin() + 1, params.end());
    return CPSExplosion::Init(rest);
}

CPPtr<CPShot> CPGExplosion::Clone()
{
    CPPtr<CPGExplosion> shot(new CPGExplosion(GetPrototypeName()));
    CopyTo(*shot);
    // The clone gets zeroed records, one per piece of the prototype, and Launch draws their
    // values.
    const size_t pieces = m_offsets.size();
    shot->m_spinAngles.assign(pieces, Vec3());
    shot->m_spinRates.assign(pieces, Vec3());
    shot->m_offsets.assign(pieces, Vec3());
    shot->m_velocities.assign(pieces, Vec3());
    return shot;
}

void CPGExplosion::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>,
                          const void*)
{
    // The owner and extra are dropped, so the explosion is launched without an owner.
    CPSExplosion::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
    m_emissionTimer = 0.0f;
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        const float rx = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * kSpinRange;
        const float ry = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * kSpinRange;
        const float rz = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * kSpinRange;
        m_spinRates[i] = Vec3(rx, ry, rz);
        // Angles are (u - 0.5) x pi, so u = 0.75 starts a piece turned pi/4 about that axis.
        const float ax = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * radians::kPi;
        const float ay = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * radians::kPi;
        const float az = (CPShotRandom::Uniform(0.0f, 1.0f) - 0.5f) * radians::kPi;
        m_spinAngles[i] = Vec3(ax, ay, az);
        m_offsets[i] = Vec3();
        const D3DXMATRIX turn = CPShotRandom::Rotation();
        // A speed from [2.5, 5.5] along x, turned by a random rotation, gives a random flight
        // direction.
        m_velocities[i] = CPShotRandom::Turn(turn, Vec3(CPShotRandom::Uniform(kMinSpeed, kMaxSpeed), 0.0f, 0.0f));
    }
    // The piece nodes take their first pose before the first update.
    PlacePieces();
}

void CPGExplosion::PlacePieces()
{
    const std::vector<CPPtr<CPGameObject>>& children = GetChildren();
    // Both sizes bound the loop, so a node tree with fewer children than records is not read past
    // its end.
    for (size_t i = 0; i < m_offsets.size() && i < children.size(); ++i) {
        CPGameObject* piece = children[i].Get();
        D3DXQUATERNION spin;
        D3DXQuaternionRotationYawPitchRoll(&spin, m_spinAngles[i].x, m_spinAngles[i].y, m_spinAngles[i].z);
        piece->SetRotation(spin);
        piece->SetPosition(m_offsets[i]);
        piece->UpdateMatrices();                 // in the explosion's frame as it stands
    }
}

bool CPGExplosion::Update()
{
    const float dt = g_frameDelta;
    m_emissionTimer += dt;
    // With frames of 0.016 s the timer first exceeds 0.04 on the third frame (0.048), so a trail
    // is laid then and the timer restarts at 0.
    const bool emit = m_emissionTimer > kEmitInterval;
    if (emit)
        m_emissionTimer = 0.0f;
    // Without a particle manager the pieces still move but lay no trail.
    CPParticlesManager* particles = emit ? CPParticlesManager::GetInstance() : nullptr;
    const D3DXMATRIX& world = GetWorldMatrix();
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        m_spinAngles[i] += m_spinRates[i] * dt;
        m_offsets[i] += m_velocities[i] * dt;
        if (!particles)
            continue;
        const D3DXVECTOR3 local(m_offsets[i].x, m_offsets[i].y, m_offsets[i].z);
        D3DXVECTOR3 at;
        // The offset is carried into the world by the world matrix from before this frame's
        // explosion update.
        D3DXVec3TransformCoord(&at, &local, &world);
        SPParticleDesc trail;
        trail.type = kTrailType;
        trail.position = Vec3(at.x, at.y, at.z);
        trail.startSize = kTrailSize;
        trail.life = kTrailLife;
        trail.fade = true;
        particles->AddParticle(trail);
    }
    // The pieces take the advanced angles and offsets before the explosion's update below.
    PlacePieces();
    // The explosion turns toward the eye and carries the pieces into its new frame.
    return CPSExplosion::Update();
}
