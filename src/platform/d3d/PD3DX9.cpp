/*
 * Implements the D3DX helper calls on top of the platform's own parts. Effect text goes through
 * CPFxParser into a description, which CPFxEffect::Create turns into an effect; every problem
 * found along the way is collected as a line and joined into one error buffer. Image bytes go
 * through DecodeImage into a 32-bit texel image, which may then be resized and colour-keyed before
 * it is written level by level into a device texture, each mip level averaged from the one before.
 * Font creation is handed to CPStatFont. Each entry point clears its output pointer before any
 * other check, so a failing call leaves that pointer null.
 */
#include "platform/d3d/PD3DX9.h"

#include "base/PLog.h"
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PD3DXBuffer.h"
#include "platform/d3d/PFxEffect.h"
#include "platform/d3d/PFxParser.h"
#include "platform/d3d/PImageDecoder.h"
#include "platform/d3d/PStatFont.h"

#include <algorithm>
#include <cstring>

namespace {

// Joins the error lines, each ending in a newline, into one buffer that the caller receives
// holding one reference. Nothing is made when the caller passed no buffer pointer. An empty list
// still produces a buffer that holds only the terminating NUL.
void GiveErrors(const std::vector<std::string>& errors, ID3DXBuffer** buffer)
{
    if (!buffer)
        return;
    std::string text;
    for (const std::string& line : errors)
        text += line + "\n";
    *buffer = new CPD3DXBuffer(text);
}

// The image at another size, texel by texel (nearest).
SPImage Resize(const SPImage& image, UINT width, UINT height)
{
    // The alpha flag is carried over unchanged, so a resized image keeps the alpha-based format
    // choice the caller would otherwise get.
    SPImage out;
    out.width = width;
    out.height = height;
    out.hasAlpha = image.hasAlpha;
    out.pixels.resize(size_t(width) * height);
    // Each output texel takes the source texel at floor(x * srcWidth / width), and likewise for
    // rows. For example, shrinking a width of 5 to 2 picks source columns 0 and 2. The products
    // are widened to 64 bits before dividing.
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            out.pixels[size_t(y) * width + x] =
                image.pixels[size_t(uint64_t(y) * image.height / height) * image.width + uint64_t(x) * image.width / width];
    return out;
}

// The next mip level: each texel the mean of (up to) four.
SPImage Downsample(const SPImage& image)
{
    SPImage out;
    // Halving rounds down but never goes below 1, so a 5x1 image becomes 2x1 and a 1x1 image stays
    // 1x1.
    out.width = std::max(1u, image.width / 2);
    out.height = std::max(1u, image.height / 2);
    out.pixels.resize(size_t(out.width) * out.height);
    for (UINT y = 0; y < out.height; ++y) {
        for (UINT x = 0; x < out.width; ++x) {
            // Clamping the second column and row to the last one handles 1-wide or 1-high sources:
            // there the edge texel is simply counted twice among the four.
            const UINT x0 = std::min(x * 2, image.width - 1), x1 = std::min(x * 2 + 1, image.width - 1);
            const UINT y0 = std::min(y * 2, image.height - 1), y1 = std::min(y * 2 + 1, image.height - 1);
            const DWORD texels[4] = {image.pixels[size_t(y0) * image.width + x0], image.pixels[size_t(y0) * image.width + x1],
                                     image.pixels[size_t(y1) * image.width + x0], image.pixels[size_t(y1) * image.width + x1]};
            DWORD result = 0;
            // Each of the four 8-bit channels, alpha included, is averaged separately with
            // rounding. For example, channel values 10, 11, 11 and 11 sum to 43, and (43 + 2) / 4
            // = 11.
            for (int shift = 0; shift < 32; shift += 8) {
                DWORD sum = 0;
                for (DWORD t : texels)
                    sum += (t >> shift) & 0xFF;
                result |= ((sum + 2) / 4) << shift;
            }
            out.pixels[size_t(y) * out.width + x] = result;
        }
    }
    return out;
}

// Copies the image row by row into a locked mip level, 4 bytes per texel, stepping by the lock's
// Pitch, which may be larger than width * 4. The image must match the level's size. A failed lock
// is returned as is; otherwise the result of the unlock is returned.
HRESULT WriteLevel(IDirect3DTexture9* texture, UINT level, const SPImage& image)
{
    D3DLOCKED_RECT locked;
    const HRESULT result = texture->LockRect(level, &locked, nullptr, 0);
    if (FAILED(result))
        return result;
    for (UINT row = 0; row < image.height; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch,
                    image.pixels.data() + size_t(row) * image.width, size_t(image.width) * 4);
    return texture->UnlockRect(level);
}

} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!ppEffect)
        return D3DERR_INVALIDCALL;
    *ppEffect = nullptr;
    // Macros, include handlers and effect pools are refused outright. Flags is not read.
    if (!pDevice || !pSrcData || pDefines || pInclude || pPool)
        return D3DERR_INVALIDCALL;
    std::vector<std::string> errors;
    // A fault armed on the backend for effect compilation makes the call fail here, before any
    // text is read. The single error line it reports has the same form as the parser's own lines.
    if (FAILED(CPD3DBackend::TakeFault(EPD3DFault::EffectCompile))) {
        GiveErrors({"memory(1,1): error: compilation refused (injected fault)"}, ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    std::string text(static_cast<const char*>(pSrcData), SrcDataLen);
    // Cutting at the first NUL means a length that counts a terminator gives the same text as one
    // that does not. For example, 11 bytes of "technique\n" plus NUL become the 10 characters.
    text.resize(std::strlen(text.c_str()));      // a terminating NUL is not part of the text
    SPFxDesc desc;
    CPFxEffect* effect = nullptr;
    // Parsing and creation share one error list, and Create runs only after a successful parse. On
    // either failure, every collected line goes into the buffer. desc is moved into Create and is
    // not used afterwards.
    if (!CPFxParser::Parse(text, desc, errors) || FAILED(CPFxEffect::Create(pDevice, std::move(desc), &effect, errors))) {
        GiveErrors(errors, ppCompilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    *ppEffect = effect;
    return D3D_OK;
}

// Filter, MipFilter and pPalette are not read. Resizing here is nearest-texel, and every mip level
// is box-averaged.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            IDirect3DTexture9** ppTexture)
{
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (!pDevice || !pSrcData)
        return D3DERR_INVALIDCALL;
    SPImage image;
    if (!DecodeImage(static_cast<const uint8_t*>(pSrcData), SrcDataSize, image))
        return D3DXERR_INVALIDDATA;
    // Only a requested size other than D3DX_DEFAULT or 0 changes the image, and it is capped at
    // kMaxImageSide per side. For example, Width 512 on a 256-wide image stretches it, while Width
    // D3DX_DEFAULT keeps 256.
    const UINT width = Width == D3DX_DEFAULT || Width == 0 ? image.width : std::min(Width, kMaxImageSide);
    const UINT height = Height == D3DX_DEFAULT || Height == 0 ? image.height : std::min(Height, kMaxImageSide);
    if (width != image.width || height != image.height)
        image = Resize(image, width, height);
    // The key is compared with whole 32-bit texels, alpha included. Matching texels become 0,
    // which is transparent black, and the image is then marked as having alpha, which affects the
    // format chosen below.
    if (ColorKey != 0)
        for (DWORD& texel : image.pixels)
            if (texel == ColorKey) {
                texel = 0;
                image.hasAlpha = true;
            }
    // Only X8R8G8B8 is kept as asked; any other explicit format becomes A8R8G8B8. D3DFMT_UNKNOWN
    // chooses between the two by whether the image, after colour keying, has alpha.
    D3DFORMAT format = Format == D3DFMT_X8R8G8B8 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    if (Format == D3DFMT_UNKNOWN)
        format = image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // D3DX_DEFAULT is passed to the device as 0. The loop below writes however many levels the
    // created texture actually reports.
    const UINT levels = MipLevels == D3DX_DEFAULT ? 0 : MipLevels;
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = pDevice->CreateTexture(width, height, levels, Usage, format, Pool, &texture, nullptr);
    if (FAILED(result))
        return result;
    // Level 0 is written from the (possibly resized) image, and each later level is the previous
    // one halved. For example, a 256x256 texture with 9 levels writes 256, 128 and so on down to
    // 1. The loop stops at the first failing write.
    for (UINT level = 0; level < texture->GetLevelCount() && SUCCEEDED(result); ++level) {
        if (level > 0)
            image = Downsample(image);
        result = WriteLevel(texture, level, image);
    }
    // A partly written texture is released on failure, so the caller never receives it.
    if (FAILED(result)) {
        texture->Release();
        return result;
    }
    // The reported size is the texture's size after any resize, not the file's, together with the
    // level count and format that were actually made.
    if (pSrcInfo)
        *pSrcInfo = {width, height, texture->GetLevelCount(), format};
    *ppTexture = texture;
    return D3D_OK;
}

// Uses defaults throughout: the file's size, a full mip chain, the format chosen by alpha, the
// managed pool and no colour key.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                               nullptr, ppTexture);
}

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* pDevice, const D3DXFONT_DESCA* pDesc, ID3DXFont** ppFont)
{
    if (!ppFont)
        return D3DERR_INVALIDCALL;
    *ppFont = nullptr;
    if (!pDevice || !pDesc)
        return D3DERR_INVALIDCALL;
    // Only null checks happen here; CPStatFont::Create builds the font from the description and
    // fills *ppFont.
    return CPStatFont::Create(pDevice, *pDesc, ppFont);
}
