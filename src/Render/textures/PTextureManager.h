// PTextureManager.h - the cache of textures by file name and of texture blocks by content, and
// the texture "video" through which a playing video shows on any material that names it.
//
// The name table and the block list hold plain pointers and no references: blocks own their
// textures, materials own their blocks, and each object leaves the cache in its destructor.
// The one exception is the video texture, which the manager itself holds from construction to
// destruction, so its entry can never name a destroyed object. The manager also owns the video
// player (PAVIPlayer.h), which binds its frames' texture to that entry. Made and deleted by the
// material manager.
#pragma once
#include "Render/textures/PAVIPlayer.h"
#include "Render/textures/PTexture.h"
#include "Render/textures/PTextureBlock.h"
#include "Render/objects/PNameCache.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <list>
#include <string>
#include <vector>

class CPTextureManager : public CPSingleton<CPTextureManager> {
public:
    CPTextureManager();                          // the video player, and the entry "video": no
                                                 // texture, no name
    virtual ~CPTextureManager();                 // stops and releases the player, releases the
                                                 // video texture; textures and blocks stay

    // The texture cached under name (compared byte for byte), loaded on first use; a file
    // that cannot be loaded is replaced by its own "error.tga" texture (named so) stored under
    // the name asked for. Never empty; when "error.tga" fails too it has no Direct3D texture.
    CPPtr<CPTexture> GetTexture(const std::string& name);

    // The block of the textures of these names in this order (the first existing block with
    // the same texture objects, else a new one). No names gives the shared empty block.
    CPPtr<CPTextureBlock> CreateTextureBlock(std::vector<std::string> names);

    // Erase the entry of this very object; called by the destructors.
    void RemoveTexture(const CPTexture* texture) { m_textures.Remove(texture); }
    void RemoveTextureBlock(const CPTextureBlock* block);

    // The video player's hook: the texture "video" shows texture (a reference is taken; null
    // shows nothing) under the name "VIDEO".
    void SetVideoTexture(IDirect3DTexture9* texture);
    CPTexture* GetVideoTexture() const { return m_video.Get(); }
    CPAVIPlayer* GetVideoPlayer() const { return m_player.Get(); }

    size_t GetCachedCount() const { return m_textures.GetCount(); }
    size_t GetBlockCount() const { return m_blocks.size(); }

private:
    std::list<CPTextureBlock*> m_blocks;         // in creation order
    CPNameCache<CPTexture>     m_textures;
    CPPtr<CPTexture>           m_video;          // the entry "video"
    CPPtr<CPAVIPlayer>         m_player;
};
