/*
 * Draws text with a small bitmap font through an IDirect3DDevice9. Create fills a 96 x 48 managed
 * texture with one 6 x 8 cell for each byte from 32 to 127, and wraps it in a reference-counted
 * font that also holds a device reference. DrawTextA splits the string into lines, places each
 * character cell and appends two textured triangles for each visible glyph through AddGlyph.
 * DrawVertices then saves the states it needs, draws every quad in one call and puts the states
 * back.
 */
#include "platform/d3d/PStatFont.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kColumns = 16;                     // atlas cells across
constexpr int kRows = 6;                         // bytes 32 to 127
// The atlas is 16 x 6 cells of 6 x 8 pixels, so 96 x 48 texels, matching the cell lookup in
// AddGlyph.
constexpr int kAtlasWidth = kColumns * CPStatFont::kCellWidth;
constexpr int kAtlasHeight = kRows * CPStatFont::kCellHeight;

struct SPGlyph {
    char    c;
    uint8_t rows[7];                             // five pixels a row, bit 4 at the left
};

const SPGlyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},                      {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'[', {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}},
    {']', {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}}, {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'"', {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}},
};

const SPGlyph* FindGlyph(unsigned char c)
{
    // Letters are matched in upper case, so 'a' finds the 'A' entry; the search is linear over the
    // table.
    const char wanted = char(std::toupper(c));
    for (const SPGlyph& glyph : kGlyphs)
        if (glyph.c == wanted)
            return &glyph;
    return nullptr;
}

// The atlas texel of a byte's glyph: cell (byte - 32) holds its glyph or '?'.
HRESULT FillAtlas(IDirect3DTexture9* texture, bool bold)
{
    D3DLOCKED_RECT locked;
    const HRESULT result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result))
        return result;
    // Cell n holds byte n + 32, so cell 33 holds byte 65 and sits at column 1, row 2, covering
    // texels 6 to 11 across and 16 to 23 down.
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
        const SPGlyph* glyph = FindGlyph(static_cast<unsigned char>(cell + 32));
        // A byte with no entry, such as 127, takes the '?' glyph, so every cell is filled.
        if (!glyph)
            glyph = FindGlyph('?');
        const int left = (cell % kColumns) * CPStatFont::kCellWidth;
        const int top = (cell / kColumns) * CPStatFont::kCellHeight;
        for (int y = 0; y < CPStatFont::kCellHeight; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + size_t(top + y) * locked.Pitch);
            // Glyph rows 0 to 6 fill the cell and row 7 stays empty as spacing. Bold ORs each row
            // with itself shifted right one pixel, so 0x0E becomes 0x0F.
            const unsigned bits = y < 7 ? (glyph->rows[y] | (bold ? glyph->rows[y] >> 1 : 0)) : 0;
            // Column 5 is always empty. Lit texels are opaque white and the rest are white with
            // zero alpha, so the modulate stage states tint glyphs with the vertex colour and
            // blending hides the rest of the cell.
            for (int x = 0; x < CPStatFont::kCellWidth; ++x)
                row[left + x] = (x < 5 && (bits & (0x10u >> x))) ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    }
    return texture->UnlockRect(0);
}

// The states DrawTextA sets, and their values.
const struct { D3DRENDERSTATETYPE state; DWORD value; } kRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE}, {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_LIGHTING, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
};
const struct { D3DTEXTURESTAGESTATETYPE state; DWORD value; } kStageStates[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {D3DTSS_TEXCOORDINDEX, 0},
};
// Point filtering without mips keeps each scaled texel a sharp block, and clamping stops edge
// cells from sampling the opposite side of the atlas.
const struct { D3DSAMPLERSTATETYPE state; DWORD value; } kSamplerStates[] = {
    {D3DSAMP_MINFILTER, D3DTEXF_POINT}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT}, {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
};

} // namespace

