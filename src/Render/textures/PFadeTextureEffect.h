// PFadeTextureEffect.h - "fade": the vertices turn white and their alpha falls from 255 to 0
// at a given speed, so the drawable dissolves (with an effect that blends by vertex alpha).
#pragma once
#include "Render/textures/PTextureEffect.h"

class CPFadeTextureEffect : public CPTextureEffect {
public:
    explicit CPFadeTextureEffect(float speed);   // alpha units per second; starts opaque (255)

    // Alpha falls by dt x speed and stays within 0..255 (a negative speed cannot push it past
    // opaque, and a value that is not a number reads as 0).
    void Update(float dt) override;
    std::unique_ptr<CPTextureEffect> Clone() const override;
    void Reset() override { m_alpha = 255.0f; }

    float GetAlpha() const { return m_alpha; }

protected:
    // Diffuse = white with alpha = the alpha truncated; everything else unchanged.
    void ChangeVertex(SPVertex& vertex) const override;

private:
    float m_speed;
    float m_alpha = 255.0f;
};
