// PRenderBlock.h - collects what the game wants drawn this frame and sorts it by material.
//
// Game code never draws: during the game tasks of a pass it hands scene nodes and drawables to
// the renderer's one render block (CPRender::GetRenderBlock). The block files each drawable under
// its material in that material's CPIVBlock; at the start of the renderer's step the frame's
// blocks are batched into the shared buffers (BatchFrame), handed to their materials as items
// (BeginFrame), drawn, and emptied (EndFrame). A frame's collection is batched at the start of the
// step after the one that handed it over (BeginFrame queues the render block for it), so the
// first frame after a start or a lost device shows no batched geometry.
//
// Ownership: the block keeps one CPIVBlock, and a reference to the material, for every material
// it ever filed something under, for its whole life; the frame's drawables are held until
// EndFrame. Nodes are not kept.
#pragma once
#include "Render/IPDeviceResource.h"
#include "Render/IPFrameSink.h"
#include "Render/PIVBlock.h"
#include "Render/PIVertexBuffer.h"
#include "Render/materials/PMaterial.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CPGameObject;

class CPRenderBlock : public IPMMObject, public IPDeviceResource {
public:
    // No batching buffer yet; dirty. The sink (not counted; may be null) receives the frame's
    // lights and the block's wish to be batched.
    explicit CPRenderBlock(IPFrameSink* sink = nullptr) : m_sink(sink) {}
    ~CPRenderBlock() override;                   // empties the frame, then lets go of everything

    // Makes the batching buffer (CPIVertexBuffer::Create with these arguments; 0 capacities for
    // the defaults). false when its buffers could not all be made: batched geometry is then
    // skipped until a device reset makes them, while instances are still drawn.
    bool Init(bool single, uint32_t vertexCapacity, uint32_t indexCapacity);

    // A visible node's drawable for this frame: a light (kind 2) joins the frame's lights
    // (IPFrameSink::AddLight), a mesh, animated object or sprite (kinds 0, 1, 3) is filed under its
    // own material; other kinds, invisible nodes and drawables without a material add nothing.
    void AddObject(CPGameObject* node);
    // AddObject of the node and, when it is visible, of its descendants; an invisible node hides
    // its subtree.
    void AddObjectTree(CPGameObject* node);
    // A drawable that belongs to no node (particles), filed under its own material.
    void AddDrawable(CPDrawable* drawable);
    // A visible node that casts a shadow: its drawable (kinds 0, 1, 3) filed under material.
    void AddShadowCaster(CPMaterial* material, CPGameObject* node);
    // AddShadowCaster of the node and, when it is visible (shadow flag or not), of its children.
    void AddShadowCasterTree(CPMaterial* material, CPGameObject* node);

    // The frame's steps, called by CPRender::Execute.
    // Queues this block for the next frame's batching with the sink, then gives each of this frame's blocks
    // to its material (which files itself in the render queue on its first item).
    void BeginFrame();
    // When dirty: locks the batching buffer, batches every frame block not batched yet, unlocks,
    // clears dirty.
    void BatchFrame();
    // Releases the frame's drawables, unbatches and empties its blocks, sets dirty. Also after a
    // lost frame and a failed reset.
    void EndFrame();

    void OnLostDevice() override { m_dirty = true; }
    void OnResetDevice() override {}

    CPIVertexBuffer* GetBatchingBuffer() const { return m_buffer.Get(); }
    bool IsDirty() const { return m_dirty; }
    size_t GetFrameBlockCount() const { return m_frameBlocks.size(); }
    size_t GetBlockCount() const { return m_blocks.size(); }
    // The block of material; null when nothing was ever filed under it.
    CPIVBlock* FindBlock(const CPMaterial* material) const;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPRenderBlock"; }

private:
    struct SPEntry {
        CPPtr<CPMaterial> material;              // the key, held
        CPPtr<CPIVBlock>  block;
        bool              inFrame = false;       // listed in m_frameBlocks
    };

    // Files the drawable under material; nothing when either is missing.
    void File(CPDrawable* drawable, CPMaterial* material);
    static bool IsFiledKind(int kind);           // mesh, animated object, sprite

    IPFrameSink*                                    m_sink = nullptr;
    CPPtr<CPIVertexBuffer>                          m_buffer;
    std::vector<SPEntry*>                           m_frameBlocks;  // this frame's, first filed first
    std::unordered_map<const CPMaterial*, SPEntry>  m_blocks;       // every material ever filed
    bool                                            m_dirty = true;
};
