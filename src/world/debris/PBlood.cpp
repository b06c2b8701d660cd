// PBlood.cpp - the splash trails.
#include "world/debris/PBlood.h"

#include "Render/particles/PParticlesManager.h"
#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"

#include <algorithm>

namespace {
}

// A new object made from the prototype's name gets the sound and all six parameters; no launch
// state is copied, because each launch draws its trails afresh.
CPPtr<CPShot> CPBlood::Clone()
{
    CPPtr<CPBlood> shot(new CPBlood(GetPrototypeName()));
    CopySoundTo(*shot);
    shot->m_spotType = m_spotType;
    shot->m_secondName = m_secondName;
    shot->m_trailCount = m_trailCount;
    shot->m_minSize = m_minSize;
    shot->m_maxSize = m_maxSize;
    shot->m_spread = m_spread;
    return shot;
}

bool CPBlood::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_spotType = p.GetString(1);
    m_secondName = p.GetString(2);
    m_trailCount = p.GetInt(3);
    m_minSize = p.GetFloat(4);
    m_maxSize = p.GetFloat(5);
    m_spread = p.GetFloat(6);
    // A size that is not above zero, NaN included, is only logged: loading goes on, and Launch
    // then lays no trail.
    if (!(m_maxSize > 0.0f))
        LogGuardedValue("maximum size", m_maxSize, "no spacing, its splashes lay no trail");
    // A negative trail count is checked as 0, so only a count above kMaxBurst fails the load.
    return CheckCount(std::max(m_trailCount, 0), kMaxBurst, "trail count");
}

void CPBlood::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                     const void*)
{
    CPShot::Launch(position, direction, value, owner, nullptr);
    const Vec3 n = m_direction.normalize();
    CPParticlesManager* particles = CPParticlesManager::GetInstance();
    if (!particles || m_maxSize <= 0.0f)
        return;                                  // no spacing: a trail would never end
    SPParticleDesc desc;
    desc.type = m_spotType;
    desc.acceleration = Vec3(0.0f, 0.0f, kFall);
    desc.life = 0.0f;
    desc.fade = true;
    int spots = 0;                               // a tiny spacing must not flood the particles
    // spots counts over all trails, so once one trail has used up the cap the outer loop stops
    // too.
    for (int trail = 0; trail < m_trailCount && spots < kMaxBurst; ++trail) {
        const float s = CPShotRandom::Uniform(m_minSize, m_maxSize);
        D3DXMATRIX turn;
        // The turn is about the vertical axis, uniform within half the spread either way: a spread
        // of 30 gives between -15 and 15 degrees.
        D3DXMatrixRotationZ(&turn, CPShotRandom::Uniform(-m_spread / 2.0f, m_spread / 2.0f) * radians::kDegree);
        const Vec3 along = CPShotRandom::Turn(turn, n);
        const float length = CPShotRandom::Uniform(0.0f, kMaxTrail);
        Vec3 p = m_startPosition;
        // A drawn length of 0 runs no step, so the size formula below never divides by zero.
        for (float a = 0.0f; a < length && spots < kMaxBurst; ++spots) {
            const float step = CPShotRandom::Uniform(0.0f, 1.0f) * m_maxSize;
            p += along * step;
            desc.position = p;
            desc.velocity = Vec3(float(Rand() % 4), 0.0f, CPShotRandom::Uniform(0.0f, radians::kTwoPi));
            // The size grows from s / 2 at the trail's start toward s at its end, using a before
            // this step is added: with s = 2 and T = 2, a = 0 gives 1 and a = 1 gives 1.5.
            desc.startSize = (a + length) * s / (2.0f * length);
            desc.life = CPShotRandom::Uniform(20.0f, 25.0f);
            particles->AddParticle(desc);
            a += step;
        }
    }
}
