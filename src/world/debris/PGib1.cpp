// PGib1.cpp - the flying piece that leaves spots.
#include "world/debris/PGib1.h"

#include "Render/particles/PParticlesManager.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"

#include <utility>

CPPtr<CPShot> CPGib1::Clone()
{
    CPPtr<CPGib1> shot = CloneAs<CPGib1>();
    CopyLifeTo(*shot);
    shot->m_spare = m_spare;
    shot->m_spotLifetime = m_spotLifetime;
    shot->m_spotSize = m_spotSize;
    shot->m_spotInterval = m_spotInterval;
    shot->m_frameCount = m_frameCount;
    shot->m_spotType = m_spotType;
    return shot;
}

bool CPGib1::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_spare = p.GetFloat(2);
    m_spotType = p.GetString(3);
    m_spotSize = p.GetFloat(4);
    m_spotLifetime = p.GetFloat(5);
    m_spotInterval = p.GetFloat(6);
    m_frameCount = p.GetInt(7);
    // Update takes Rand() modulo the frame count, so a count below 1 is raised to 1 to keep that
    // division defined.
    if (m_frameCount < 1) {
        LogGuardedValue("spot frames", m_frameCount, "its spots show frame 0");
        m_frameCount = 1;
    }
    CopyModel(p.GetString(1));
    m_lifetime = p.GetFloat(8);
    return true;
}

void CPGib1::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                    const void* extra)
{
    // The spot timer restarts only after the piece's own launch, so each launch lays its first
    // spot a full interval later.
    CPFlyingPiece::Launch(position, direction, value, std::move(owner), extra);
    m_spotTimer = 0.0f;
}

Vec3 CPGib1::StartPosition(const Vec3& position) const
{
    Vec3 at = position;
    // hz is half the box's height; when the bottom would sit below z = 0, the centre is lifted to
    // hz + kLift: at z = 0.2 with a box 1 high, the centre moves to 0.51.
    const float hz = (GetBoundingObb().GetWorldMax().z - GetBoundingObb().GetWorldMin().z) * 0.5f;
    if (at.z - hz < 0.0f)
        at.z = hz + kLift;
    return at;
}

bool CPGib1::Update()
{
    // The lifetime is checked first, so a piece that has just ended lays no spot.
    if (!CPFlyingPiece::Update())
        return false;
    m_spotTimer += g_frameDelta;
    if (m_spotTimer >= m_spotInterval) {
        // The timer restarts at zero instead of keeping the overshoot, so at most one spot falls
        // in a frame; an interval of zero or less lays one every frame.
        m_spotTimer = 0.0f;
        CPParticlesManager* particles = CPParticlesManager::GetInstance();
        // A piece below the ground lays nothing, but its interval still counts as spent.
        if (particles && GetPosition().z >= 0.0f) {
            SPParticleDesc spot;
            spot.type = m_spotType;
            spot.position = GetPosition();
            const float frame = float(Rand() % m_frameCount);
            spot.velocity = Vec3(frame, 0.0f, CPShotRandom::Uniform(0.0f, radians::kTwoPi));
            spot.startSize = CPShotRandom::Uniform(1.0f, 1.2f) * m_spotSize;
            spot.life = CPShotRandom::Uniform(1.0f, 1.2f) * m_spotLifetime;
            spot.fade = true;
            particles->AddParticle(spot);
        }
    }
    return true;
}
