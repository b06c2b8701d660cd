/*
 * Caches textures by name and texture blocks by content. CreateTextureBlock resolves each name
 * through GetTexture, then either returns an existing block that holds the same texture objects or
 * lists a new one. Blocks leave the list only through RemoveTextureBlock.
 */
#include "Render/textures/PTextureManager.h"

#include <algorithm>

namespace {

const char* const kErrorTexture = "error.tga";
const char* const kVideoEntry = "video";
const char* const kVideoName = "VIDEO";

} // namespace

CPTextureManager::CPTextureManager() : m_video(new CPTexture), m_player(new CPAVIPlayer)
{
    // From construction on, a lookup of "video" finds this object.
    m_textures.Set(kVideoEntry, m_video.Get());
}

CPTextureManager::~CPTextureManager()
{
    // The player, which binds its frames to the video texture, is stopped and released before that
    // texture.
    m_player->Stop();
    m_player.Reset();
    m_video.Reset();
}

CPPtr<CPTexture> CPTextureManager::GetTexture(const std::string& name)
{
    return m_textures.FindOrLoad(name, kErrorTexture);
}

CPPtr<CPTextureBlock> CPTextureManager::CreateTextureBlock(std::vector<std::string> names)
{
    std::vector<CPPtr<CPTexture>> textures;
    textures.reserve(names.size());
    for (const std::string& name : names)
        textures.push_back(GetTexture(name));
    // The search is linear, in creation order; the first block whose Holds accepts these texture
    // objects is shared.
    for (CPTextureBlock* block : m_blocks)
        if (block->Holds(textures))
            return CPPtr<CPTextureBlock>(block);
    CPPtr<CPTextureBlock> block(new CPTextureBlock(std::move(textures)));
    m_blocks.push_back(block.Get());
    return block;
}

void CPTextureManager::RemoveTextureBlock(const CPTextureBlock* block)
{
    auto it = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (it != m_blocks.end())
        m_blocks.erase(it);
}

void CPTextureManager::SetVideoTexture(IDirect3DTexture9* texture) { m_video->Attach(texture, kVideoName); }
