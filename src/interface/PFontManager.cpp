/*
 * Loads bitmap fonts from the font list and their .fnt files, and turns text into glyph quads.
 * Load parses the list, and LoadFont parses each font file into per-byte texture rectangles and
 * widths, attaches a material on the font's layer and stores the font by name. LayoutText walks a
 * text byte by byte, emitting one quad per glyph and moving the pen by the glyph's width less the
 * overlap. WrapText measures with that same step, so the lines it breaks fit when laid out.
 */
#include "interface/PFontManager.h"

#include "Render/materials/PMaterialManager.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PFile.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "interface/PFields.h"

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 10;
const char* const kHeaderKeys[4] = {"width", "height", "x", "y"};

// Reads "<key><tab><integer>"; false when there is no line or the key differs.
bool ReadHeaderLine(CPTextReader& reader, const char* key, int32_t& value)
{
    std::string line;
    if (!reader.ReadLine(line))
        return false;
    const std::vector<std::string> fields = SplitFields(line, "\t", true, 2);
    // SplitFields always gives two entries, so a line holding only the key reads as value 0
    // instead of failing.
    if (fields[0] != key)
        return false;
    value = FieldInt(fields[1]);
    return true;
}

// The byte a glyph line's character token stands for.
unsigned char GlyphByte(const std::string& token)
{
    if (token == "space")
        return ' ';
    // Any other token stands for its first byte, so "A" and "Abc" map to the same glyph; an empty
    // token maps to byte 0.
    return token.empty() ? 0 : static_cast<unsigned char>(token[0]);
}

// How far the pen moves over the bytes.
float Advance(const SPFont& font, const std::string& text, size_t first, size_t last)
{
    float advance = 0.0f;
    for (size_t i = first; i < last; ++i)
        advance += font.widths[static_cast<unsigned char>(text[i])] - font.overlap;
    return advance;
}

// One line of a text (no "^" in it) broken at blanks to the width.
std::string WrapLine(const SPFont& font, const std::string& line, float width)
{
    std::string out;
    float pen = 0.0f;                            // the advance of the output's last line
    bool lineEmpty = true;
    size_t at = 0;
    while (at < line.size()) {
        // word is where the next word starts after the blanks from at, and end is where it stops;
        // both are clamped to the line's size when nothing is found.
        const size_t word = std::min(line.find_first_not_of(' ', at), line.size());
        const size_t end = std::min(line.find(' ', word), line.size());
        const float blanks = Advance(font, line, at, word), letters = Advance(font, line, word, end);
        // A word always goes on while the output holds only blanks; otherwise it fits when pen +
        // blanks + letters + overlap stays within width, the overlap restoring the last quad's
        // full width. Example: overlap 2, pen 40, blank 4, word 30, width 76 gives 76, which fits.
        if (lineEmpty || pen + blanks + letters + font.overlap <= width) {
            out.append(line, at, end - at);
            pen += blanks + letters;
        } else if (word < end) {
            out += '^';
            out.append(line, word, end - word);
            pen = letters;
        }
        // lineEmpty covers only the start of the text, so an over-wide first word is kept whole;
        // after any word it stays false.
        lineEmpty = lineEmpty && word == end;
        at = end;
    }
    return out;
}

} // namespace

std::vector<SPFontListEntry> ParseFontList(const char* text, int length)
{
    std::vector<SPFontListEntry> entries;
    CPTextReader reader(text, length);
    std::string line, field;
    // Every line becomes an entry, even one without fields; absent fields keep the defaults,
    // overlap 2.0 among them.
    while (reader.ReadLine(line)) {
        CPTokenizer tokens(line, "\t", true);
        SPFontListEntry entry;
        if (tokens.NextToken(field))
            entry.name = field;
        if (tokens.NextToken(field))
            entry.overlap = FieldFloat(field);
        if (tokens.NextToken(field))
            entry.layerOffset = FieldInt(field);
        if (tokens.NextToken(field))
            entry.columnAdjust = FieldInt(field);
        entries.push_back(entry);
    }
    return entries;
}

bool ParseFontFile(const char* text, int length, const SPFontListEntry& entry, SPFont& font)
{
    CPTextReader reader(text, length);
    int32_t header[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ReadHeaderLine(reader, kHeaderKeys[i], header[i]))
            return false;
    const int32_t width = header[0], height = header[1];
    // A texture without size would put every glyph at infinite texture coordinates.
    if (width <= 0 || height <= 0)
        return false;
    const float cellHeight = float(header[3]);
    font.overlap = entry.overlap;
    font.lineHeight = cellHeight;
    // Texture coordinates are fractions of the texture: with width 256, cell x 16 and column
    // adjustment 0, each column starts 16/256 = 0.0625 further right.
    const float columnStep = (float(header[2]) + float(entry.columnAdjust)) / float(width);
    const float rowStep = cellHeight / float(height);
    // The right edge divides by width plus overlap, falling back on width alone when the two sum
    // to 0.
    float divisor = float(width) + entry.overlap;
    if (divisor == 0.0f)
        divisor = float(width);

    std::string line, token;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // A file with fewer than 160 glyph lines is still a font: reading stops at the end of
            // the text and answers true.
            if (!reader.ReadLine(line))
                return true;                     // the remaining cells stay empty
            const std::vector<std::string> fields = SplitFields(line, "\t", false, 2);
            const unsigned char b = GlyphByte(fields[0]);
            const float w = FieldFloat(fields[1]);
            // A byte named on two lines takes the later cell; bytes never named keep what the
            // SPFont already held.
            SPGlyphRect& rect = font.rects[b];
            rect.left = float(column) * columnStep;
            rect.top = float(row) * rowStep;
            rect.right = rect.left + (w + entry.overlap) / divisor;
            rect.bottom = rect.top + rowStep;
            // The stored width includes the overlap, so each quad spans w + overlap pixels while
            // the pen moves only w.
            font.widths[b] = w + entry.overlap;
        }
    }
    return true;
}

