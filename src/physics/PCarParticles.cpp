/*
 * Keeps one process-wide effect sink in a function-local static and forwards each effect to it
 * when one is set.
 */
#include "physics/PCarParticles.h"

#include <utility>

namespace {

CarParticleSink& Sink()
{
    static CarParticleSink sink;
    return sink;
}

}   // namespace

void SetCarParticleSink(CarParticleSink sink) { Sink() = std::move(sink); }

void AddCarParticle(const SPCarParticle& particle)
{
    if (Sink())
        Sink()(particle);
}
