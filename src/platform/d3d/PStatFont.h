// PStatFont.h - the small built-in bitmap font of the statistics line (the layer's ID3DXFont).
//
// Glyphs are 5 x 7 pixels in 6 x 8 cells, for digits, Latin capitals (small letters are drawn
// as capitals) and common punctuation; any other byte draws as '?'. The cells are scaled by
// a whole factor so that a cell is at most the height asked for (16 gives 12 x 16 pixels);
// a weight of 700 or more thickens the strokes. Text is drawn as textured screen quads in one
// DrawPrimitiveUP call, inside the caller's scene; every state it changes is put back.
// DT_CALCRECT only measures: the rectangle's right and bottom become the text's extent.
#pragma once
#include "platform/d3d/PD3DX9.h"

#include <vector>

class CPStatFont final : public ID3DXFont {
public:
    static HRESULT Create(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, ID3DXFont** font);

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    INT DrawTextA(ID3DXSprite* pSprite, LPCSTR pString, INT Count, RECT* pRect, DWORD Format, D3DCOLOR Color) override;
    HRESULT OnLostDevice() override { return D3D_OK; }  // the glyph texture is managed
    HRESULT OnResetDevice() override { return D3D_OK; }

    static constexpr int kCellWidth = 6;
    static constexpr int kCellHeight = 8;

private:
    CPStatFont(IDirect3DDevice9* device, IDirect3DTexture9* glyphs, int scale);
    ~CPStatFont() override;

    struct SPQuadVertex {
        float    x, y, z, rhw;
        D3DCOLOR colour;
        float    u, v;
    };
    // Appends the two triangles of one glyph at a pixel position.
    void AddGlyph(unsigned char c, float x, float y, D3DCOLOR colour, std::vector<SPQuadVertex>& vertices) const;
    void DrawVertices(const std::vector<SPQuadVertex>& vertices);

    IDirect3DDevice9*  m_device;
    IDirect3DTexture9* m_glyphs;                 // 96 x 48 atlas of bytes 32 to 127
    int                m_scale;
    ULONG              m_refs = 1;
};
