/*
 * Creates and tracks shared materials, and owns the texture and effect managers for its own
 * lifetime. GetMaterial resolves the effect and the texture block first, then searches the list
 * for an equal layer with the very same effect and block. Materials leave the list themselves
 * through RemoveMaterial.
 */
#include "Render/materials/PMaterialManager.h"

#include "Render/materials/PEffectManager.h"
#include "Render/textures/PTextureManager.h"
#include "base/PLog.h"

#include <algorithm>
#include <utility>

CPMaterialManager::CPMaterialManager()
{
    // The new managers are reached again only through GetInstance, which the destructor deletes.
    new CPTextureManager;
    new CPEffectManager;
}

CPMaterialManager::~CPMaterialManager()
{
    delete CPTextureManager::GetInstance();
    delete CPEffectManager::GetInstance();
}

int32_t CPMaterialManager::OffsetLayer(int32_t base, int32_t offset, const std::string& what)
{
    // The bounds are inclusive: offset 10000 on base 5 gives 10005, while 10001 gives 5 and a log
    // line.
    if (offset >= -kMaxLayerOffset && offset <= kMaxLayerOffset)
        return base + offset;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Materials, "Materials: %s: layer offset %d lies beyond %d; layer %d is used", what.c_str(), int(offset),
                    int(kMaxLayerOffset), int(base));
    return base;
}

CPPtr<CPMaterial> CPMaterialManager::GetMaterial(int32_t layer, const std::string& effectName,
                                                 std::vector<std::string> textureNames)
{
    CPPtr<CPEffect> effect = CPEffectManager::GetInstance()->GetEffect(effectName);
    CPPtr<CPTextureBlock> block = CPTextureManager::GetInstance()->CreateTextureBlock(std::move(textureNames));
    // Effect and block are compared by identity, so two texture lists that the texture manager
    // resolves to one block share a material.
    for (CPMaterial* material : m_materials)
        if (material->GetLayer() == layer && material->GetEffect() == effect.Get() &&
            material->GetTextureBlock() == block.Get())
            return CPPtr<CPMaterial>(material);
    // The new material takes its own references to effect and block; the list keeps only the plain
    // pointer.
    CPPtr<CPMaterial> material(new CPMaterial(layer, effect, block));
    m_materials.push_back(material.Get());
    return material;
}

void CPMaterialManager::ClearItemLists()
{
    for (CPMaterial* material : m_materials)
        material->ClearItems();
}

void CPMaterialManager::RemoveMaterial(const CPMaterial* material)
{
    // An absent pointer is ignored. Only one entry is erased, which is enough because each
    // material is pushed once, when it is made.
    auto it = std::find(m_materials.begin(), m_materials.end(), material);
    if (it != m_materials.end())
        m_materials.erase(it);
}
