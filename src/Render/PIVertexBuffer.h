// PIVertexBuffer.h - the shared dynamic buffers the frame's batched geometry is written into.
//
// One pair (or, by default, two pairs used in turn, one per frame) of a dynamic vertex buffer of
// SPVertex and a dynamic 16-bit index buffer. Each frame the render block locks the current pair
// whole with discard, has every material's block written into it (Batch) and unlocks it, which
// moves on to the next pair. All batched geometry of one material lands in one contiguous range,
// drawn with one indexed draw per effect pass; drawables that keep a mesh of their own are only
// sorted, so that instances of one mesh are drawn one after another.
//
// When a frame's geometry does not fit one pair, the next pair is started, but a pair already
// written this frame is never locked again (that would wipe geometry the frame still draws): what
// fits nowhere is skipped for the frame and counted (the first time also logged). A block's range
// never spans two pairs: a drawable that does not fit behind its block's range is skipped.
// While the buffers are missing (a failed creation or reset) nothing is locked or written; the
// draw lists are still built.
#pragma once
#include "Render/IPDeviceResource.h"
#include "Render/PIVBlock.h"
#include "Render/SPVertex.h"
#include "core/IPMMObject.h"
#include "platform/d3d/PD3D9.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct SPMesh;

class CPIVertexBuffer : public IPMMObject, public IPDeviceResource {
public:
    static constexpr uint32_t kDefaultVertexCapacity = 0x10000;
    static constexpr uint32_t kDefaultIndexCapacity = 0x40000;
    static constexpr int      kMaxPairs = 2;

    CPIVertexBuffer() = default;                 // no buffers yet
    ~CPIVertexBuffer() override;                 // unlocks and releases the buffers

    // Makes one pair of static buffers (single) or two pairs of dynamic ones, of the given
    // capacities in vertices and indices (0: the defaults; a pair addresses at most 65536
    // vertices). true when every buffer was made (failures are logged and the rest still made);
    // false without change when buffers exist already. Starts at pair 0.
    bool Create(bool single, uint32_t vertexCapacity, uint32_t indexCapacity);
    // Locks the current pair from its start for vertexCount vertices and indexCount indices
    // (0: all) with discard, and begins a frame. false (logged when the device refuses) when
    // already locked or the pair's buffers are missing.
    bool Lock(uint32_t vertexCount, uint32_t indexCount);
    // Logs "ERROR IN INDICES" for every written index that addresses no written vertex, unlocks
    // and moves on to the next pair. Nothing when not locked.
    void Unlock();
    // Writes the block's batched drawables into the locked pair (starting the next pair first
    // when they do not fit behind what is written, if the frame has one left), records the range
    // and the pair in the block, rebuilds its draw list and marks it batched. Always true.
    bool Batch(CPIVBlock& block);

    void OnLostDevice() override;                // unlocks and releases every buffer
    void OnResetDevice() override;               // makes them again with the same settings

    int      GetPairCount() const { return m_pairCount; }
    int      GetCurrentPair() const { return m_currentPair; }
    bool     IsLocked() const { return m_locked; }
    bool     IsSingle() const { return m_single; }
    uint32_t GetVertexCapacity() const { return m_vertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_indexCapacity; }
    int32_t  GetVerticesWritten() const { return m_verticesWritten; }
    int32_t  GetIndicesWritten() const { return m_indicesWritten; }
    IDirect3DVertexBuffer9* GetVertexBuffer(int pair) const { return m_vertexBuffers[pair]; } // pair < kMaxPairs
    IDirect3DIndexBuffer9*  GetIndexBuffer(int pair) const { return m_indexBuffers[pair]; }
    // Batched drawables skipped in the current frame because no pair had room for them.
    int GetSkippedCount() const { return m_skipped; }

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPIVertexBuffer"; }

private:
    bool LockCurrentPair(uint32_t vertexCount, uint32_t indexCount);
    bool StartNextPair();                        // false when the frame has no unused pair left
    bool Fits(int32_t vertices, int32_t indices) const;
    void WriteDrawable(CPDrawable& drawable, int32_t& vertexCount, int32_t& indexCount);
    void CheckIndices() const;
    void ReleaseBuffers();
    // The block's drawables of draw modes 1 and 2 with a mesh, grouped by mesh in the order
    // each mesh first appears.
    void BuildDrawList(CPIVBlock& block);

    IDirect3DVertexBuffer9* m_vertexBuffers[kMaxPairs] = {};
    IDirect3DIndexBuffer9*  m_indexBuffers[kMaxPairs] = {};
    int32_t   m_currentPair = 0;
    int32_t   m_pairCount = 0;
    bool      m_single = false;
    bool      m_locked = false;
    uint32_t  m_indexCapacity = kDefaultIndexCapacity;
    uint32_t  m_vertexCapacity = kDefaultVertexCapacity;
    SPVertex* m_vertexWrite = nullptr;
    uint16_t* m_indexWrite = nullptr;
    SPVertex* m_vertexBase = nullptr;
    uint16_t* m_indexBase = nullptr;
    int32_t   m_indicesWritten = 0;
    int32_t   m_verticesWritten = 0;
    int       m_pairsThisFrame = 0;              // pairs locked since the frame's Lock
    int       m_skipped = 0;
    bool      m_skipReported = false;

    // Scratch of BuildDrawList, kept to avoid allocating every frame.
    std::unordered_map<const SPMesh*, size_t>      m_meshGroups;
    std::vector<std::pair<size_t, CPDrawable*>>    m_grouped;
};
