/*
 * Files drawables under their materials in a map that lasts for the block's life, and lists the
 * entries touched this frame so that each frame step walks only those. Adding filters by
 * visibility and drawable kind and passes lights to the sink. BeginFrame hands the touched blocks
 * to their materials, BatchFrame fills the shared buffer once per dirty period, and EndFrame
 * resets the touched entries and marks the block dirty.
 */
#include "Render/PRenderBlock.h"

#include "Render/PLight.h"
#include "scene/PGameObject.h"

CPRenderBlock::~CPRenderBlock()
{
    // EndFrame runs first, so the entries still listed for the frame are emptied before the map
    // that owns them goes.
    EndFrame();
    m_blocks.clear();
    m_buffer.Reset();
}

bool CPRenderBlock::Init(bool single, uint32_t vertexCapacity, uint32_t indexCapacity)
{
    m_buffer = new CPIVertexBuffer;
    return m_buffer->Create(single, vertexCapacity, indexCapacity);
}

bool CPRenderBlock::IsFiledKind(int kind)
{
    return kind == kDrawableMesh || kind == kDrawableAnimated || kind == kDrawableSprite;
}

CPIVBlock* CPRenderBlock::FindBlock(const CPMaterial* material) const
{
    auto it = m_blocks.find(material);
    return it != m_blocks.end() ? it->second.block.Get() : nullptr;
}

// ---- filing ---------------------------------------------------------------------------------

void CPRenderBlock::File(CPDrawable* drawable, CPMaterial* material)
{
    if (!drawable || !material)
        return;
    // operator[] makes an empty entry on first use; unordered_map keeps element addresses across
    // rehashing, so the pointer kept in m_frameBlocks stays valid.
    SPEntry& entry = m_blocks[material];
    if (!entry.block) {
        entry.material = material;
        entry.block = new CPIVBlock;
    }
    // With inFrame, an entry is listed once per frame however many drawables go into it.
    if (!entry.inFrame) {
        entry.inFrame = true;
        m_frameBlocks.push_back(&entry);
    }
    entry.block->AddInstance(drawable);
}

void CPRenderBlock::AddObject(CPGameObject* node)
{
    if (!node || !node->IsVisible())
        return;
    // The drawable is fetched as a generic object and cast according to its kind; if the cast
    // fails, nothing is added.
    IPMMObject* held = node->GetDrawable().Get();
    const int kind = node->GetDrawableKind();
    if (kind == kDrawableLight) {
        CPLight* light = dynamic_cast<CPLight*>(held);
        if (light && m_sink)
            m_sink->AddLight(*light->GetLight());
    } else if (IsFiledKind(kind)) {
        CPDrawable* drawable = dynamic_cast<CPDrawable*>(held);
        if (drawable)
            File(drawable, drawable->GetMaterial().Get());
    }
}

void CPRenderBlock::AddObjectTree(CPGameObject* node)
{
    AddObject(node);
    if (!node || !node->IsVisible())
        return;
    for (const CPPtr<CPGameObject>& child : node->GetChildren())
        AddObjectTree(child.Get());
}

void CPRenderBlock::AddDrawable(CPDrawable* drawable)
{
    if (drawable)
        File(drawable, drawable->GetMaterial().Get());
}

void CPRenderBlock::AddShadowCaster(CPMaterial* material, CPGameObject* node)
{
    if (!node || !node->IsVisible() || !node->CastsShadow() || !IsFiledKind(node->GetDrawableKind()))
        return;
    // A failed cast yields null, which File ignores.
    File(dynamic_cast<CPDrawable*>(node->GetDrawable().Get()), material);
}

void CPRenderBlock::AddShadowCasterTree(CPMaterial* material, CPGameObject* node)
{
    AddShadowCaster(material, node);
    if (!node || !node->IsVisible())
        return;
    for (const CPPtr<CPGameObject>& child : node->GetChildren())
        AddShadowCasterTree(material, child.Get());
}

// ---- the frame ------------------------------------------------------------------------------

void CPRenderBlock::BeginFrame()
{
    if (m_sink)
        m_sink->QueueForBatching(this);
    for (SPEntry* entry : m_frameBlocks)
        entry->material->Add(entry->block.Get());
}

void CPRenderBlock::BatchFrame()
{
    // Clean means this frame's blocks were already batched since the last EndFrame or device loss,
    // so a second call does nothing.
    if (!m_dirty)
        return;
    // Without a buffer (no Init), nothing is batched, but dirty is still cleared.
    if (m_buffer) {
        m_buffer->Lock(0, 0);
        for (SPEntry* entry : m_frameBlocks)
            if (!entry->block->IsBatched())
                m_buffer->Batch(*entry->block);
        m_buffer->Unlock();
    }
    m_dirty = false;
}

void CPRenderBlock::EndFrame()
{
    for (SPEntry* entry : m_frameBlocks) {
        // ClearFrame and the inFrame reset go together, so the next File under this material lists
        // the entry again.
        entry->block->ClearFrame();
        entry->inFrame = false;
    }
    m_frameBlocks.clear();
    // Dirty again, so the next frame's blocks get batched.
    m_dirty = true;
}
