/*
 * Scrolls the first texture coordinates. Each Update adds dt x speed to both offsets and wraps
 * them into 0..1, and ChangeVertex adds the offsets to u and v.
 */
#include "Render/textures/PMovingTextureEffect.h"

#include "core/PRandom.h"

#include <cmath>

CPMovingTextureEffect::CPMovingTextureEffect(float speedU, float speedV) : m_speedU(speedU), m_speedV(speedV)
{
    const float start = float(Rand());
    m_offsetU = WrapToUnit(start * speedU);
    m_offsetV = WrapToUnit(start * speedV);
}

float CPMovingTextureEffect::WrapToUnit(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    // One ceil does all the whole steps at once: 2.5 loses ceil(1.5) = 2 and becomes 0.5, while
    // 2.0 loses 1 and stays at 1.
    if (value > 1.0f)
        value -= std::ceil(value - 1.0f);
    // -0.3 gains ceil(0.3) = 1 and becomes 0.7, and -2 gains 2 and becomes 0.
    if (value < 0.0f)
        value += std::ceil(-value);
    return value;
}

void CPMovingTextureEffect::Update(float dt)
{
    m_offsetU = WrapToUnit(m_offsetU + dt * m_speedU);
    m_offsetV = WrapToUnit(m_offsetV + dt * m_speedV);
}

std::unique_ptr<CPTextureEffect> CPMovingTextureEffect::Clone() const
{
    return std::make_unique<CPMovingTextureEffect>(*this);
}

void CPMovingTextureEffect::ChangeVertex(SPVertex& vertex) const
{
    vertex.u += m_offsetU;
    vertex.v += m_offsetV;
}
