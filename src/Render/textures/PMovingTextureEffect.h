// PMovingTextureEffect.h - "movingtex": the first texture coordinates scroll at a constant
// speed (water, conveyor belts, smoke). Each effect starts at a random offset so that copies
// of one object do not scroll in step.
#pragma once
#include "Render/textures/PTextureEffect.h"

class CPMovingTextureEffect : public CPTextureEffect {
public:
    // Speeds in texture widths per second; draws one random number for the starting offsets.
    CPMovingTextureEffect(float speedU, float speedV);

    // The offsets move by dt x speed and wrap into 0..1 (1 itself stays 1), in constant time
    // whatever the speed; an offset that is no longer finite restarts at 0.
    void Update(float dt) override;
    std::unique_ptr<CPTextureEffect> Clone() const override;

    float GetOffsetU() const { return m_offsetU; }
    float GetOffsetV() const { return m_offsetV; }

    // value wrapped into 0..1 by whole steps, as "subtract 1 while above 1, then add 1 while
    // below 0" would, without the loop; 0 for a value that is not finite.
    static float WrapToUnit(float value);

protected:
    void ChangeVertex(SPVertex& vertex) const override;   // u += offset u, v += offset v

private:
    float m_speedU, m_speedV;
    float m_offsetU, m_offsetV;
};
