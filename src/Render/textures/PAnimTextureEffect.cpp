#include "Render/textures/PAnimTextureEffect.h"

#include <cmath>

CPAnimTextureEffect::CPAnimTextureEffect(int32_t columns, int32_t rows, float rate)
    : m_rate(rate), m_cellWidth(1.0f / float(columns)),
      m_cellHeight(1.0f / float(rows)), m_cellCount(columns * rows)
{
    m_cellU.reserve(size_t(m_cellCount));
    m_cellV.reserve(size_t(m_cellCount));
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            m_cellU.push_back(float(i) * m_cellWidth);
            m_cellV.push_back(float(j) * m_cellHeight);
        }
    }
}

// The step count is taken in double precision and reduced with fmod, so neither a long run
// nor a large rate overflows an integer; a negative count wraps to the end of the atlas.
void CPAnimTextureEffect::Update(float dt)
{
    m_time += dt;
    const double steps = std::trunc(double(m_time) * double(m_rate));
    if (!std::isfinite(steps)) {
        m_cell = 0;
        return;
    }
    double cell = std::fmod(steps, double(m_cellCount));
    if (cell < 0.0)
        cell += double(m_cellCount);
    m_cell = int32_t(cell) % m_cellCount;
}

std::unique_ptr<CPTextureEffect> CPAnimTextureEffect::Clone() const
{
    return std::make_unique<CPAnimTextureEffect>(*this);
}

void CPAnimTextureEffect::ChangeVertex(SPVertex& vertex) const
{
    vertex.u = m_cellWidth * vertex.u + m_cellU[size_t(m_cell)];
    vertex.v = m_cellHeight * vertex.v + m_cellV[size_t(m_cell)];
}
