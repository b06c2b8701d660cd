// Fuzz target of "Data\spots.dat": the bytes as the spot types, each given spots on every
// frame number from far below to far beyond its atlas, then updated and drawn.
#include "Render/particles/PParticleTables.h"
#include "Render/particles/PSpotsRenderObject.h"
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
        CPPtr<CPSpotsRenderObject> spots(new CPSpotsRenderObject);
        spots->SetAtlas(line.columns, line.rows, line.name);
        for (float frame : {-1e30f, -1.0f, 0.0f, float(line.layerOffset), 1e30f}) {
            SPParticle spot;
            spot.velocity = Vec3(frame, 0, float(line.unused[0]));
            spot.size = float(line.unused[1]);
            spot.life = 10.0f;
            spot.fade = true;
            spots->AddParticle(spot);
        }
        spots->Update();
        std::vector<SPVertex> vertices(size_t(spots->GetVertexCount()));
        std::vector<uint16_t> indices(size_t(spots->GetIndexCount()));
        spots->FillBuffers(vertices.data(), indices.data(), 0);
    }
    IPMMObject::DeleteReleasedObjects();
    FuzzRegisterParticleTypes(data, size, true);
    return 0;
}
