/*
 * Fills a material's per-frame drawable list, summing sizes of batched drawables only, and resets
 * it at frame end or device loss.
 */
#include "Render/PIVBlock.h"

#include <utility>

void CPIVBlock::AddInstance(CPPtr<CPDrawable> drawable)
{
    // Null drawables are dropped.
    if (!drawable)
        return;
    if (CPDrawable::IsBatched(drawable->GetDrawMode())) {
        m_indexCount += drawable->GetIndexCount();
        m_vertexCount += drawable->GetVertexCount();
    }
    m_drawables.push_back(std::move(drawable));
}

void CPIVBlock::ClearFrame()
{
    m_drawables.clear();
    m_batched = false;
    m_vertexCount = 0;
    m_indexCount = 0;
}

void CPIVBlock::OnLostDevice()
{
    m_batched = false;
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
}
