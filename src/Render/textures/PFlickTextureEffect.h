// PFlickTextureEffect.h - "flick": the second texture coordinates are taken from the vertex
// normals (a reflection map on the second stage), and a flicker level swings between two
// values as a sine of the effect's phase.
//
// The level is kept, but no vertex field receives it: which colour it should change was never
// settled, so the vertices keep the colours they were authored with.
#pragma once
#include "Render/textures/PTextureEffect.h"

#include <cstdint>

class CPFlickTextureEffect : public CPTextureEffect {
public:
    // speed in radians per second of phase; low and high bound the flicker level. Draws one
    // random number for the starting phase.
    CPFlickTextureEffect(float speed, uint8_t low, uint8_t high);

    // phase += dt; level = sin(phase x speed) x amplitude + base, truncated.
    void Update(float dt) override;
    std::unique_ptr<CPTextureEffect> Clone() const override;

    int32_t GetLevel() const { return m_level; }

protected:
    // Second coordinates = ((normal x + 1) / 2, (normal y + 1) / 2).
    void ChangeVertex(SPVertex& vertex) const override;

private:
    float   m_speed;
    uint8_t m_base;                              // low + amplitude, low 8 bits
    int32_t m_level = 0xFFFFFF;
    float   m_amplitude;                         // (high - low) / 2
    float   m_phase;
};
