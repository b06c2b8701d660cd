/*
 * Fades a drawable by vertex alpha. Update lowers a float alpha and clamps it to 0..255, and
 * ChangeVertex writes it, truncated, into a white diffuse colour.
 */
#include "Render/textures/PFadeTextureEffect.h"

CPFadeTextureEffect::CPFadeTextureEffect(float speed) : m_speed(speed) {}

void CPFadeTextureEffect::Update(float dt)
{
    m_alpha -= dt * m_speed;
    // The test is negated so that a NaN alpha also falls to 0.
    if (!(m_alpha >= 0.0f))
        m_alpha = 0.0f;
    else if (m_alpha > 255.0f)
        m_alpha = 255.0f;
}

std::unique_ptr<CPTextureEffect> CPFadeTextureEffect::Clone() const
{
    return std::make_unique<CPFadeTextureEffect>(*this);
}

void CPFadeTextureEffect::ChangeVertex(SPVertex& vertex) const
{
    const D3DCOLOR alpha = D3DCOLOR(m_alpha) & 0xFFu;
    vertex.diffuse = (alpha << 24) | 0xFFFFFFu;
}
