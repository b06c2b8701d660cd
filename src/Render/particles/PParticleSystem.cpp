/*
 * A task that emits particles on a fixed time step. Execute accumulates frame time, and for each
 * whole step Emit builds one chained particle description from all the emitters and hands it to
 * the particle manager. The first emitter's particle is placed at the owner's world position. Each
 * later emitter's description becomes the previous one's successor, spawned relative to its
 * predecessor once that passes half its life. Start resets the clock; past m_duration the task
 * stops itself, and crossing half the duration makes the owner's root reapply its render part.
 */
#include "Render/particles/PParticleSystem.h"

#include "Render/particles/PParticlesManager.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"
#include "platform/math/PD3DXVector.h"
#include "scene/PGameObject.h"
#include "scene/PGeometry.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kRandScale = 3.0518509e-05f;     // 1 / 32767

// Only a positive, finite step can drive the emission loop; any other step emits nothing.
bool IsUsableStep(float step) { return step > 0.0f && std::isfinite(step); }

} // namespace

CPParticleSystem::CPParticleSystem(CPGameObject* owner, const std::vector<std::string>& names)
    : m_names(names), m_owner(owner)
{
    // Emitters are copied out of the manager here, so later lookups are not repeated per emission.
    for (const std::string& name : names)
        AddEmitter(name);
}

CPParticleSystem::CPParticleSystem(CPGameObject* owner, const std::string& name) : m_owner(owner)
{
    AddEmitter(name);
}

// The accumulator and elapsed time are not taken from the source.
CPParticleSystem::CPParticleSystem(SPCopy, const CPParticleSystem& source)
    : m_emitters(source.m_emitters), m_names(source.m_names), m_timeStep(source.m_timeStep),
      m_duration(source.m_duration), m_owner(source.m_owner)
{
}

void CPParticleSystem::AddEmitter(const std::string& name)
{
    CPParticlesManager* manager = CPParticlesManager::GetInstance();
    SPParticleEmitter* emitter = manager ? manager->FindEmitter(name) : nullptr;
    if (!emitter)
        return;                                  // unknown names are skipped silently
    // This normalises the manager's own entry in place, so the stored direction is unit length for
    // every later lookup as well.
    emitter->direction = emitter->direction.normalize();
    m_emitters.push_back(*emitter);
}

void CPParticleSystem::SetTimeStep(float seconds)
{
    m_timeStep = seconds;
    GetLog().Printf(EPLogLevel::Report, EPLogTag::Particles, "DTime - %f\n", double(seconds));
    if (!IsUsableStep(seconds))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Particles, "Particles: a time step of %f emits nothing", double(seconds));
}

bool CPParticleSystem::Start()
{
    m_accumulator = 0.0f;
    m_elapsed = 0.0f;
    return IPTask::Start();
}

CPPtr<IPTask> CPParticleSystem::Clone()
{
    return CPPtr<IPTask>(new CPParticleSystem(SPCopy{}, *this));
}

void CPParticleSystem::Execute()
{
    const float dt = g_frameDelta;
    const float elapsedBefore = m_elapsed;
    const float previous = m_accumulator;
    // firstHalf is taken before this frame's time is added, so the half-duration test below fires
    // only on the frame that crosses it.
    const bool firstHalf = m_duration * 0.5f > m_elapsed;
    m_accumulator += dt;
    bool exact = true;                           // the frame's time all went into steps and rest
    if (!IsUsableStep(m_timeStep) || !std::isfinite(m_accumulator)) {
        m_accumulator = 0.0f;
        m_elapsed += dt;
        exact = false;
        if (m_duration > 0.0f && m_elapsed > m_duration)
            Stop();
    } else {
        int steps = 0;
        // Each whole step emits once and the remainder carries to the next frame; e.g. with step
        // 0.1, a carried 0.05 and dt 0.27, the accumulator of 0.32 gives 3 emissions and keeps
        // about 0.02.
        while (m_accumulator > m_timeStep) {
            // Emission is capped after a long frame; the remainder is reduced modulo the step, so
            // the backlog is dropped rather than carried.
            if (steps == kMaxStepsPerFrame) {
                m_accumulator = std::fmod(m_accumulator, m_timeStep);
                exact = false;
                break;
            }
            m_accumulator -= m_timeStep;
            m_elapsed += m_timeStep;
            Emit();
            ++steps;
            if (m_duration > 0.0f && m_elapsed > m_duration)
                Stop();                          // the kernel drops the task at its next turn
        }
    }
    // This needs an owner; with a duration of 0, firstHalf is never true.
    if (firstHalf && !(m_duration * 0.5f > m_elapsed) && m_owner)
        m_owner->GetRootOwner()->ApplyRenderPart();  // a burning object changes its look
    // On the exact path, elapsed has already gained the steps, and adding the change in the
    // accumulator makes the total dt. Otherwise elapsed is rebuilt from its value before the
    // frame, so time dropped by the cap or a bad step still counts.
    if (exact)
        m_elapsed += m_accumulator - previous;
    else
        m_elapsed = elapsedBefore + dt;
}

