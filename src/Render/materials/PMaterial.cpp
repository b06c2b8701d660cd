/*
 * Runs a material's lifetime and its per-frame item list. A material leaves the manager's list
 * when destroyed, and its first item of a frame files it in the render queue.
 */
#include "Render/materials/PMaterial.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/PRenderQueue.h"

#include <utility>

CPMaterial::CPMaterial(int32_t layer, CPPtr<CPEffect> effect, CPPtr<CPTextureBlock> block)
    : m_effect(std::move(effect)), m_block(std::move(block)), m_layer(layer)
{
}

CPMaterial::~CPMaterial()
{
    // Skipped when the manager no longer exists.
    if (CPMaterialManager* manager = CPMaterialManager::GetInstance())
        manager->RemoveMaterial(this);
}

void CPMaterial::Add(CPIVBlock* item)
{
    if (!m_queued) {
        CPRenderQueue* queue = CPRenderQueue::GetInstance();
        // A failed registration leaves the material unqueued, so the next Add tries again.
        if (!queue || !queue->RegisterMaterial(this))
            return;
        m_queued = true;
    }
    m_items.push_back(item);
}

std::string CPMaterial::GetClassName() const
{
    return "CPMaterial - " + (m_effect ? m_effect->GetName() : std::string());
}
