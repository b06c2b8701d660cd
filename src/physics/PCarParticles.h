// PCarParticles.h - where the car's tyre marks ("trace", a ground spot) and dust puffs ("pil")
// go. The record has the fields of the particle manager's description that the car fills; the
// shell connects the sink to the particle manager. With no sink set the effects are dropped.
#pragma once
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <functional>
#include <string>

struct SPCarParticle {
    std::string type;                            // "trace" or "pil"
    Vec3        position;
    Vec3        velocity;
    float       startSize = 0.0f;
    float       sizeGrowth = 0.0f;               // per second
    float       lifetime = 0.0f;                 // seconds
    uint8_t     fade = 0;
};

using CarParticleSink = std::function<void(const SPCarParticle&)>;

// Replaces the sink (an empty one: effects are dropped).
void SetCarParticleSink(CarParticleSink sink);
// Hands one effect to the sink.
void AddCarParticle(const SPCarParticle& particle);
