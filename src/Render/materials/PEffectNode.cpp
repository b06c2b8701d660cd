/*
 * Creates an effect's render node and finds or adds its texture nodes, keyed by texture block.
 */
#include "Render/materials/PEffectNode.h"

CPEffectNode::CPEffectNode() : CPRenderNode(EPRenderNodeKind::Effect)
{
    m_textureNodes.reserve(kRenderNodeBuckets);
}

CPTextureNode& CPEffectNode::FindOrCreate(const CPTextureBlock* block)
{
    return m_textureNodes.try_emplace(block).first->second;
}