void CPParticleSystem::Emit()
{
    SPParticleDesc head;
    // tail walks the successor chain, so each further emitter's description is appended at the end
    // of head's chain.
    SPParticleDesc* tail = nullptr;
    for (const SPParticleEmitter& emitter : m_emitters) {
        if (!tail) {
            // Only the first description is placed at the owner; the rest keep their spread as an
            // offset from their predecessor.
            head = MakeParticleDesc(emitter, true);
            tail = &head;
        } else {
            tail->successor.reset(new SPParticleDesc(MakeParticleDesc(emitter, false)));
            tail = tail->successor.get();
        }
    }
    if (CPParticlesManager* manager = CPParticlesManager::GetInstance())
        manager->AddParticle(head);              // an empty description is dropped there
}

const D3DXMATRIX& CPParticleSystem::OwnerMatrix() const
{
    static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return m_owner ? m_owner->GetWorldMatrix() : identity;
}

SPParticleDesc CPParticleSystem::MakeParticleDesc(const SPParticleEmitter& emitter, bool placeAtOwner) const
{
    SPParticleDesc desc;
    desc.type = emitter.type;
    desc.life = emitter.life;
    desc.growth = emitter.growth;
    desc.startSize = emitter.startSize;
    desc.fade = emitter.fade;
    desc.acceleration = emitter.acceleration;

    float* position[3] = {&desc.position.x, &desc.position.y, &desc.position.z};
    const float spread[3] = {emitter.spread.x, emitter.spread.y, emitter.spread.z};
    // A Rand() result of 0 gives -spread and 32767 gives +spread on that axis.
    for (int axis = 0; axis < 3; ++axis)
        *position[axis] = float(Rand()) * kRandScale * 2.0f * spread[axis] - spread[axis];

    const D3DXMATRIX& m = OwnerMatrix();
    if (placeAtOwner)
        desc.position += Vec3(m._41, m._42, m._43);

    // The azimuth is a whole degree from 0 to 359 around z; the tilt from z uses whole degrees
    // below half the cone, e.g. r % 15 degrees for a cone of 30.
    const float azimuth = float(Rand() % 360) * radians::kDegree;
    float tilt = 0.0f;
    if (emitter.coneAngle != 0) {
        const int half = emitter.coneAngle / 2;
        const int r = Rand();                    // drawn for every cone but 0, as for a cone of 2 or more
        if (half != 0)
            tilt = float(r % half) * radians::kDegree;   // a cone of 1 or -1 has no tilt to choose from
    }
    // Spherical coordinates scaled by speed: a tilt of 0 gives (0, 0, speed), straight along z.
    const Vec3 v = Vec3(std::sin(tilt) * std::cos(azimuth), std::sin(tilt) * std::sin(azimuth), std::cos(tilt)) *
                   emitter.speed;
    // The z-aligned cone is turned onto the emitter's direction, then into world space by the
    // owner's rotation; TransformNormal ignores the translation.
    const D3DXVECTOR3 turned = TurnOntoDirection(v, emitter.direction);
    D3DXVECTOR3 velocity;
    D3DXVec3TransformNormal(&velocity, &turned, &m);
    desc.velocity = velocity;
    return desc;
}

Vec3 CPParticleSystem::TurnOntoDirection(const Vec3& v, const Vec3& d)
{
    // The axis is z cross d, perpendicular to both, and the angle is the one between z and d (acos
    // of d.z for a unit d); e.g. d = (1,0,0) gives axis (0,1,0) and an angle of 90 degrees.
    const D3DXVECTOR3 axis(-d.y, d.x, 0.0f), in = v;
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, float(SafeAcos(d.z)));
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &in, &rotation);
    return out;
}

CPPtr<IPMMObject> CPParticleSystem::CloneFor(CPGameObject* owner) const
{
    // Clone is non-const; the copy is given the new owner so its emissions follow the cloned node.
    CPPtr<IPTask> copy = const_cast<CPParticleSystem*>(this)->Clone();
    if (auto* system = dynamic_cast<CPParticleSystem*>(copy.Get()))
        system->SetOwnerNode(owner);
    return copy;
}
