/*
 * Holds one texture block and its material; unregistering clears the material's queued flag.
 */
#include "Render/textures/PTextureNode.h"

void CPTextureNode::Unregister()
{
    if (m_material)
        m_material->SetQueued(false);
}

void CPTextureNode::Take(CPTextureBlock* block, CPMaterial* material)
{
    m_block = block;
    m_material = material;
}
