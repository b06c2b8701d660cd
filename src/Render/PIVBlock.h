// PIVBlock.h - one material's share of a frame: the drawables filed under the material, the
// range of the shared buffers their batched geometry was written into, and the drawables
// drawn one by one.
//
// The render block keeps one block per material for its whole life and refills it every frame
// (AddInstance during the game tasks, Batch at the start of the frame's drawing, ClearFrame at
// its end). The material holds the block as an item while the frame draws it.
#pragma once
#include "Render/IPDeviceResource.h"
#include "Render/objects/PDrawable.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "platform/d3d/PD3D9.h"

#include <cstdint>
#include <vector>

class CPIVertexBuffer;

class CPIVBlock : public IPMMObject, public IPDeviceResource {
public:
    using Drawables = std::vector<CPPtr<CPDrawable>>;

    CPIVBlock() = default;                       // empty, not batched

    // Appends the drawable (counted) to this frame's list; a batched drawable (draw mode 0)
    // adds its vertex and index counts.
    void AddInstance(CPPtr<CPDrawable> drawable);
    // The end of a frame: releases the drawables, clears batched and zeroes the counts. The
    // draw list keeps its references until the next batch.
    void ClearFrame();

    // Set by the batching buffer: the range written this frame and the buffers it lies in.
    bool    IsBatched() const { return m_batched; }
    int32_t GetVertexStart() const { return m_vertexStart; }
    int32_t GetIndexStart() const { return m_indexStart; }
    int32_t GetVertexCount() const { return m_vertexCount; }
    int32_t GetIndexCount() const { return m_indexCount; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }   // not counted
    IDirect3DIndexBuffer9*  GetIndexBuffer() const { return m_indexBuffer; }     // not counted
    // Drawables of draw modes 1 and 2, those sharing a mesh next to each other.
    const Drawables& GetDrawList() const { return m_drawList; }
    // Every drawable added this frame, in order.
    const Drawables& GetDrawables() const { return m_drawables; }

    // A lost device: the block must be batched again, and its buffers are gone.
    void OnLostDevice() override;
    void OnResetDevice() override {}

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPIVBlock"; }

private:
    friend class CPIVertexBuffer;                // Batch writes the range, counts and draw list

    int32_t                 m_vertexStart = 0;
    int32_t                 m_indexStart = 0;
    int32_t                 m_indexCount = 0;
    int32_t                 m_vertexCount = 0;
    bool                    m_batched = false;
    Drawables               m_drawList;
    Drawables               m_drawables;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer9*  m_indexBuffer = nullptr;
};
