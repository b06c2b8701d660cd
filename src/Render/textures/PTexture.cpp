/*
 * Holds one Direct3D texture for the texture manager. Load reads a file of the texture folder into
 * memory and decodes it into a managed texture, and Attach takes over a texture made elsewhere.
 * Both record the size of level 0. The destructor leaves the manager's table before it releases
 * the texture.
 */
#include "Render/textures/PTexture.h"

#include "Render/IPDeviceResource.h"
#include "Render/textures/PTextureManager.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "platform/d3d/PD3DX9.h"
#include "platform/d3d/PImageSource.h"
#include "platform/PDXError.h"

namespace {

const char* const kSource = "Render\\PTexture";
const std::string kFolder = "Data\\Textures\\";
constexpr int kLineCreate = 63;

} // namespace

CPTexture::~CPTexture()
{
    if (CPTextureManager* manager = CPTextureManager::GetInstance())
        manager->RemoveTexture(this);
    ReleaseTexture();
}

void CPTexture::ReleaseTexture()
{
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    m_width = m_height = 0;
}

bool CPTexture::Load(const std::string& name)
{
    const std::string path = kFolder + name;
    // Load(GetName()) reloads under the same name without copying the string onto itself.
    if (&name != &m_name)
        m_name = name;
    // The old texture is released first, so a failed load leaves no texture and a size of 0 x 0
    // under the new name.
    ReleaseTexture();
    CPFile file(path);
    if (FAILED(file.Load())) {
        if (!name.empty())                       // no name is no texture, not a missing file
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Texture, "Texture: [%s] not found; not loaded\n", path.c_str());
        return false;
    }
    const CPImageSource source(path);            // a refused size names the file
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        IPDeviceResource::GetDevice(), file.GetData(), file.GetLength(), D3DX_DEFAULT, D3DX_DEFAULT,
        D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &m_texture);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineCreate, hr);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Texture, "Texture: [%s] cannot be decoded; not loaded\n", path.c_str());
        return false;
    }
    ReadSize();
    return true;
}

void CPTexture::Attach(IDirect3DTexture9* texture, const std::string& name)
{
    // The new reference is taken before the old one goes, so attaching the texture already held
    // never drops it to zero references.
    if (texture)
        texture->AddRef();
    ReleaseTexture();
    m_texture = texture;
    m_name = name;
    if (texture)
        ReadSize();
}

void CPTexture::ReadSize()
{
    D3DSURFACE_DESC desc{};
    m_texture->GetLevelDesc(0, &desc);
    m_width = desc.Width;
    m_height = desc.Height;
}
