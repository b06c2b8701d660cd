// Fuzz target of "Data\particlesystems.dat": the bytes as emitters, each asked for particle
// descriptions as a particle system makes them (any cone, direction and spread).
#include "Render/particles/PParticleSystem.h"
#include "Render/particles/PParticleTables.h"
#include "core/IPMMObject.h"
#include "core/PRandom.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    SeedRand(1);
    CPPtr<CPParticleSystem> system(new CPParticleSystem(nullptr, std::vector<std::string>()));
    for (const SPEmitterLine& line : ParseParticleEmitters(reinterpret_cast<const char*>(data), int(size))) {
        SPParticleEmitter emitter = line.emitter;
        emitter.direction = emitter.direction.normalize();
        for (int i = 0; i < 4; ++i)
            system->MakeParticleDesc(emitter, i % 2 == 0);
    }
    system.Reset();
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
