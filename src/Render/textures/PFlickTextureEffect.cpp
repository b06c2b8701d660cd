/*
 * Gives the vertices second texture coordinates taken from their normals, and keeps a flicker
 * level that follows a sine. The random starting phase keeps copies of one object out of step.
 */
#include "Render/textures/PFlickTextureEffect.h"

#include "core/PRandom.h"

#include <cmath>

CPFlickTextureEffect::CPFlickTextureEffect(float speed, uint8_t low, uint8_t high)
    : m_speed(speed), m_amplitude(float(int(high) - int(low)) * 0.5f), m_phase(float(Rand()))
{
    // The base is the midpoint of the two bounds: low 10 and high 30 give an amplitude of 10 and a
    // base of 20.
    m_base = uint8_t(int(m_amplitude) + int(low));
}

void CPFlickTextureEffect::Update(float dt)
{
    m_phase += dt;
    m_level = int32_t(std::sin(m_phase * m_speed) * m_amplitude + float(m_base));
}

std::unique_ptr<CPTextureEffect> CPFlickTextureEffect::Clone() const
{
    return std::make_unique<CPFlickTextureEffect>(*this);
}

void CPFlickTextureEffect::ChangeVertex(SPVertex& vertex) const
{
    vertex.u2 = (vertex.nx + 1.0f) * 0.5f;
    vertex.v2 = (vertex.ny + 1.0f) * 0.5f;
}
