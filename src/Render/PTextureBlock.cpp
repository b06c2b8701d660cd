/*
 * A texture block unregisters itself from the texture manager when it is destroyed.
 */
#include "Render/PTextureBlock.h"

#include "Render/PTextureManager.h"

CPTextureBlock::~CPTextureBlock()
{
    // Skipped when no manager exists.
    if (CPTextureManager* manager = CPTextureManager::GetInstance())
        manager->RemoveTextureBlock(this);
}
