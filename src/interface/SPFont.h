// SPFont.h - one bitmap font: a texture holding a grid of glyphs and, for every byte value, the
// glyph's rectangle in the texture and its width on the screen.
//
// Texts index the table by their bytes (the game's code page, CP1251), so a byte without a
// glyph has a zero rectangle and a zero width. Fonts are made and kept by CPFontManager.
#pragma once
#include "Render/materials/PMaterial.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"

#include <string>

struct SPGlyphRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;   // texture coordinates
};

class SPFont : public IPMMObject {
public:
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "SPFont"; }

    CPPtr<CPMaterial> material;                  // empty until the font is loaded
    SPGlyphRect       rects[256];                // by byte value
    float             widths[256] = {};          // pixels: the advance plus the overlap
    float             lineHeight = 0.0f;         // pixels, the cell height of the font file
    float             overlap = 0.0f;            // pixels by which neighbouring quads overlap
};
