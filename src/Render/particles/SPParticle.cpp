/*
 * Deep copying for the particle records. Both copy assignments rebuild the successor chain through
 * CopyParticleChain. It allocates one description and assigns into it, and that assignment copies
 * the next successor in turn, so a chain of n descriptions makes n allocations. A description copy
 * drops the callback and its object; a particle copy keeps them.
 */
#include "Render/particles/SPParticle.h"

std::unique_ptr<SPParticleDesc> CopyParticleChain(const SPParticleDesc* desc)
{
    if (!desc)
        return nullptr;
    std::unique_ptr<SPParticleDesc> copy(new SPParticleDesc);
    *copy = *desc;                               // recurses down the chain
    return copy;
}

SPParticleDesc& SPParticleDesc::operator=(const SPParticleDesc& other)
{
    // Without this guard, self-assignment would clear the description's own callback and object
    // below.
    if (this == &other)
        return *this;
    type = other.type;
    position = other.position;
    velocity = other.velocity;
    acceleration = other.acceleration;
    startSize = other.startSize;
    growth = other.growth;
    life = other.life;
    fade = other.fade;
    successor = CopyParticleChain(other.successor.get());
    // AddParticle gives the live particle the callback of the original description, so only the
    // head particle of a chain carries one.
    callback = nullptr;
    callbackObject.Reset();
    return *this;
}

SPParticle& SPParticle::operator=(const SPParticle& other)
{
    if (this == &other)
        return *this;
    position = other.position;
    lastDrawPosition = other.lastDrawPosition;
    velocity = other.velocity;
    acceleration = other.acceleration;
    growth = other.growth;
    size = other.size;
    age = other.age;
    life = other.life;
    fade = other.fade;
    frameRate = other.frameRate;
    startAngle = other.startAngle;
    // The successors inside are description copies, so even a copied particle's chain has no
    // callbacks.
    successor = CopyParticleChain(other.successor.get());
    callback = other.callback;
    callbackObject = other.callbackObject;
    return *this;
}
