// PEffectNode.h - the render queue's node of one effect under a layer, with one texture node
// per texture block of the materials filed under it.
#pragma once
#include "Render/materials/PEffect.h"
#include "Render/PRenderNode.h"
#include "Render/textures/PTextureNode.h"
#include "core/PPtr.h"

#include <unordered_map>

class CPEffectNode : public CPRenderNode {
public:
    // Texture nodes by the identity of their texture block; the order is not defined.
    using TextureNodes = std::unordered_map<const CPTextureBlock*, CPTextureNode>;

    CPEffectNode();

    void Take(CPEffect* effect) { m_effect = effect; } // when the first material is filed here

    CPEffect*     GetEffect() const { return m_effect.Get(); }
    TextureNodes& GetTextureNodes() { return m_textureNodes; }
    // The texture node of block, made (last frame -1, count 0) when absent.
    CPTextureNode& FindOrCreate(const CPTextureBlock* block);

private:
    CPPtr<CPEffect> m_effect;
    TextureNodes    m_textureNodes;
};
