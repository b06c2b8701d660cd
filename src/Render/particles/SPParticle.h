// SPParticle.h - the plain records of the particles: what game code hands in (SPParticleDesc),
// one live particle (SPParticle), one emitter line of "Data\particlesystems.dat"
// (SPParticleEmitter) and one colour-and-size keyframe of a particle type (SPParticleKey).
//
// Ownership: a description and a live particle own their successor chain (the description of
// the particle spawned at half life, which may own a successor of its own, and so on) and hold a
// counted reference to their callback object. Game callbacks read the live particle's layout
// (position, position at last draw, size), so its fields keep their order.
#pragma once
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>

struct SPParticle;

// Called once a frame for a live particle: the callback object (may be null), then the particle
// (valid only during the call).
using PParticleCallback = void (*)(IPMMObject* object, SPParticle* particle);

// One keyframe of a particle type: colour (0..1 each) and the half side of the quad.
struct SPParticleKey {
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float size = 0.0f;
};

// The description of one particle to add (CPParticlesManager::AddParticle). The caller owns it.
struct SPParticleDesc {
    std::string type;                            // a particles.dat or spots.dat name
    Vec3  position;                              // world units; a successor's is an offset
    // Units per second. For a ground spot: x is the atlas frame (truncated), z the spot's turn
    // about the vertical axis in radians.
    Vec3  velocity;
    Vec3  acceleration;                          // units per second squared
    float startSize = 0.0f;                      // half the side of the square
    float growth = 0.0f;                         // units per second
    float life = 0.0f;                           // seconds
    bool  fade = false;                          // fades out over its life
    std::unique_ptr<SPParticleDesc> successor;   // spawned at half life; may be null
    PParticleCallback  callback = nullptr;
    CPPtr<IPMMObject>  callbackObject;

    SPParticleDesc() = default;
    // Copying takes the name, vectors, sizes, life, fade flag and a deep copy of the successor
    // chain; the copy has neither callback nor callback object.
    SPParticleDesc(const SPParticleDesc& other) { *this = other; }
    SPParticleDesc& operator=(const SPParticleDesc& other);
    SPParticleDesc(SPParticleDesc&&) = default;
    SPParticleDesc& operator=(SPParticleDesc&&) = default;
};

// One live particle, kept by its particle render object.
struct SPParticle {
    Vec3  position;
    Vec3  lastDrawPosition;                      // particles: where it was drawn last
    Vec3  velocity;
    Vec3  acceleration;
    float growth = 0.0f;                         // units per second
    float size = 0.0f;                           // half the side of the quad
    float age = 0.0f;                            // seconds since it was added
    float life = 0.0f;                           // seconds
    bool  fade = false;
    float frameRate = 0.0f;                      // atlas frames per second (particles only)
    float startAngle = 0.0f;                     // radians; drawn when added, read by nothing
    std::unique_ptr<SPParticleDesc> successor;   // may be null
    PParticleCallback  callback = nullptr;
    CPPtr<IPMMObject>  callbackObject;

    SPParticle() = default;
    // Copying copies every field, the callback and its object included, and the successor
    // chain deeply.
    SPParticle(const SPParticle& other) { *this = other; }
    SPParticle& operator=(const SPParticle& other);
    SPParticle(SPParticle&&) = default;
    SPParticle& operator=(SPParticle&&) = default;
};

// One line of "Data\particlesystems.dat": how one stage of a particle system emits.
struct SPParticleEmitter {
    float       life = 0.0f;                     // seconds
    float       growth = 0.0f;                   // units per second
    Vec3        direction;                       // cone axis; normalised when a system is built
    float       speed = 0.0f;                    // units per second
    Vec3        acceleration;
    float       startSize = 0.0f;
    bool        fade = false;
    std::string type;                            // particle type name
    int32_t     coneAngle = 0;                   // whole degrees
    Vec3        spread;                          // half extents of the start box
};

// A deep copy of the chain starting at desc (null for null), without callbacks.
std::unique_ptr<SPParticleDesc> CopyParticleChain(const SPParticleDesc* desc);
