// PTexture.h - one texture from an image file of "Data\Textures" (any format the texture
// loader reads from memory: PNG, JPEG, TGA, BMP, DDS), in the managed pool.
//
// Made only by CPTextureManager and held by texture blocks; when the last holder releases it
// the sweep destroys it and it leaves the manager's table, so a later request loads the file
// again. Managed textures survive a device reset; nothing happens at a reset.
#pragma once
#include "core/IPMMObject.h"
#include "platform/d3d/PD3D9.h"

#include <cstdint>
#include <string>

class CPTexture : public IPMMObject {
public:
    CPTexture() = default;
    ~CPTexture() override;                       // leaves the manager's table; releases the texture

    // Loads "Data\Textures\<name>" on the renderer's device and keeps the size of level 0.
    // false when the file cannot be read (silent) or decoded (logged).
    bool Load(const std::string& name);

    // Shows another Direct3D texture under another name (the video frames): takes a reference
    // to texture (null: none) and releases the previous one.
    void Attach(IDirect3DTexture9* texture, const std::string& name);

    // The Direct3D texture, without a reference; null when none was made.
    IDirect3DTexture9* GetD3DTexture() const { return m_texture; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetWidth() const { return m_width; }    // pixels of level 0
    uint32_t GetHeight() const { return m_height; }

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPTexture - " + m_name; }

private:
    void ReleaseTexture();
    void ReadSize();                             // of level 0 of m_texture

    IDirect3DTexture9* m_texture = nullptr;      // one reference
    std::string        m_name;                   // "error.tga" for the error fallback
    uint32_t           m_width = 0;
    uint32_t           m_height = 0;
};
