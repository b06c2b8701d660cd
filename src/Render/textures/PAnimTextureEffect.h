// PAnimTextureEffect.h - "anim": the texture is an atlas of columns x rows cells played row by
// row at a fixed rate; the first texture coordinates (0..1 over the mesh) are mapped into the
// current cell.
#pragma once
#include "Render/textures/PTextureEffect.h"

#include <cstdint>
#include <vector>

class CPAnimTextureEffect : public CPTextureEffect {
public:
    static constexpr int32_t kMaxCells = 4096;   // the factory refuses bigger atlases

    // columns and rows at least 1 with at most kMaxCells cells (the factory checks); rate in
    // cells per second, negative plays backwards. Starts at cell 0.
    CPAnimTextureEffect(int32_t columns, int32_t rows, float rate);

    // time += dt; cell = (time x rate truncated) modulo the cell count, always a valid cell.
    void Update(float dt) override;
    std::unique_ptr<CPTextureEffect> Clone() const override;

    int32_t GetCurrentCell() const { return m_cell; }
    int32_t GetCellCount() const { return m_cellCount; }

protected:
    // u = cell width x u + the cell's left edge, v = cell height x v + the cell's top edge.
    void ChangeVertex(SPVertex& vertex) const override;

private:
    float              m_rate;
    float              m_time = 0.0f;
    std::vector<float> m_cellU, m_cellV;         // top-left corner of each cell
    float              m_cellWidth, m_cellHeight;
    int32_t            m_cell = 0;
    int32_t            m_cellCount;
};
