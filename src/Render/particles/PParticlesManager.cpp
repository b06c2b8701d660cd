/*
 * Loads the particle tables into the manager's registries and runs the live particles. Start reads
 * four files through ReadTable, which calls a member reader through a pointer. Type lines become
 * render objects keyed by name, emitter lines are stored by value, and flame lines become
 * prototype particle systems. AddParticle turns a description into a live particle on its type's
 * render object and lists that object when it was inactive. Execute updates each listed object,
 * submits it to the render block and drops those that emptied. GetFlame hands out clones, so the
 * prototypes themselves are never started.
 */
#include "Render/particles/PParticlesManager.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticleTables.h"
#include "Render/PRender.h"
#include "Render/particles/PSpotsRenderObject.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PRandom.h"
#include "platform/math/PD3DXMath.h"

CPParticlesManager::CPParticlesManager() : m_types(100), m_emitters(100) {}

CPParticlesManager::~CPParticlesManager()
{
    m_emitters.Clear();
    m_active.clear();
    m_types.Clear();
    m_flames.clear();
}

bool CPParticlesManager::ReadTable(const char* fileName, void (CPParticlesManager::*read)(const char*, int))
{
    CPFile file(fileName);
    // A nonzero result from LoadText is failure: it is logged, and false ends the chain in Start.
    if (file.LoadText() != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Particles, "Particles: cannot load \"%s\"; particles are off", fileName);
        return false;
    }
    (this->*read)(file.GetData(), int(file.GetLength()));
    return true;
}

bool CPParticlesManager::Start()
{
    // The order matters: flames.dat comes after particlesystems.dat because each flame system
    // looks its emitters up by name in this manager when it is constructed. The || stops at the
    // first table that fails, and what the earlier tables registered stays.
    if (!ReadTable("Data\\particles.dat", &CPParticlesManager::ReadParticlesFile) ||
        !ReadTable("Data\\spots.dat", &CPParticlesManager::ReadSpotsFile) ||
        !ReadTable("Data\\particlesystems.dat", &CPParticlesManager::ReadEmitters) ||
        !ReadTable("Data\\flames.dat", &CPParticlesManager::ReadFlames))
        return false;
    return IPTask::Start();
}

void CPParticlesManager::ReadParticleTypes(const char* text, int length, bool spots)
{
    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    for (const SPParticleTypeLine& line : ParseParticleTypes(text, length)) {
        // The spots flag chooses the object class, the base layer (kSpotLayer or kParticleLayer)
        // and the label passed to OffsetLayer; for a spots.dat line named X the label is:
        // spots.dat "X".
        CPPtr<CPParticleRenderObject> object(spots ? new CPSpotsRenderObject : new CPParticleRenderObject);
        object->SetAtlas(line.columns, line.rows, line.name);
        // Without a material manager the object gets no material but is still registered.
        if (materials)
            object->SetMaterial(materials->GetMaterial(
                CPMaterialManager::OffsetLayer(spots ? kSpotLayer : kParticleLayer, line.layerOffset,
                                               std::string(spots ? "spots.dat" : "particles.dat") + " \"" + line.name + "\""),
                line.effect, {line.texture}));
        if (!line.keys.empty())
            object->AddKeys(line.keys);
        // Set under a name already present replaces the object, so a later line of either table
        // overrides an earlier one.
        m_types.Set(line.name, object);
    }
}

void CPParticlesManager::ReadEmitters(const char* text, int length)
{
    for (const SPEmitterLine& line : ParseParticleEmitters(text, length))
        m_emitters.Set(line.name, line.emitter);
}

void CPParticlesManager::ReadFlames(const char* text, int length)
{
    for (const SPFlameLine& line : ParseFlames(text, length)) {
        // Built without an owner; clones get theirs later through SetOwnerNode or CloneFor.
        CPPtr<CPParticleSystem> flame(new CPParticleSystem(nullptr, line.emitters));
        flame->SetTimeStep(line.timeStep);
        flame->SetDuration(line.duration);
        m_flames.push_back(flame);
    }
}

CPPtr<CPParticleRenderObject> CPParticlesManager::FindType(const std::string& name) const
{
    const CPPtr<CPParticleRenderObject>* object = m_types.Find(name);
    return object ? *object : CPPtr<CPParticleRenderObject>();
}

void CPParticlesManager::AddParticle(const SPParticleDesc& desc)
{
    if (!IsRunning())
        return;                                  // nothing would ever age or draw it
    SPParticle particle;
    particle.position = desc.position;
    particle.velocity = desc.velocity;
    particle.acceleration = desc.acceleration;
    particle.growth = desc.growth;
    particle.size = desc.startSize;
    particle.life = desc.life;
    particle.fade = desc.fade;
    // A whole number of degrees from Rand() % 360, turned into radians. The draw comes before the
    // type lookup, so a description of unknown type still uses up one random number.
    particle.startAngle = float(Rand() % 360) * radians::kDegree;
    const CPPtr<CPParticleRenderObject>* object = m_types.Find(desc.type);
    if (!object)
        return;
    // The successors are copied deeply without callbacks; the particle's own callback and object
    // are taken on the next lines.
    particle.successor = CopyParticleChain(desc.successor.get());
    particle.callback = desc.callback;
    particle.callbackObject = desc.callbackObject;
    // Execute erases objects that turn inactive, so an inactive object is taken to be off the
    // list; this appends each object once per activation.
    if (!(*object)->IsActive())
        m_active.push_back(*object);
    (*object)->AddParticle(particle);
}

void CPParticlesManager::Execute()
{
    CPRender* render = CPRender::GetInstance();
    // Without a renderer or block the objects are still updated, but nothing is submitted.
    const CPPtr<CPRenderBlock> block = render ? render->GetRenderBlock() : CPPtr<CPRenderBlock>();
    for (auto it = m_active.begin(); it != m_active.end();) {
        // The pointer is held by value because Update may append to m_active. Appending to a
        // std::list leaves the iterator valid, so objects activated during the walk are reached
        // later in the same walk.
        const CPPtr<CPParticleRenderObject> object = *it;  // Update may append to the list
        object->Update();
        if (object->IsActive()) {
            if (block)
                block->AddDrawable(object.Get());
            ++it;
        } else {
            // erase returns the next element, which keeps the walk going.
            it = m_active.erase(it);
        }
    }
}

void CPParticlesManager::ClearParticles()
{
    // Clears every registered type, not only the listed ones.
    for (auto& entry : m_types)
        entry.second->Clear();
    m_active.clear();
}

CPPtr<IPTask> CPParticlesManager::GetFlame(int index)
{
    // For example, with three flames, index 3 is logged and answers empty.
    if (index < 0 || index >= GetFlameCount()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Particles, "Particles: no flame %d; \"Data\\flames.dat\" prepares %d", index, GetFlameCount());
        return CPPtr<IPTask>();
    }
    return m_flames[size_t(index)]->Clone();
}
