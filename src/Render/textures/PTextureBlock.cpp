/*
 * Removes the block from the manager's list when it is destroyed; its vector member then drops the
 * textures.
 */
#include "Render/textures/PTextureBlock.h"

#include "Render/textures/PTextureManager.h"

CPTextureBlock::~CPTextureBlock()
{
    if (CPTextureManager* manager = CPTextureManager::GetInstance())
        manager->RemoveTextureBlock(this);
}