HRESULT CPStatFont::Create(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, ID3DXFont** font)
{
    IDirect3DTexture9* glyphs = nullptr;
    // The texture has one level in the managed pool, which is why OnLostDevice and OnResetDevice
    // have nothing to do.
    HRESULT result = device->CreateTexture(kAtlasWidth, kAtlasHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &glyphs,
                                           nullptr);
    if (SUCCEEDED(result))
        result = FillAtlas(glyphs, desc.Weight >= 700);
    if (FAILED(result)) {
        if (glyphs)
            glyphs->Release();
        return result;
    }
    // A negative height is taken by its size. The scale is the whole number of 8-pixel cells that
    // fit in it, at least 1: height -16 gives 2 (12 x 16 cells), height 5 gives 1.
    const int height = desc.Height < 0 ? -desc.Height : desc.Height;
    *font = new CPStatFont(device, glyphs, std::max(1, height / kCellHeight));
    return D3D_OK;
}

CPStatFont::CPStatFont(IDirect3DDevice9* device, IDirect3DTexture9* glyphs, int scale)
    : m_device(device), m_glyphs(glyphs), m_scale(scale)
{
    // The font takes its own device reference and keeps the texture's creation reference; the
    // destructor releases both.
    m_device->AddRef();
}

CPStatFont::~CPStatFont()
{
    m_glyphs->Release();
    m_device->Release();
}

ULONG CPStatFont::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

void CPStatFont::AddGlyph(unsigned char c, float x, float y, D3DCOLOR colour, std::vector<SPQuadVertex>& vertices) const
{
    // Bytes outside 32 to 127 use the '?' cell. Byte 65 is cell 33, so u0 = 6 / 96 = 0.0625 and v0
    // = 16 / 48, about 0.333.
    const int cell = c >= 32 && c < 128 ? c - 32 : '?' - 32;
    const float u0 = float((cell % kColumns) * kCellWidth) / kAtlasWidth;
    const float v0 = float((cell / kColumns) * kCellHeight) / kAtlasHeight;
    const float u1 = u0 + float(kCellWidth) / kAtlasWidth;
    const float v1 = v0 + float(kCellHeight) / kAtlasHeight;
    const float left = x - 0.5f, top = y - 0.5f;  // texel centres on pixel centres
    // The quad is the cell times the scale: at scale 2 a glyph covers 12 x 16 pixels.
    const float right = left + float(kCellWidth * m_scale), bottom = top + float(kCellHeight * m_scale);
    const SPQuadVertex a = {left, top, 0.0f, 1.0f, colour, u0, v0}, b = {right, top, 0.0f, 1.0f, colour, u1, v0};
    const SPQuadVertex d = {left, bottom, 0.0f, 1.0f, colour, u0, v1}, e = {right, bottom, 0.0f, 1.0f, colour, u1, v1};
    // Triangles a-b-d and b-e-d share the diagonal; DrawVertices counts on six vertices for each
    // glyph, three for each triangle.
    vertices.insert(vertices.end(), {a, b, d, b, e, d});
}

