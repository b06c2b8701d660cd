// Fuzz target of "Data\flames.dat": the bytes as prepared flames, each built as the manager
// builds it (no emitter table here) and run for a few frames with its step and duration.
#include "Render/particles/PParticleSystem.h"
#include "Render/particles/PParticleTables.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    g_frameDelta = 0.1f;
    for (const SPFlameLine& line : ParseFlames(reinterpret_cast<const char*>(data), int(size))) {
        CPPtr<CPParticleSystem> flame(new CPParticleSystem(nullptr, line.emitters));
        flame->SetTimeStep(line.timeStep);
        flame->SetDuration(line.duration);
        CPPtr<IPTask> clone = flame->Clone();
        clone->Start();
        for (int frame = 0; frame < 5; ++frame)
            clone->Execute();
    }
    g_frameDelta = 0.0f;
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