CPFontManager::CPFontManager() = default;

CPFontManager::~CPFontManager()
{
    m_fonts.Clear();
}

void CPFontManager::Load()
{
    CPFile list(kFontList);
    // An unreadable list is logged, and any fonts already loaded are kept.
    if (FAILED(list.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Fonts, "Fonts: [%s] cannot be read; no fonts\n", kFontList);
        return;
    }
    for (const SPFontListEntry& entry : ParseFontList(list.GetData(), int(list.GetLength())))
        if (!LoadFont(entry))
            return;
}

bool CPFontManager::LoadFont(const SPFontListEntry& entry)
{
    CPFile file("Data\\Fonts\\" + entry.name + ".fnt");
    if (FAILED(file.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Fonts, "Fonts: [%s] cannot be read; font \"%s\" is left out\n", file.GetName().c_str(),
                        entry.name.c_str());
        return true;
    }
    CPPtr<SPFont> font(new SPFont);
    // The font is parsed into a fresh object and stored only on success, so a damaged file never
    // replaces a font of the same name already held.
    if (!ParseFontFile(file.GetData(), int(file.GetLength()), entry, *font)) {
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Fonts, "%s - ошибка!\n", file.GetName().c_str());
        return false;
    }
    // Without a material manager the font is still stored, just without a material.
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        font->material = materials->GetMaterial(
            CPMaterialManager::OffsetLayer(kBaseLayer, entry.layerOffset, "fonts.dat \"" + entry.name + "\""),
            "interface.fx", {entry.name + ".tga"});
    m_fonts.Set(entry.name, font);
    return true;
}

SPFont* CPFontManager::GetFont(const std::string& name) const
{
    const CPPtr<SPFont>* found = m_fonts.Find(name);
    return found ? found->Get() : nullptr;
}

CPPtr<CPRenderObject> CPFontManager::LayoutText(CPPtr<CPGameObject> target, float x, float y,
                                                const std::string& fontName, const std::string& text)
{
    // Only a mesh target whose drawable is a render object is filled; anything else returns empty
    // and is left unchanged.
    if (!target || target->GetDrawableKind() != kDrawableMesh)
        return {};
    CPPtr<CPRenderObject> object(dynamic_cast<CPRenderObject*>(target->GetDrawable().Get()));
    if (!object)
        return {};
    // The lists are cleared before the font lookup, so a missing font leaves the object empty and
    // the old text is not shown.
    object->SetGeometry({}, {});
    SPFont* font = GetFont(fontName);
    if (!font) {
        // insert answers true only the first time a name is seen, so each missing name is logged
        // once per manager.
        if (m_reportedMissing.insert(fontName).second)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Fonts, "Fonts: no font \"%s\"; its texts stay empty", fontName.c_str());
        return object;
    }
    object->SetMaterial(font->material);

    std::vector<SPVertex> vertices;
    std::vector<uint16_t> indices;
    float pen = x;
    for (const char c : text) {
        if (c == '^') {
            y += font->lineHeight;
            pen = x;
            continue;
        }
        // Checked before each quad: 16383 quads use vertex indices up to 65531, which still fit
        // the 16-bit index type.
        if (vertices.size() / 4 >= kMaxQuads) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Fonts, "Fonts: a text of more than %zu glyphs is cut", kMaxQuads);
            break;
        }
        const unsigned char b = static_cast<unsigned char>(c);
        const SPGlyphRect& r = font->rects[b];
        const float w = font->widths[b];
        const uint16_t n = uint16_t(vertices.size());
        vertices.push_back(FlatVertex(pen, y, r.left, r.top));
        vertices.push_back(FlatVertex(pen + w, y, r.right, r.top));
        vertices.push_back(FlatVertex(pen + w, y + font->lineHeight, r.right, r.bottom));
        vertices.push_back(FlatVertex(pen, y + font->lineHeight, r.left, r.bottom));
        // Two triangles per quad, 0-1-2 and 0-2-3, over the corners pushed top-left, top-right,
        // bottom-right, bottom-left.
        for (const uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(n + i));
        pen += w - font->overlap;
    }
    object->SetGeometry(std::move(vertices), std::move(indices));
    return object;
}

std::string CPFontManager::WrapText(const std::string& fontName, const std::string& text, float width) const
{
    const SPFont* font = GetFont(fontName);
    // The negated comparison also turns away a NaN width.
    if (!font || !(width > 0.0f))
        return text;
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = text.find('^', start);
        // Each stretch between the text's own "^" is wrapped alone, and the break is put back
        // after it, so existing breaks stay.
        out += WrapLine(*font, text.substr(start, end == std::string::npos ? std::string::npos : end - start), width);
        if (end == std::string::npos)
            return out;
        out += '^';
        start = end + 1;
    }
}
