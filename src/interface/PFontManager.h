// PFontManager.h - the bitmap fonts of the interface by name, and text laid out in them.
//
// "Data\Fonts\fonts.dat" lists the fonts, one a line, fields split at a tab (double quotes
// group): name, overlap in pixels (2.0 when absent), layer offset (the font's material draws on
// render layer 201 + this), column adjustment in pixels added to the cell width. Each font has a
// text file "Data\Fonts\<name>.fnt": four header lines "width", "height", "x", "y" (key, tab,
// integer: texture size and cell size), then up to 160 glyph lines, one per cell of a 16 x 10
// grid in row order, "<character><tab><advance>" where the character "space" is byte 32 and any
// other token stands for its first byte. The texture is "<name>.tga" of the texture manager.
// docs/fonts.md describes the files for content authors.
//
// A font file with a damaged header ends the loading: it and every font after it in the list
// stay missing (logged once). One manager exists for the whole run; the shell makes it at
// start-up, calls Load at once and deletes it at exit.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "interface/SPFont.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One line of the font list.
struct SPFontListEntry {
    std::string name;
    float       overlap = 2.0f;                  // pixels
    int32_t     layerOffset = 0;                 // material layer 201 + this
    int32_t     columnAdjust = 0;                // pixels added to the cell width
};

// The lines of a font list text, in order (empty names included).
std::vector<SPFontListEntry> ParseFontList(const char* text, int length);
// Fills font's rectangles, widths, line height and overlap from a font file's text, the list
// entry giving overlap and column adjustment (the material is left alone). false when a header
// line is missing, has another key, or gives a texture size that is not positive.
bool ParseFontFile(const char* text, int length, const SPFontListEntry& entry, SPFont& font);

class CPFontManager : public CPSingleton<CPFontManager> {
public:
    static constexpr const char* kFontList = "Data\\Fonts\\fonts.dat";
    static constexpr int32_t     kBaseLayer = 201;   // material layer of a font without offset
    static constexpr size_t      kMaxQuads = 16383;  // per text: indices stay 16-bit

    CPFontManager();
    virtual ~CPFontManager();                    // releases every font

    // Reads the font list and every font in it; fonts loaded earlier stay unless replaced.
    void Load();

    // The font of exactly that name (capitals matter); null when there is none.
    SPFont* GetFont(const std::string& name) const;
    size_t  GetFontCount() const { return m_fonts.size(); }

    // Lays text out as glyph quads in the render object of target, from the pen (x, y) in
    // pixels: each byte a quad of its glyph, "^" a line break back to x one line lower. The
    // render object's lists are replaced and it takes the font's material. Answers the render
    // object; empty when the target holds no render object (nothing changes then). A font that
    // does not exist leaves the lists empty (logged once per name); a text past kMaxQuads
    // glyphs is cut there (logged).
    CPPtr<CPRenderObject> LayoutText(CPPtr<CPGameObject> target, float x, float y,
                                     const std::string& fontName, const std::string& text);

    // The text with line breaks ("^") in place of blanks, so that no line is wider than width
    // pixels (from the pen to the right edge of its last glyph's quad): each line takes as many
    // words as fit, the blanks where a line breaks go, and the text's own breaks stay. A word
    // wider than width stands alone on its line. The text as given when the font does not exist
    // or width is not above 0.
    std::string WrapText(const std::string& fontName, const std::string& text, float width) const;

private:
    // false when the font file's header is damaged (logged); a missing file is skipped.
    bool LoadFont(const SPFontListEntry& entry);

    CPHashMap<CPPtr<SPFont>> m_fonts{100};
    std::set<std::string>    m_reportedMissing;  // unknown font names already logged
};
