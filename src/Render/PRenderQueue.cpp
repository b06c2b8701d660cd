/*
 * Builds the layer, effect and texture nodes a material needs on demand and adds one to the count
 * of all three per registration. The registration that brings a node's count to 1 is the one that
 * hands it its effect or textures.
 */
#include "Render/PRenderQueue.h"

#include "Render/materials/PMaterial.h"
#include "base/PLog.h"

// try_emplace builds the layer from its key only when the key is absent; an existing layer is
// returned unchanged.
CPLayerNode& CPRenderQueue::FindOrCreateLayer(int32_t key) { return m_layers.try_emplace(key, key).first->second; }

const CPLayerNode* CPRenderQueue::FindLayer(int32_t key) const
{
    auto it = m_layers.find(key);
    return it != m_layers.end() ? &it->second : nullptr;
}

bool CPRenderQueue::RegisterMaterial(CPMaterial* material)
{
    CPEffect* effect = material->GetEffect();
    CPTextureBlock* block = material->GetTextureBlock();
    if (!effect || !block) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: a material without effect or textures cannot be drawn");
        return false;
    }
    CPLayerNode& layer = FindOrCreateLayer(material->GetLayer());
    CPEffectNode& effectNode = layer.FindOrCreate(effect);
    CPTextureNode& textureNode = effectNode.FindOrCreate(block);
    // The refusal comes before any count changes, so a rejected material leaves all three counts
    // as they were.
    if (textureNode.GetCount() > 0 && textureNode.GetMaterial() != material) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: layer %d already draws effect %s with these textures through another material",
                        int(material->GetLayer()), effect->GetName().c_str());
        return false;
    }
    layer.AddCount(1);
    effectNode.AddCount(1);
    // Count 1 means this registration is the node's first, so only it passes the effect, and below
    // the textures and material.
    if (effectNode.GetCount() == 1)
        effectNode.Take(effect);
    textureNode.AddCount(1);
    if (textureNode.GetCount() == 1)
        textureNode.Take(block, material);
    return true;
}

void CPRenderQueue::SetLayerCamera(int32_t key, CPPtr<CPBaseCamera> camera)
{
    CPLayerNode& layer = FindOrCreateLayer(key);
    layer.AddCount(1);
    layer.SetCamera(camera.Get());
}

void CPRenderQueue::SetLayerMatrix(const D3DXMATRIX& matrix, int32_t key)
{
    CPLayerNode& layer = FindOrCreateLayer(key);
    layer.AddCount(1);
    layer.SetMatrix(matrix);
}

void CPRenderQueue::Clear()
{
    // Every texture node is unregistered before the layers that own it are destroyed.
    for (auto& [key, layer] : m_layers)
        for (auto& [effect, effectNode] : layer.GetEffectNodes())
            for (auto& [block, textureNode] : effectNode.GetTextureNodes())
                textureNode.Unregister();
    m_layers.clear();
}
