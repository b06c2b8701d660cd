// PMaterial.h - the unit the renderer sorts and draws by: a layer key, an effect and a texture
// block. Materials are shared by every drawable that asks for the same combination.
//
// Each frame the render block hands the material the frame's batches that use it (Add); the
// first of them files the material in the render queue of the renderer, where it stays while
// it keeps getting items. The frame draws the items and empties the list (ClearItems). Made by
// CPMaterialManager::GetMaterial, which lists it until its destructor.
#pragma once
#include "Render/materials/PEffect.h"
#include "Render/textures/PTextureBlock.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "scene/IPMaterial.h"

#include <cstdint>
#include <vector>

class CPIVBlock;

class CPMaterial : public IPMaterial {
public:
    // The material a scene node holds; CPMaterial is the one implementation of IPMaterial.
    static CPMaterial* From(const CPPtr<IPMaterial>& material) { return static_cast<CPMaterial*>(material.Get()); }

    // Takes a reference to effect and block. The manager always gives both; a material
    // without them cannot be filed and draws nothing.
    CPMaterial(int32_t layer, CPPtr<CPEffect> effect, CPPtr<CPTextureBlock> block);
    ~CPMaterial() override;                      // leaves the manager's list; releases the
                                                 // texture block, then the effect

    // Appends a batch of this frame (not owned: the render block keeps it). The first item
    // while not queued files the material in the current renderer's queue; an item that finds
    // no queue to file the material in is dropped, so the list only grows while it is drawn.
    void Add(CPIVBlock* item);
    void ClearItems() { m_items.clear(); }       // the queued flag stays

    int32_t         GetLayer() const { return m_layer; }
    CPEffect*       GetEffect() const { return m_effect.Get(); }
    CPTextureBlock* GetTextureBlock() const { return m_block.Get(); }
    const std::vector<CPIVBlock*>& GetItems() const { return m_items; }
    bool IsQueued() const { return m_queued; }
    void SetQueued(bool queued) { m_queued = queued; } // the render queue's texture node clears it

    int GetSize() const override { return sizeof(*this); }
    // "CPMaterial - " and the effect's name.
    std::string GetClassName() const override;

private:
    CPPtr<CPEffect>         m_effect;
    CPPtr<CPTextureBlock>   m_block;
    std::vector<CPIVBlock*> m_items;
    int32_t                 m_layer;
    bool                    m_queued = false;
};
