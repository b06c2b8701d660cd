// PTextureBlock.h - the ordered textures one material binds to its effect's parameters tex0,
// tex1, ... Blocks are shared: materials naming the same textures in the same order bind one.
//
// Made only by CPTextureManager::CreateTextureBlock and held by materials; it holds one
// reference to each texture and leaves the manager's list in its destructor.
#pragma once
#include "Render/textures/PTexture.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"

#include <cassert>
#include <utility>
#include <vector>

class CPTextureBlock : public IPMMObject {
public:
    explicit CPTextureBlock(std::vector<CPPtr<CPTexture>> textures) : m_textures(std::move(textures)) {}
    ~CPTextureBlock() override;                  // leaves the manager's list; releases the textures

    int GetCount() const { return int(m_textures.size()); } // 0 is valid
    // Texture i (0 <= i < GetCount()), never null.
    CPTexture* GetTexture(int i) const
    {
        assert(i >= 0 && i < GetCount());
        return m_textures[size_t(i)].Get();
    }
    // True when the block holds exactly these textures (the same objects) in this order.
    bool Holds(const std::vector<CPPtr<CPTexture>>& textures) const { return m_textures == textures; }

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPTextureBlock"; }

private:
    std::vector<CPPtr<CPTexture>> m_textures;
};
