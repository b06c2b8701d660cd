// PParticleSystem.h - a task that emits particles at a fixed time step, placed by the world
// matrix of the scene node that owns it.
//
// A system is assembled from emitters ("Data\particlesystems.dat" lines, looked up by name in
// the particle manager when the system is built). One emission step makes one particle of the
// first emitter, whose successor is the second emitter's particle, and so on: the emitters are
// the stages of one effect (a flame that turns into smoke). Only the head particle starts at the
// owner; each later stage starts where its predecessor is at half its life.
//
// Systems come from "psystem" lines of descriptions (a node of kind 4, started when the node is
// activated), from the prepared flames (cloned onto a burning node) and from game code. The
// system draws nothing itself; its particles are drawn by the particle render objects.
//
// Ownership: the node holds the system as its drawable; the system only points back to its
// owner. The emitters are copies: redefining an emitter later does not change a built system.
#pragma once
#include "Render/particles/SPParticle.h"
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "scene/IPNodeDrawable.h"

#include <string>
#include <vector>

class CPGameObject;

class CPParticleSystem : public IPTask, public IPNodeDrawable {
public:
    static constexpr float kDefaultTimeStep = 0.5f;
    // Emission steps of one frame at most; the time beyond them is dropped (a tiny step must
    // not stall the frame).
    static constexpr int kMaxStepsPerFrame = 1000;

    // The emitters of those names, in order (names the manager does not know, or every name
    // when there is no manager, are skipped); each table entry used has its direction
    // normalised in place. owner (may be null) is not counted.
    CPParticleSystem(CPGameObject* owner, const std::vector<std::string>& names);
    // The same for one emitter; GetNames stays empty.
    CPParticleSystem(CPGameObject* owner, const std::string& name);

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPParticleSystem"; }
    int GetTaskType() const override { return kTaskTypeLevel; }

    // Restarts the accumulator and the elapsed time (also when running: then false).
    bool Start() override;
    // One frame: for every whole time step in the accumulated time one emission; past the
    // duration (when above 0) the system stops itself; the frame that crosses half the
    // duration gives the owner's root owner its burnt look. A time step of 0 or less (or not a
    // number) emits nothing, and the duration still runs out.
    void Execute() override;
    // A new system of the same owner, names, emitters, time step and duration; not running,
    // timers at 0, priority the default.
    CPPtr<IPTask> Clone() override;

    // The node whose world matrix places the emission; not counted (the node holds the system).
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }
    // Node copying: a clone (Clone) placed by owner.
    CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const override;
    CPGameObject* GetOwner() const { return m_owner; }

    // Seconds between emission steps; logs "DTime - %f". A step of 0 or less is kept and logged
    // as emitting nothing.
    void  SetTimeStep(float seconds);
    float GetTimeStep() const { return m_timeStep; }
    // Seconds after Start when the system stops itself; 0 or less: never.
    void  SetDuration(float seconds) { m_duration = seconds; }
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }
    float GetAccumulator() const { return m_accumulator; }
    const std::vector<SPParticleEmitter>& GetEmitters() const { return m_emitters; }
    const std::vector<std::string>& GetNames() const { return m_names; }

    // One emission step: the chain of one description per emitter handed to the manager.
    void Emit();
    // The description of one particle of the emitter, drawn from the project generator in a
    // fixed order: three spread offsets (x, y, z), the azimuth, and the tilt unless the cone is
    // 0. The velocity is the speed tilted from +z by the tilt, turned onto the emitter's
    // direction, then by the owner's rotation; with placeAtOwner the owner's position is added.
    SPParticleDesc MakeParticleDesc(const SPParticleEmitter& emitter, bool placeAtOwner) const;
    // v (given about +z) turned onto the unit direction d: the rotation about (-d.y, d.x, 0)
    // by the angle whose cosine is d.z. d = (0, 0, -1) (a zero axis, half a turn) reverses v;
    // a zero d (a zero axis, a quarter turn) leaves next to nothing of v.
    static Vec3 TurnOntoDirection(const Vec3& v, const Vec3& d);

private:
    struct SPCopy {};
    CPParticleSystem(SPCopy, const CPParticleSystem& source); // Clone's copy
    void AddEmitter(const std::string& name);
    void StepEmissions();
    const D3DXMATRIX& OwnerMatrix() const;

    std::vector<SPParticleEmitter> m_emitters;
    std::vector<std::string>       m_names;
    float                          m_accumulator = 0.0f; // seconds not yet emitted
    float                          m_timeStep = kDefaultTimeStep;
    float                          m_duration = -1.0f;
    float                          m_elapsed = 0.0f;    // seconds since Start
    CPGameObject*                  m_owner = nullptr;   // not counted
};
