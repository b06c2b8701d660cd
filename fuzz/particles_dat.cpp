// Fuzz target of "Data\particles.dat": the bytes as the particle types, each type set up as the
// manager sets it up (atlas, keyframes) and drawn with a few particles of different ages.
#include "Render/particles/PParticleRenderObject.h"
#include "Render/particles/PParticleTables.h"
#include "core/IPMMObject.h"

#include "FuzzSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    for (const SPParticleTypeLine& line : ParseParticleTypes(reinterpret_cast<const char*>(data), int(size))) {
        CPPtr<CPParticleRenderObject> type(new CPParticleRenderObject);
        type->SetAtlas(line.columns, line.rows, line.name);
        if (!line.keys.empty())
            type->AddKeys(line.keys);
        for (float age : {0.0f, 0.5f, 3.0f}) {
            SPParticle particle;
            particle.life = float(line.unused[0]);   // any life, 0 and negative ones included
            particle.age = age;
            particle.fade = line.unused[1] != 0;
            type->AddParticle(particle);
        }
        std::vector<SPVertex> vertices(size_t(type->GetVertexCount()));
        std::vector<uint16_t> indices(size_t(type->GetIndexCount()));
        type->FillBuffers(vertices.data(), indices.data(), 0);
    }
    IPMMObject::DeleteReleasedObjects();
    FuzzRegisterParticleTypes(data, size, false);
    return 0;
}
