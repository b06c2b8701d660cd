// PTextureNode.h - the render queue's node of one texture block under an effect node; it holds
// the one material of that layer, effect and texture block.
#pragma once
#include "Render/materials/PMaterial.h"
#include "Render/PRenderNode.h"
#include "Render/textures/PTextureBlock.h"
#include "core/PPtr.h"

class CPTextureNode : public CPRenderNode {
public:
    CPTextureNode() : CPRenderNode(EPRenderNodeKind::Texture) {}

    // Clears the material's queued flag, so that its next item files it again.
    void Unregister() override;

    // Taken when the first material is filed here (the node holds counted references).
    void Take(CPTextureBlock* block, CPMaterial* material);

    CPTextureBlock* GetTextureBlock() const { return m_block.Get(); }
    CPMaterial*     GetMaterial() const { return m_material.Get(); }

private:
    CPPtr<CPTextureBlock> m_block;
    CPPtr<CPMaterial>     m_material;
};
