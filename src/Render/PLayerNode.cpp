/*
 * Constructs a layer node, stores its world matrix and keeps one effect node per effect.
 */
#include "Render/PLayerNode.h"

CPLayerNode::CPLayerNode(int32_t key) : CPRenderNode(EPRenderNodeKind::Layer), m_key(key)
{
    m_effectNodes.reserve(kRenderNodeBuckets);
}

void CPLayerNode::SetMatrix(const D3DXMATRIX& matrix)
{
    m_matrix = matrix;
    m_hasMatrix = true;
}

CPEffectNode& CPLayerNode::FindOrCreate(const CPEffect* effect)
{
    // try_emplace default-constructs a node only when the effect is absent.
    return m_effectNodes.try_emplace(effect).first->second;
}
