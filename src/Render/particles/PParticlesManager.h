// PParticlesManager.h - the task that keeps, moves and draws every particle and ground spot of
// the game, and holds the prepared flames that burning nodes receive.
//
// The shell adds it at priority 9000, after the game logic and the particle systems that emit
// into it and before the renderer. Its Start reads four text tables, in this order
// (docs/particles.md):
//   "Data\particles.dat"        particle types, each a CPParticleRenderObject (layer 22 + offset)
//   "Data\spots.dat"            ground-spot types, each a CPSpotsRenderObject (layer 20 + offset)
//   "Data\particlesystems.dat"  emitters by name, read by the particle systems
//   "Data\flames.dat"           prepared particle systems (IPFlameList)
// Types of both tables share one name map: a later line of the same name replaces the earlier
// object. Game code and particle systems add particles with AddParticle; each frame Execute
// updates every object that holds particles and hands the non-empty ones to the render block.
//
// A table that cannot be loaded makes Start answer false (the kernel then never runs the
// manager); while the manager does not run it refuses new particles, so nothing piles up
// unseen. Ownership: the manager holds its render objects, emitters (by value) and flames.
#pragma once
#include "Render/particles/PParticleRenderObject.h"
#include "Render/particles/PParticleSystem.h"
#include "Render/particles/SPParticle.h"
#include "core/IPTask.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "scene/IPFlameList.h"

#include <list>
#include <string>
#include <vector>

class CPParticlesManager : public IPTask, public CPSingleton<CPParticlesManager>, public IPFlameList {
public:
    using CPSingleton<CPParticlesManager>::GetInstance;

    static constexpr int32_t kParticleLayer = 22; // particles.dat layers: this + the line's offset
    static constexpr int32_t kSpotLayer = 20;     // spots.dat layers: this + the line's offset

    CPParticlesManager();                        // task defaults, empty tables
    ~CPParticlesManager() override;              // empties the tables, the active list, the flames

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPParticlesManager"; }
    int GetTaskType() const override { return kTaskTypeLevel; }

    // Reads the four tables in order; false as soon as one cannot be loaded (logged; what the
    // earlier ones registered stays). Then the task's rule: false when already running.
    bool Start() override;
    // Updates each object of the active list; hands the ones still holding particles to the
    // renderer's render block and drops the others from the list. Objects that become active
    // during the walk are reached in the same walk.
    void Execute() override;

    // Adds one particle of the description's type (its successors copied without callbacks,
    // its callback object counted). Dropped when the type is unknown or the manager is not
    // running. Draws one random number (the start angle) for every particle it builds.
    void AddParticle(const SPParticleDesc& desc);
    // Removes every particle and spot of every registered type; empties the active list.
    void ClearParticles();

    // --- IPFlameList ---
    int GetFlameCount() const override { return int(m_flames.size()); }
    // A clone of the flame of that flames.dat line (0 = first), not running, without owner;
    // an index outside the list is logged and answers empty.
    CPPtr<IPTask> GetFlame(int index) override;

    // --- The tables ---
    // Each reads one table's text (length bytes) and registers its lines, as Start does with
    // the files.
    void ReadParticleTypes(const char* text, int length, bool spots);
    void ReadEmitters(const char* text, int length);
    void ReadFlames(const char* text, int length);
    // The emitter of that name (exact case), or null; particle systems copy it when built.
    SPParticleEmitter* FindEmitter(const std::string& name) { return m_emitters.Find(name); }
    // The render object registered under the name (exact case), or empty.
    CPPtr<CPParticleRenderObject> FindType(const std::string& name) const;
    size_t GetTypeCount() const { return m_types.size(); }
    size_t GetEmitterCount() const { return m_emitters.size(); }
    const std::list<CPPtr<CPParticleRenderObject>>& GetActiveObjects() const { return m_active; }
    const CPParticleSystem* GetFlamePrototype(int index) const { return m_flames[size_t(index)].Get(); } // index < count

private:
    bool ReadTable(const char* fileName, void (CPParticlesManager::*read)(const char*, int));
    void ReadParticlesFile(const char* text, int length) { ReadParticleTypes(text, length, false); }
    void ReadSpotsFile(const char* text, int length) { ReadParticleTypes(text, length, true); }

    std::vector<CPPtr<CPParticleSystem>>           m_flames;   // flames.dat line order
    CPHashMap<CPPtr<CPParticleRenderObject>>       m_types;    // particle and spot types by name
    std::list<CPPtr<CPParticleRenderObject>>       m_active;   // holding particles, in order of activation
    CPHashMap<SPParticleEmitter>                   m_emitters; // by name
};