INT CPStatFont::DrawTextA(ID3DXSprite* pSprite, LPCSTR pString, INT Count, RECT* pRect, DWORD Format, D3DCOLOR Color)
{
    // A sprite, a null string or a null rectangle makes the call draw nothing and return 0.
    if (pSprite || !pString || !pRect)
        return 0;
    const size_t length = Count < 0 ? std::strlen(pString) : size_t(Count);
    const float cellWidth = float(kCellWidth * m_scale), cellHeight = float(kCellHeight * m_scale);
    std::vector<SPQuadVertex> vertices;
    float y = float(pRect->top), widest = 0.0f;
    // The loop runs while start <= length, so an empty string still yields one line, and a
    // trailing newline adds an empty line to the height.
    for (size_t start = 0; start <= length;) {
        size_t end = start;
        while (end < length && pString[end] != '\n')
            ++end;
        const float width = cellWidth * float(end - start);
        widest = std::max(widest, width);
        if (Format & DT_CALCRECT) {
            y += cellHeight;
            start = end + 1;
            continue;
        }
        // DT_RIGHT takes precedence over DT_CENTER. Centring 3 glyphs at scale 1 (18 pixels)
        // between left 0 and right 100 gives x = (100 - 18) / 2 = 41.
        float x = float(pRect->left);
        if (Format & DT_RIGHT)
            x = float(pRect->right) - width;
        else if (Format & DT_CENTER)
            x = (float(pRect->left + pRect->right) - width) * 0.5f;
        for (size_t i = start; i < end; ++i, x += cellWidth) {
            // Unless DT_NOCLIP is set, a glyph is kept only when its whole cell lies right of
            // left, within right and above bottom. Spaces add no quad but still advance x.
            const bool inside = x >= pRect->left && x + cellWidth <= pRect->right && y + cellHeight <= pRect->bottom;
            if (pString[i] != ' ' && ((Format & DT_NOCLIP) || inside))
                AddGlyph(static_cast<unsigned char>(pString[i]), x, y, Color, vertices);
        }
        y += cellHeight;
        start = end + 1;
        // DT_SINGLELINE stops after the first line, so text past the first newline is not drawn.
        if (Format & DT_SINGLELINE)
            break;
    }
    // Measuring widens the rectangle to the widest line, moves bottom below the last line and
    // returns the total height.
    if (Format & DT_CALCRECT) {
        pRect->right = pRect->left + LONG(widest);
        pRect->bottom = LONG(y);
        return INT(y - float(pRect->top));
    }
    DrawVertices(vertices);
    // The result is the height of every line laid out, clipped glyphs included: 2 lines at scale 2
    // give 32.
    return INT(y - float(pRect->top));
}

void CPStatFont::DrawVertices(const std::vector<SPQuadVertex>& vertices)
{
    if (vertices.empty())
        return;
    DWORD savedRender[std::size(kRenderStates)], savedStage[std::size(kStageStates)],
        savedSampler[std::size(kSamplerStates)], savedFvf = 0;
    IDirect3DBaseTexture9* savedTexture = nullptr;
    IDirect3DPixelShader9* savedShader = nullptr;
    // Each state is read just before it is set, so the same table index restores it afterwards.
    for (size_t i = 0; i < std::size(kRenderStates); ++i) {
        m_device->GetRenderState(kRenderStates[i].state, &savedRender[i]);
        m_device->SetRenderState(kRenderStates[i].state, kRenderStates[i].value);
    }
    for (size_t i = 0; i < std::size(kStageStates); ++i) {
        m_device->GetTextureStageState(0, kStageStates[i].state, &savedStage[i]);
        m_device->SetTextureStageState(0, kStageStates[i].state, kStageStates[i].value);
    }
    for (size_t i = 0; i < std::size(kSamplerStates); ++i) {
        m_device->GetSamplerState(0, kSamplerStates[i].state, &savedSampler[i]);
        m_device->SetSamplerState(0, kSamplerStates[i].state, kSamplerStates[i].value);
    }
    m_device->GetFVF(&savedFvf);
    // GetTexture and GetPixelShader add a reference to what they return, which is released after
    // the restore below.
    m_device->GetTexture(0, &savedTexture);
    m_device->GetPixelShader(&savedShader);

    m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_device->SetTexture(0, m_glyphs);
    m_device->SetPixelShader(nullptr);
    // All glyphs go out in one DrawPrimitiveUP: six vertices make two triangles.
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(), sizeof(SPQuadVertex));

    m_device->SetPixelShader(savedShader);
    m_device->SetTexture(0, savedTexture);
    m_device->SetFVF(savedFvf);
    if (savedShader)
        savedShader->Release();
    if (savedTexture)
        savedTexture->Release();
    for (size_t i = 0; i < std::size(kSamplerStates); ++i)
        m_device->SetSamplerState(0, kSamplerStates[i].state, savedSampler[i]);
    for (size_t i = 0; i < std::size(kStageStates); ++i)
        m_device->SetTextureStageState(0, kStageStates[i].state, savedStage[i]);
    for (size_t i = 0; i < std::size(kRenderStates); ++i)
        m_device->SetRenderState(kRenderStates[i].state, savedRender[i]);
}
