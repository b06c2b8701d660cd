// PFlyingPiece.cpp - the launch and the lifetime of the flying pieces.
#include "world/debris/PFlyingPiece.h"

#include "core/PGlobalTimer.h"
#include "world/shots/PShotHit.h"

void CPFlyingPiece::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>,
                           const void*)
{
    m_timer = 0.0f;
    // Null pointers become zero vectors, so the base launch and the throw always get a value.
    const Vec3 p = position ? *position : Vec3();
    const Vec3 d = direction ? *direction : Vec3();
    CPShot::Launch(&p, &d, value, CPPtr<CPGameObject>(), nullptr);
    SetPosition(StartPosition(p));
    UpdateMatrices();
    Activate(kPriority);
    CPShotHit::Throw(this, d * kImpulseScale, p);
}

bool CPFlyingPiece::Update()
{
    // The timer is tested before it grows, so the piece outlives its lifetime by up to one frame:
    // with a lifetime of 1 s and 0.5 s frames, Update answers true at timers 0, 0.5 and 1.
    if (m_timer > m_lifetime) {
        Deactivate();
        CPShotHit::PutAway(this);
        return false;
    }
    m_timer += g_frameDelta;
    return true;
}

void CPFlyingPiece::CopyLifeTo(CPFlyingPiece& clone) const
{
    clone.m_lifetime = m_lifetime;
    clone.m_timer = m_timer;
}
