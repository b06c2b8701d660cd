// PD3DX9.h - the D3DX 9 helpers the renderer uses: effects from our .fx text format, textures
// from image files in memory, and the font of the statistics line.
//
// Effects are created from our own text format (docs/effects.md): techniques of passes that
// assign Direct3D states by their names, texture parameters bound to stages, float parameters,
// and optional GLSL fragment shaders. Begin (without D3DXFX_DONOTSAVESTATE) saves every state
// the technique's passes assign and End restores it, as D3DX does.
#pragma once
#include "platform/d3d/PD3D9.h"

using D3DXHANDLE = const char*;                 // a handle from the effect, or a name

constexpr UINT  D3DX_DEFAULT           = 0xFFFFFFFFu;
constexpr DWORD D3DXFX_DONOTSAVESTATE  = 0x1;

// DrawText format flags (the subset the font honours).
constexpr DWORD DT_TOP        = 0x000;
constexpr DWORD DT_LEFT       = 0x000;
constexpr DWORD DT_CENTER     = 0x001;
constexpr DWORD DT_RIGHT      = 0x002;
constexpr DWORD DT_SINGLELINE = 0x020;
constexpr DWORD DT_NOCLIP     = 0x100;
constexpr DWORD DT_CALCRECT   = 0x400;

enum D3DXPARAMETER_CLASS : DWORD {
    D3DXPC_SCALAR = 0, D3DXPC_VECTOR = 1, D3DXPC_MATRIX_ROWS = 2, D3DXPC_MATRIX_COLUMNS = 3, D3DXPC_OBJECT = 4
};
enum D3DXPARAMETER_TYPE : DWORD { D3DXPT_VOID = 0, D3DXPT_FLOAT = 3, D3DXPT_TEXTURE = 5 };

struct D3DXPARAMETER_DESC {
    LPCSTR              Name;
    LPCSTR              Semantic;                // always null
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE  Type;
    UINT                Rows;
    UINT                Columns;
    UINT                Elements;
    UINT                Annotations;
    UINT                StructMembers;
    DWORD               Flags;
    UINT                Bytes;
};

struct D3DXEFFECT_DESC {
    LPCSTR Creator;
    UINT   Parameters;
    UINT   Techniques;
    UINT   Functions;
};

struct D3DXMACRO { LPCSTR Name; LPCSTR Definition; };
class ID3DXInclude;
class ID3DXEffectPool;
class ID3DXSprite;
struct PALETTEENTRY;

struct D3DXIMAGE_INFO {
    UINT      Width;
    UINT      Height;
    UINT      MipLevels;
    D3DFORMAT Format;                            // of the texture made from it
};

struct D3DXFONT_DESCA {
    INT  Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    char FaceName[32];
};

class ID3DXBuffer : public IPUnknown {
public:
    virtual void* GetBufferPointer() = 0;        // for error texts: a NUL-terminated string
    virtual DWORD GetBufferSize() = 0;           // bytes, the NUL included
};

class ID3DXEffect : public IPUnknown {
public:
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) = 0;
    // Parameters are top-level only (hParent must be null). Null when there is none.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE hParent, UINT Index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) = 0;
    virtual D3DXHANDLE GetTechnique(UINT Index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT ValidateTechnique(D3DXHANDLE hTechnique) = 0;
    // The first valid technique after hTechnique (null: from the first); *pTechnique null and
    // S_FALSE when there is none.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) = 0;

    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE hParameter, float f) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count) = 0;

    // Begin answers the pass count of the current technique; flags 0 saves the states it
    // assigns for End to restore. Passes apply their states at BeginPass; parameters changed
    // inside a pass reach the device at CommitChanges.
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT BeginPass(UINT Pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

class ID3DXFont : public IPUnknown {
public:
    // Draws text (Count -1: up to the NUL) in the rectangle at pixel positions; "\n" starts a
    // new line. Answers the height drawn in pixels, 0 on failure. pSprite must be null.
    virtual INT DrawTextA(ID3DXSprite* pSprite, LPCSTR pString, INT Count, RECT* pRect, DWORD Format,
                          D3DCOLOR Color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Compiles an effect from our .fx text. On failure D3DXERR_INVALIDDATA, and
// *ppCompilationErrors (when asked for) holds one line a problem: "memory(line,column): error:
// text". pDefines, pInclude and pPool are not supported and must be null.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors);

// A texture from a PNG, JPEG, TGA, BMP or DDS file in memory (the format is found from the
// content). Width and Height D3DX_DEFAULT (or 0) keep the image's size; MipLevels D3DX_DEFAULT
// or 0 makes the whole chain; Format D3DFMT_UNKNOWN gives A8R8G8B8 for images with alpha and
// X8R8G8B8 for the others (only those two are made); a non-zero ColorKey turns texels of that
// colour transparent black. A malformed file logs why and answers D3DXERR_INVALIDDATA.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture);

// The built-in bitmap font: Height gives the cell height in pixels (glyphs are scaled by whole
// steps), Weight 700 or more draws bold; the face name is ignored.
HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* pDevice, const D3DXFONT_DESCA* pDesc, ID3DXFont** ppFont);
