// korsavia_uigen - renders the interface's font pages and draws the main menu into a game folder.
//
//   korsavia_uigen <game folder> <DejaVu folder> <licence file> <string table (UTF-8 source)>
//       writes Data/Fonts/fonts.dat, Data/Fonts/<font>.fnt, Data/Textures/<font>.tga (with the
//       DejaVu licence beside them in both folders), Data/Textures/mainmenu.tga,
//       Data/Textures/cursor.tga, the display (hud1024.int) and the menu screens: title,
//       gamemenu, and <name>back1024.int / <name>1024.int for menu, briefing, pause, win, lose,
//       options and scores
//   korsavia_uigen --corpus <folder>
//       writes small seed files for the ".int", ".fnt" and "fonts.dat" fuzz targets
//
// Glyphs come from DejaVu Sans through FreeType, anti-aliased, coloured with a vertical
// gradient and ringed by a dark outline so that they read on any background. Each font covers
// the 160 cells of its page: printable ASCII except "^" (the layout's line break, never drawn)
// and the Cyrillic letters of CP1251, "Ё" and "ё" included. The menu's texture (backdrop,
// panel, three button looks, the title's rule) and the arrow cursor are drawn shape by shape
// with 4 x 4 supersampled edges; the menu's screen is written with its labels centred by the
// fonts' own advances. Every run writes the same bytes.
#include "PImageWriter.h"
#include "core/PFileWriter.h"
#include "platform/PCodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- images ---------------------------------------------------------------------------------

struct SPColour {
    float r = 0, g = 0, b = 0, a = 0;            // 0 .. 1, straight alpha
};

SPColour Rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
SPColour Mix(const SPColour& p, const SPColour& q, float t)
{
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

class CPImage {
public:
    CPImage(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    SPColour& At(int x, int y) { return m_pixels[size_t(y) * m_width + x]; }

    // Blends c over the pixel with the extra coverage (straight alpha "over").
    void Blend(int x, int y, SPColour c, float coverage = 1.0f)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        SPColour& d = At(x, y);
        const float a = c.a * coverage;
        const float out = a + d.a * (1.0f - a);
        if (out <= 0.0f)
            return;
        d.r = (c.r * a + d.r * d.a * (1.0f - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1.0f - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1.0f - a)) / out;
        d.a = out;
    }

    // A 32-bit uncompressed TGA, top row first.
    std::string Tga() const
    {
        SPImage image(m_width, m_height);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const SPColour& c = m_pixels[i];
            uint8_t* p = &image.rgba[i * 4];
            for (float v : {c.r, c.g, c.b, c.a})
                *p++ = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
        const std::vector<uint8_t> bytes = CPImageWriter::Tga(image, true);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    int                   m_width, m_height;
    std::vector<SPColour> m_pixels;
};

// Fills every pixel of the rectangle whose 4 x 4 samples fall inside the shape; fill gives the
// colour at a pixel (local to the rectangle).
void Paint(CPImage& image, int x0, int y0, int w, int h, const std::function<bool(float, float)>& inside,
           const std::function<SPColour(float, float)>& fill)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            if (hits)
                image.Blend(x0 + x, y0 + y, fill(x + 0.5f, y + 0.5f), hits / 16.0f);
        }
}

// Inside a rectangle of w x h with corners rounded by radius, shrunk by inset on every side.
std::function<bool(float, float)> RoundRect(float w, float h, float radius, float inset = 0.0f)
{
    return [=](float x, float y) {
        const float l = inset, t = inset, r = w - inset, b = h - inset, rad = std::max(0.0f, radius - inset);
        if (x < l || y < t || x > r || y > b)
            return false;
        const float cx = std::clamp(x, l + rad, r - rad), cy = std::clamp(y, t + rad, b - rad);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad;
    };
}

// A rounded panel: border colour, then the fill (a vertical gradient) inside the border.
void Panel(CPImage& image, int x0, int y0, int w, int h, float radius, float border, SPColour edge,
           SPColour top, SPColour bottom)
{
    Paint(image, x0, y0, w, h, RoundRect(w, h, radius), [&](float, float) { return edge; });
    Paint(image, x0, y0, w, h, RoundRect(w, h, radius, border),
          [&](float, float y) { return Mix(top, bottom, y / float(h)); });
}

// ---- fonts ----------------------------------------------------------------------------------

struct SPFontSpec {
    const char* name;                            // the game's font name
    const char* file;                            // DejaVu face
    int         pixels;                          // FreeType pixel size
    int         outline;                         // dark ring, pixels
    SPColour    top, bottom;                     // fill gradient over the cell height
};

struct SPGlyphCell {
    unsigned char byte;
    std::vector<unsigned char> coverage;         // width x rows
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
};

struct SPRenderedFont {
    std::string fnt;                             // the ".fnt" text
    CPImage     page{1, 1};
    float       overlap = 0;
    int         advances[256] = {};
    int         lineHeight = 0;
    int         inset = 0;                       // pixels from the pen to the glyphs' run
    int         capTop = 0, descentBottom = 0;   // pixels from the line's top to the top of the
                                                 // capitals and the foot of the descenders, outline in
};

// The 160 bytes of a page in cell order.
std::vector<unsigned char> PageBytes()
{
    std::vector<unsigned char> bytes;
    for (int b = 32; b < 127; ++b)
        if (b != '^')
            bytes.push_back(static_cast<unsigned char>(b));
    bytes.push_back(0xA8);                       // Ё
    bytes.push_back(0xB8);                       // ё
    for (int b = 0xC0; b <= 0xFF; ++b)
        bytes.push_back(static_cast<unsigned char>(b));
    return bytes;
}

unsigned CodePointOf(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    for (unsigned cp = 0x400; cp < 0x460; ++cp)
        if (CodePointToCp1251(cp) == byte)
            return cp;
    return 0;
}

bool RenderFont(FT_Library library, const std::string& folder, const SPFontSpec& spec, SPRenderedFont& out)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, (folder + "/" + spec.file).c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "uigen: cannot open %s/%s\n", folder.c_str(), spec.file);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(spec.pixels));
    const int ascender = int(std::ceil(face->size->metrics.ascender / 64.0));
    const int descender = int(std::floor(face->size->metrics.descender / 64.0));

    std::vector<SPGlyphCell> cells;
    int shift = 0, overhang = 0, extent = 0, widest = 0;
    for (unsigned char byte : PageBytes()) {
        SPGlyphCell cell;
        cell.byte = byte;
        if (FT_Load_Char(face, CodePointOf(byte), FT_LOAD_RENDER) != 0) {
            FT_Done_Face(face);
            return false;
        }
        const FT_GlyphSlot g = face->glyph;
        cell.width = int(g->bitmap.width);
        cell.rows = int(g->bitmap.rows);
        cell.left = g->bitmap_left;
        cell.top = g->bitmap_top;
        cell.advance = int(std::lround(g->advance.x / 64.0));
        for (int y = 0; y < cell.rows; ++y)
            for (int x = 0; x < cell.width; ++x)
                cell.coverage.push_back(g->bitmap.buffer[y * g->bitmap.pitch + x]);
        shift = std::max(shift, -cell.left);
        overhang = std::max(overhang, cell.left + cell.width - cell.advance);
        extent = std::max(extent, cell.left + cell.width);
        widest = std::max(widest, cell.advance);
        cells.push_back(std::move(cell));
    }
    FT_Done_Face(face);

    // Every glyph sits shift + outline pixels into its cell; its quad is the advance plus the
    // overlap wide, which must reach past the outline of the widest overhang.
    const int pad = spec.outline;
    const int overlap = shift + overhang + 2 * pad;
    const int cellWidth = std::max(shift + extent + 2 * pad, widest + overlap) + 1;
    const int cellHeight = ascender - descender + 2 * pad;
    out.overlap = float(overlap);
    out.lineHeight = cellHeight;
    out.inset = shift + pad;
    out.page = CPImage(16 * cellWidth, 10 * cellHeight);

    char line[64];
    std::snprintf(line, sizeof(line), "width\t%d\nheight\t%d\nx\t%d\ny\t%d\n", out.page.Width(),
                  out.page.Height(), cellWidth, cellHeight);
    out.fnt = line;
    for (size_t i = 0; i < cells.size(); ++i) {
        const SPGlyphCell& cell = cells[i];
        const int cx = int(i % 16) * cellWidth + shift + pad;
        const int cy = int(i / 16) * cellHeight + pad;
        const int ox = cx + cell.left, oy = cy + ascender - cell.top;
        // The outline: the coverage spread by the ring's radius, drawn first.
        auto cover = [&](int x, int y) -> float {
            x -= ox;
            y -= oy;
            return x >= 0 && y >= 0 && x < cell.width && y < cell.rows ? cell.coverage[size_t(y) * cell.width + x] / 255.0f : 0.0f;
        };
        for (int y = oy - pad; y < oy + cell.rows + pad; ++y)
            for (int x = ox - pad; x < ox + cell.width + pad; ++x) {
                float ring = 0.0f;
                for (int dy = -pad; dy <= pad; ++dy)
                    for (int dx = -pad; dx <= pad; ++dx)
                        if (dx * dx + dy * dy <= pad * pad + pad)
                            ring = std::max(ring, cover(x + dx, y + dy));
                const float depth = float(y - int(i / 16) * cellHeight) / float(cellHeight);
                out.page.Blend(x, y, Rgb(12, 10, 8, 0.85f), ring);
                const float c = cover(x, y);
                const SPColour shade = Mix(spec.top, spec.bottom, depth);
                out.page.Blend(x, y, shade, c);
            }
        out.advances[cell.byte] = cell.advance;
        if (cell.byte == 0xCD)                   // "Н": the capitals' top
            out.capTop = ascender - cell.top;
        if (cell.byte == 0xF3)                   // "у": the descenders' foot
            out.descentBottom = ascender - cell.top + cell.rows + 2 * pad;
        if (cell.byte == ' ')
            std::snprintf(line, sizeof(line), "space\t%d\n", cell.advance);
        else
            std::snprintf(line, sizeof(line), "%c\t%d\n", char(cell.byte), cell.advance);
        out.fnt += line;
    }
    return true;
}

// ---- files ----------------------------------------------------------------------------------

bool Save(const std::string& name, const std::string& bytes)
{
    CPFileWriter writer(name);
    if (FAILED(writer.Write(bytes.data(), int(bytes.size()))) || FAILED(writer.Save())) {
        std::fprintf(stderr, "uigen: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the main menu --------------------------------------------------------------------------

// Where the menu texture's pieces lie (texture pixels).
struct SPRegion {
    int x, y, w, h;
};
constexpr int      kMenuTexture = 1024;
constexpr SPRegion kBackdrop = {0, 0, 256, 256};        // stretched over the screen: sample inside
constexpr SPRegion kPanel = {272, 0, 440, 330};
constexpr SPRegion kButtons[3] = {{0, 352, 320, 60}, {0, 424, 320, 60}, {0, 496, 320, 60}};
constexpr SPRegion kRule = {0, 576, 600, 6};
constexpr SPRegion kDim = {736, 8, 16, 16};            // a see-through black, stretched
constexpr SPRegion kFocus = {340, 352, 352, 92};       // the keyboard's highlight, behind a button

CPImage DrawMenuTexture()
{
    CPImage image(kMenuTexture, kMenuTexture);
    // Backdrop: night blue-grey, lighter behind the title.
    for (int y = 0; y < kBackdrop.h; ++y)
        for (int x = 0; x < kBackdrop.w; ++x) {
            const float fx = (x + 0.5f) / kBackdrop.w - 0.5f, fy = (y + 0.5f) / kBackdrop.h - 0.3f;
            const float glow = std::max(0.0f, 1.0f - std::sqrt(fx * fx * 1.6f + fy * fy * 2.4f) * 1.5f);
            SPColour c = Mix(Rgb(30, 38, 52), Rgb(8, 9, 13), (y + 0.5f) / kBackdrop.h);
            c = Mix(c, Rgb(74, 62, 48), glow * 0.55f);
            image.At(kBackdrop.x + x, kBackdrop.y + y) = c;
        }
    // Panel: smoked glass with an amber rim.
    Panel(image, kPanel.x, kPanel.y, kPanel.w, kPanel.h, 16, 2, Rgb(214, 130, 44, 0.95f), Rgb(20, 22, 30, 0.82f),
          Rgb(10, 11, 16, 0.88f));
    // Buttons: steel; hot amber under the cursor; pressed darker and sunk.
    Panel(image, kButtons[0].x, kButtons[0].y, kButtons[0].w, kButtons[0].h, 9, 2, Rgb(126, 136, 156),
          Rgb(70, 78, 96), Rgb(36, 40, 52));
    Panel(image, kButtons[1].x, kButtons[1].y, kButtons[1].w, kButtons[1].h, 9, 2, Rgb(255, 206, 130),
          Rgb(224, 132, 44), Rgb(150, 70, 18));
    Panel(image, kButtons[2].x, kButtons[2].y, kButtons[2].w, kButtons[2].h, 9, 3, Rgb(255, 180, 90),
          Rgb(110, 50, 12), Rgb(170, 88, 26));
    // The title's rule: amber fading out at both ends.
    for (int y = 0; y < kRule.h; ++y)
        for (int x = 0; x < kRule.w; ++x) {
            const float t = (x + 0.5f) / kRule.w;
            const float fade = std::min(1.0f, std::min(t, 1.0f - t) * 5.0f);
            const float core = 1.0f - std::fabs((y + 0.5f) / kRule.h - 0.5f) * 2.0f;
            image.At(kRule.x + x, kRule.y + y) = Rgb(240, 150, 50, fade * (0.35f + 0.65f * core));
        }
    // The keyboard's highlight: an amber glow ring; the button drawn over it hides its middle.
    Paint(image, kFocus.x, kFocus.y, kFocus.w, kFocus.h, RoundRect(kFocus.w, kFocus.h, 24),
          [](float, float) { return Rgb(255, 170, 60, 0.35f); });
    Paint(image, kFocus.x, kFocus.y, kFocus.w, kFocus.h, RoundRect(kFocus.w, kFocus.h, 20, 5),
          [](float, float) { return Rgb(255, 214, 120, 0.95f); });
    // The dim: black at 60 %, one tile of it (sampled inside its 32 x 32 block).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.At(728 + x, y) = Rgb(0, 0, 0, 0.6f);
    return image;
}

// A 32 x 32 arrow, tip at the top-left pixel: white with an amber tint, dark rim.
CPImage DrawCursor()
{
    CPImage image(32, 32);
    const float px[] = {1, 1, 7, 11.5f, 15, 11, 18};
    const float py[] = {1, 23, 18, 27, 25.5f, 16.5f, 16.5f};
    auto inside = [&](float inset) {
        return [=](float x, float y) {
            bool in = false;
            for (int i = 0, j = 6; i < 7; j = i++)
                if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
                    in = !in;
            if (!in || inset <= 0.0f)
                return in;
            for (int i = 0, j = 6; i < 7; j = i++) {   // distance to every edge at least inset
                const float ex = px[i] - px[j], ey = py[i] - py[j];
                const float t = std::clamp(((x - px[j]) * ex + (y - py[j]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
                const float dx = x - (px[j] + t * ex), dy = y - (py[j] + t * ey);
                if (dx * dx + dy * dy < inset * inset)
                    return false;
            }
            return true;
        };
    };
    Paint(image, 0, 0, 32, 32, inside(0.0f), [](float, float) { return Rgb(16, 12, 8); });
    Paint(image, 0, 0, 32, 32, inside(1.4f), [](float, float y) { return Mix(Rgb(255, 250, 240), Rgb(250, 190, 110), y / 28.0f); });
    return image;
}

// The width a text takes in a font: the sum of its advances.
int TextWidth(const SPRenderedFont& font, const std::string& text)
{
    int width = 0;
    for (unsigned char c : text)
        width += font.advances[c];
    return width;
}

std::string WindowLine(const char* name, int x, int y, int w, int h, const SPRegion& r, bool visible = true)
{
    char line[160];
    std::snprintf(line, sizeof(line), "%s %d,%d,%d,%d,%d,%d,%d,%d%s\n", name, x, y, w, h, r.x, r.y, r.w, r.h,
                  visible ? "" : ",false");
    return line;
}

// Set when a text was written wider than the screen's width less a margin on each side, or a
// screen's texts would reach a ring or a border; it fails the run, as a missing string does, so no
// screen ships a text the screen cuts or crowds.
bool g_unfit = false;
constexpr int kTextRoom = 1024 - 2 * 24;

void CheckFits(const SPRenderedFont& font, const std::string& text)
{
    if (TextWidth(font, text) <= kTextRoom)
        return;
    std::fprintf(stderr, "uigen: \"%s\" is %d pixels wide, more than the %d a screen has room for\n",
                 text.c_str(), TextWidth(font, text), kTextRoom);
    g_unfit = true;
}

// A text record at (x, y); with a wrap width its lines are broken at blanks to that width.
std::string TextLine(const char* item, const char* fontName, int x, int y, const std::string& text, int wrap = 0)
{
    char line[256];
    std::snprintf(line, sizeof(line), "text\n%s \"%s,%d,%d,%s", item, fontName, x, y, text.c_str());
    std::string record = line;
    if (wrap > 0)
        record += "," + std::to_string(wrap);
    return record + "\"\n";
}

// The line's top that centres the font's ink, capitals to descenders, on a box of height h at y
// (the line holds room above the capitals for accents, so centring the line sets the ink low).
int InkCentred(const SPRenderedFont& font, int y, int h)
{
    return y + int(std::floor((h - font.capTop - font.descentBottom) / 2.0));
}

// A text record of the text's width centred on cx, its line's top at top; shown holds the text
// written (empty: the record waits for its script's text, placed for this one).
std::string CentredText(const char* item, const char* fontName, const SPRenderedFont& font, const std::string& text,
                        int cx, int top, bool shown = true)
{
    CheckFits(font, text);
    return TextLine(item, fontName, cx - TextWidth(font, text) / 2 - font.inset, top, shown ? text : std::string());
}

// ---- the string table ------------------------------------------------------------------------

// The display texts of the screens, read from the string table's source (UTF-8 "key~text"
// lines; "//" lines and "[section]" lines skipped) and written as CP1251 bytes.
class CPStrings {
public:
    bool Load(const std::string& path)
    {
        const std::string text = ReadAll(path);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t tilde = line.find('~');
            if (line.find("//") != std::string::npos || tilde == std::string::npos)
                continue;
            m_keys.push_back(line.substr(0, tilde));
            m_texts.push_back(Utf8ToCp1251(line.substr(tilde + 1)));
        }
        return !m_keys.empty();
    }
    // The text of a key; a missing key, or a text with a comma (which ends a screen's text
    // field), fails the run (m_missing) so no screen ships without it or cut short.
    std::string Get(const std::string& key)
    {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] != key)
                continue;
            if (m_texts[i].find(',') != std::string::npos) {
                std::fprintf(stderr, "uigen: the text of \"%s\" has a comma, which would end it on a screen\n",
                             key.c_str());
                m_missing = true;
            }
            return m_texts[i];
        }
        std::fprintf(stderr, "uigen: the string table has no \"%s\"\n", key.c_str());
        m_missing = true;
        return key;
    }
    bool Has(const std::string& key) const
    {
        return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
    }
    bool Missing() const { return m_missing; }

private:
    std::vector<std::string> m_keys, m_texts;
    bool                     m_missing = false;
};

// ---- the menu's screens ---------------------------------------------------------------------

// Every menu screen is two screens. The backdrop screen (layer 0: windows on render layer 200,
// the title and small fonts on 201) has no cursor, so nothing on it ever reacts to the mouse.
// The buttons' screen (layer 2: windows on 202, the "label" font on 206 by its layer offset,
// the cursor on 208) lies above it; were the backdrop one of its windows, it would be the first
// element under the cursor everywhere and no button behind it could become hot. The pause's
// backdrop dims the running level instead of hiding it and carries no text (its title is in
// the label font, on the buttons' screen).
constexpr int kScreenW = 1024, kScreenH = 768, kCentreX = kScreenW / 2;
constexpr int kMenuFontLayer = 5;
constexpr int kButtonStep = 72, kButtonTop = 282, kPanelTop = 262;

struct SPButtonSpec {
    const char* name;
    const char* key;
};

struct SPMenuSpec {
    const char*               name;                 // <name>back1024.int and <name>1024.int
    bool                      dim;                  // over the level: a dimmed view, no backdrop
    const char*               title;                // key of the title (title font; label font when dim)
    std::vector<const char*>  lines;                // keys of the body's lines (small font)
    std::vector<SPButtonSpec> buttons;
    int                       mission = 0;          // a briefing's mission: its number under the rule
};

const SPMenuSpec kMenus[] = {
    {"menu", false, "game_title", {"menu_tagline"},
     {{"start", "menu_newgame"}, {"load", "menu_load"}, {"options", "menu_options"}, {"scores", "menu_scores"},
      {"exit", "menu_exit"}}},
    {"briefing", false, "brief_title", {"brief_line1", "brief_line2", "brief_line3"},
     {{"go", "brief_start"}, {"back", "brief_back"}}, 1},
    {"pause", true, "pause_title", {}, {{"resume", "pause_resume"}, {"retry", "pause_retry"}, {"quit", "pause_quit"}}},
    {"win", false, "win_title", {"win_line1"}, {{"next", "win_next"}, {"menu", "result_menu"}}},
    {"lose", false, "lose_title", {"lose_line1"}, {{"retry", "result_retry"}, {"menu", "result_menu"}}},
};

// The first lines of a screen on the menu's texture: its comment, its owner script, the texture.
std::string ScreenHead(const std::string& file, const char* what, const std::string& owner)
{
    return "// " + file + "1024.int - " + what + ", written by korsavia_uigen (docs/interface.md).\n" + owner +
           "\nmainmenu.tga,1024,1024\nlight,off,0,0,1,1,1,1,flat\n";
}

// The keyboard's highlight for buttons of w x h, hidden, placed around the one at (x, y): the
// screen's script moves it to the chosen button. It lies on the backdrop, which has no cursor,
// so it never takes the mouse from a button.
std::string FocusWindow(const char* name, int x, int y, int w, int h)
{
    return "window\n" + WindowLine(name, x - 16, y - 16, w + 32, h + 32, kFocus, false);
}

// A button of any size with the menu's button looks stretched over it: the hover look is the
// normal one, so the keyboard's highlight (the "focus" ring, which follows the mouse onto a
// button) is the only highlight a screen shows; the pressed look answers a held click.
std::string ButtonRecord(const char* name, int x, int y, int w, int h, bool visible = true)
{
    std::string s = "button\n";
    for (const SPRegion& look : {kButtons[0], kButtons[0], kButtons[2]})
        s += WindowLine(name, x, y, w, h, look, visible);
    return s;
}

int PanelHeight(const SPMenuSpec& spec)
{
    const int bodyLines = int(spec.lines.size()) > 1 ? int(spec.lines.size()) : 0;
    return 40 + (bodyLines ? bodyLines * 26 + 20 : 0) + int(spec.buttons.size()) * kButtonStep;
}

int FirstButtonTop(const SPMenuSpec& spec)
{
    const int bodyLines = int(spec.lines.size()) > 1 ? int(spec.lines.size()) : 0;
    return kButtonTop + (bodyLines ? bodyLines * 26 + 20 : 0);
}

// file: the backdrop's name when it is not <name>back (a later mission's briefing).
std::string BackScreen(const SPMenuSpec& spec, CPStrings& strings, const SPRenderedFont& title,
                       const SPRenderedFont& small, const std::string& file = std::string())
{
    std::string s = ScreenHead(file.empty() ? std::string(spec.name) + "back" : file, "a menu screen's backdrop",
                               spec.name);
    if (spec.dim) {
        s += "window\n" + WindowLine("dim", 0, 0, kScreenW, kScreenH, kDim);
        s += "window\n" + WindowLine("panel", kCentreX - kPanel.w / 2, kPanelTop - 70, kPanel.w,
                                     PanelHeight(spec) + 70, kPanel);
        s += FocusWindow("focus", kCentreX - kButtons[0].w / 2, FirstButtonTop(spec), kButtons[0].w, kButtons[0].h);
        return s;
    }
    s += "window\n" + WindowLine("backdrop", 0, 0, kScreenW, kScreenH, {8, 8, 240, 240});
    const int panelW = spec.lines.size() > 1 ? 760 : kPanel.w;
    s += "window\n" + WindowLine("panel", kCentreX - panelW / 2, kPanelTop, panelW, PanelHeight(spec), kPanel);
    s += "window\n" + WindowLine("rule", kCentreX - kRule.w / 2, 206, kRule.w, kRule.h, kRule);
    s += CentredText("title", "title", title, strings.Get(spec.title), kCentreX, 206 - title.lineHeight - 4);
    if (spec.mission > 0)
        s += CentredText("mission", "small", small, strings.Get("brief_mission") + " " + std::to_string(spec.mission),
                         kCentreX, 222);
    if (spec.lines.size() == 1) {
        s += CentredText("line1", "small", small, strings.Get(spec.lines[0]), kCentreX, 222);
    } else {
        for (size_t i = 0; i < spec.lines.size(); ++i) {
            const std::string item = "line" + std::to_string(i + 1);
            s += CentredText(item.c_str(), "small", small, strings.Get(spec.lines[i]), kCentreX,
                             kPanelTop + 24 + int(i) * 26);
        }
    }
    s += CentredText("hint", "small", small, strings.Get("menu_hint"), kCentreX, kScreenH - small.lineHeight - 24);
    s += FocusWindow("focus", kCentreX - kButtons[0].w / 2, FirstButtonTop(spec), kButtons[0].w, kButtons[0].h);
    return s;
}

std::string ButtonScreen(const SPMenuSpec& spec, CPStrings& strings, const SPRenderedFont& label)
{
    std::string s = ScreenHead(spec.name, "a menu screen's buttons and cursor", spec.name);
    if (spec.dim)
        s += CentredText("title", "label", label, strings.Get(spec.title), kCentreX, kPanelTop - 48);
    const int buttonW = kButtons[0].w, buttonH = kButtons[0].h;
    for (size_t i = 0; i < spec.buttons.size(); ++i) {
        const SPButtonSpec& button = spec.buttons[i];
        const int x = kCentreX - buttonW / 2, y = FirstButtonTop(spec) + int(i) * kButtonStep;
        s += ButtonRecord(button.name, x, y, buttonW, buttonH);
        s += CentredText(button.name, "label", label, strings.Get(button.key), kCentreX,
                         y + (buttonH - label.lineHeight) / 2);
    }
    s += "cursor\narrow cursor.rdf\n";
    return s;
}

// ---- the shop and the save slots ----------------------------------------------------------------

// Both screens fill their texts at run time (the scripts "shop" and "saves"): the backdrops carry
// the fixed title, panels, the hint and the highlights; the buttons' screens carry the buttons
// and the text items the scripts write (label font over buttons, small font beside them).
// Every button, and the keyboard's ring 16 pixels round it, lies wholly inside a panel or wholly
// outside every panel (tests/interface/ScreenLayoutTest.cpp).
// Between a ring, a text and a panel's border there stay kClearance units at least (about five pixels
// at 800 x 600; tests/interface/ScreenScriptsGLTest.cpp measures them at three window sizes); a
// panel's border is up to 3 units thick.
constexpr int kRing = 16, kClearance = 6, kBorder = 3;
constexpr int kShopRuleY = 100, kShopPanelTop = 122, kShopPanelH = 532, kStockX = 416, kStockW = 588;
constexpr int kShopRows = 7, kShopRowX = kStockX + kBorder + kClearance + kRing + 1, kShopRowW = kStockW - 2 * (kShopRowX - kStockX),
              kShopRowH = 40, kShopRowTop = 184, kShopRowStep = 46;
constexpr int kShopCarLines = 11, kShopBarY = 678, kBarW = 280, kBarH = 44;
constexpr int kSlotRuleY = 82, kSlotX = 112, kSlotW = 800, kSlotH = 36, kSlotTop = 119, kSlotStep = 37, kSlotBarY = 670;
constexpr int kSlotBarW = 250, kSlotMargin = 40;
const SPButtonSpec kShopBar[] = {{"category", "shop_category"}, {"save", "shop_save"}, {"go", "shop_go"}};
// The question before leaving with unsaved purchases: its answers stand where "save" and "go" do.
const SPButtonSpec kShopQuestion[] = {{"yes", "saves_yes"}, {"no", "saves_no"}};
const SPButtonSpec kSlotBar[] = {{"yes", "saves_yes"}, {"no", "saves_no"}, {"back", "saves_back"}};

// The backdrop, the title over its rule at y, the hint at the very bottom.
std::string TitledBackdrop(const std::string& file, const std::string& owner, const std::string& title, int ruleY,
                           CPStrings& strings, const SPRenderedFont& titleFont, const SPRenderedFont& small)
{
    std::string s = ScreenHead(file, "a screen's backdrop", owner);
    s += "window\n" + WindowLine("backdrop", 0, 0, kScreenW, kScreenH, {8, 8, 240, 240});
    s += "window\n" + WindowLine("rule", kCentreX - kRule.w / 2, ruleY, kRule.w, kRule.h, kRule);
    s += CentredText("title", "title", titleFont, title, kCentreX, ruleY - titleFont.lineHeight - 4);
    s += CentredText("hint", "small", small, strings.Get("menu_hint"), kCentreX, kScreenH - small.lineHeight - 4);
    return s;
}

// A row of buttons of w x h at y, spaced evenly from left to right, each labelled in its middle.
// Hidden buttons (a question's answers) come with empty labels, placed for their texts, which
// the screen's script writes when it shows them.
std::string ButtonBar(const SPButtonSpec* buttons, int count, int y, int w, int h, CPStrings& strings,
                      const SPRenderedFont& label, int left = 62, int right = kScreenW - 62, bool visible = true)
{
    std::string s;
    const int gap = (right - left - count * w) / std::max(1, count - 1);
    for (int i = 0; i < count; ++i) {
        const int x = left + i * (w + gap);
        s += ButtonRecord(buttons[i].name, x, y, w, h, visible);
        s += CentredText(buttons[i].name, "label", label, strings.Get(buttons[i].key), x + w / 2,
                         y + (h - label.lineHeight) / 2, visible);
    }
    return s;
}

std::string ShopBackScreen(CPStrings& strings, const SPRenderedFont& title, const SPRenderedFont& small)
{
    std::string s = TitledBackdrop("shopback", "shop", strings.Get("shop_title"), kShopRuleY, strings, title, small);
    s += "window\n" + WindowLine("carpanel", 20, kShopPanelTop, 382, kShopPanelH, kPanel);
    s += "window\n" + WindowLine("stockpanel", kStockX, kShopPanelTop, kStockW, kShopPanelH, kPanel);
    s += FocusWindow("focus", kShopRowX, kShopRowTop, kShopRowW, kShopRowH);
    s += FocusWindow("focusbar", 62, kShopBarY, kBarW, kBarH);
    return s;
}

std::string ShopScreen(CPStrings& strings, const SPRenderedFont& label, const SPRenderedFont& small)
{
    std::string s = ScreenHead("shop", "the shop's buttons, texts and cursor", "shop");
    s += TextLine("money", "label", 40, kShopPanelTop + 7, "");
    for (int i = 1; i <= kShopCarLines; ++i)
        s += TextLine(("car" + std::to_string(i)).c_str(), "small", 40, kShopPanelTop + 32 + i * 26, "");
    s += TextLine("section", "label", kShopRowX + 8, kShopPanelTop + 7, "");
    for (int i = 0; i < kShopRows; ++i) {
        const std::string row = "item" + std::to_string(i + 1);
        const int y = kShopRowTop + i * kShopRowStep;
        s += ButtonRecord(row.c_str(), kShopRowX, y, kShopRowW, kShopRowH, false);
        s += TextLine(row.c_str(), "label", kShopRowX + 14, y + (kShopRowH - label.lineHeight) / 2, "");
        s += TextLine(("price" + std::to_string(i + 1)).c_str(), "label", kShopRowX + kShopRowW - 86,
                      y + (kShopRowH - label.lineHeight) / 2, "");
        // Shown over a row whose part the money does not reach: the row's face darkened.
        s += "window\n" + WindowLine(("short" + std::to_string(i + 1)).c_str(), kShopRowX, y, kShopRowW, kShopRowH,
                                       kDim, false);
    }
    // Under the rows, two lines each, broken to the rows' width: the focused row's description,
    // its note, then the message (after a trade-in what was bought and what was handed in); the
    // first line clear of the last row's ring, the last one clear of the panel's bottom.
    const int block = 2 * small.lineHeight;
    const int under = kShopRowTop + (kShopRows - 1) * kShopRowStep + kShopRowH + kRing + kClearance - small.capTop;
    if (under + 3 * block + kClearance + kBorder > kShopPanelTop + kShopPanelH) {
        std::fprintf(stderr, "uigen: the shop's texts under its rows reach its panel's border\n");
        g_unfit = true;
    }
    const char* const blocks[] = {"description", "note", "message"};
    for (int i = 0; i < 3; ++i)
        s += TextLine(blocks[i], "small", kShopRowX + 4, under + i * block, "", kShopRowW - 4);
    s += ButtonBar(kShopBar, 3, kShopBarY, kBarW, kBarH, strings, label);
    const int barGap = (kScreenW - 2 * 62 - 3 * kBarW) / 2;
    s += ButtonBar(kShopQuestion, 2, kShopBarY, kBarW, kBarH, strings, label, 62 + kBarW + barGap, kScreenW - 62, false);
    s += "cursor\narrow cursor.rdf\n";
    return s;
}

// The save slots' backdrop, one per use: "loadback" and "saveback".
std::string SlotsBackScreen(const char* use, const char* titleKey, CPStrings& strings, const SPRenderedFont& title,
                            const SPRenderedFont& small)
{
    std::string s =
        TitledBackdrop(std::string(use) + "back", "saves", strings.Get(titleKey), kSlotRuleY, strings, title, small);
    const int top = kSlotTop - kRing - kClearance - kBorder, bottom = kSlotBarY + kBarH + kRing + kClearance + kBorder;
    s += "window\n" + WindowLine("panel", kSlotX - kSlotMargin, top, kSlotW + 2 * kSlotMargin, bottom - top, kPanel);
    s += FocusWindow("focus", kSlotX, kSlotTop, kSlotW, kSlotH);
    s += FocusWindow("focusbar", 62, kSlotBarY, kSlotBarW, kBarH);
    return s;
}

std::string SlotsScreen(CPStrings& strings, const SPRenderedFont& label)
{
    std::string s = ScreenHead("saves", "the save slots' buttons, texts and cursor", "saves");
    for (int i = 0; i < 13; ++i) {
        const std::string slot = "slot" + std::to_string(i + 1);
        const int y = kSlotTop + i * kSlotStep;
        s += ButtonRecord(slot.c_str(), kSlotX, y, kSlotW, kSlotH);
        s += TextLine(slot.c_str(), "label", kSlotX + 16, InkCentred(label, y, kSlotH), "");
    }
    // The message clear of the last slot's ring, the buttons' ring clear of the message.
    const int message = kSlotTop + 12 * kSlotStep + kSlotH + kRing + kClearance - label.capTop;
    if (message + label.descentBottom + kClearance + kRing > kSlotBarY) {
        std::fprintf(stderr, "uigen: the save slots' message reaches the buttons' ring\n");
        g_unfit = true;
    }
    s += TextLine("message", "label", kSlotX, message, "");
    s += ButtonBar(kSlotBar, 3, kSlotBarY, kSlotBarW, kBarH, strings, label, kSlotX, kSlotX + kSlotW);
    s += "cursor\narrow cursor.rdf\n";
    return s;
}

// The title: the intro video over the whole screen (the video texture's picture, 320 x 240 in
// its 512 x 256 texture) and the hint that any key skips it. No cursor: nothing reacts.
std::string TitleScreen(CPStrings& strings, const SPRenderedFont& small)
{
    std::string s = "// title1024.int - the intro's screen, written by korsavia_uigen (docs/interface.md).\n"
                    "title\nvideo,512,256\nlight,off,0,0,1,1,1,1,smooth\n";
    s += "window\n" + WindowLine("video", 0, 0, kScreenW, kScreenH, {0, 0, 320, 240});
    s += CentredText("hint", "small", small, strings.Get("intro_hint"), kCentreX, kScreenH - small.lineHeight - 24);
    return s;
}

// An empty screen owned by "gamemenu": activating it starts the display's script before a level
// starts, so the level's "init_game_interface" finds it running.
std::string GameMenuScreen()
{
    return "// gamemenu1024.int - starts the display's script, written by korsavia_uigen (docs/interface.md).\n"
           "gamemenu\nhud.tga,512,512\nlight,off,0,0,1,1,1,1,flat\n";
}

// ---- the mission's head-up display ------------------------------------------------------------

// Where the display texture's pieces lie (texture pixels, 512 x 512).
constexpr int      kHudTexture = 512;
constexpr SPRegion kHudPanel = {0, 300, 168, 44};
constexpr SPRegion kHudFrame = {180, 300, 100, 44};
constexpr SPRegion kHudBanner = {0, 250, 400, 44};
constexpr SPRegion kHudArrow = {300, 300, 32, 32};
constexpr int      kIcon = 40;

// The weapon keys of the demo tables, each with its icon's look: barrels, their length (of 1),
// a rocket tip, a plasma ball, a flame.
struct SPWeaponIcon {
    const char* key;
    int         barrels;
    float       length;
    bool        rocket, ball, flame;
    SPColour    tint;
};
const SPWeaponIcon kWeaponIcons[] = {
    {"lgun", 1, 0.55f, false, false, false, Rgb(200, 200, 190)},
    {"mgun", 1, 0.75f, false, false, false, Rgb(220, 210, 150)},
    {"lgun2x", 2, 0.55f, false, false, false, Rgb(200, 200, 190)},
    {"mgun2x", 2, 0.75f, false, false, false, Rgb(220, 210, 150)},
    {"shotgun", 2, 0.4f, false, false, false, Rgb(210, 160, 110)},
    {"hmgun", 3, 0.85f, false, false, false, Rgb(240, 190, 90)},
    {"autoshotgun", 3, 0.45f, false, false, false, Rgb(230, 150, 90)},
    {"rlauncher", 1, 0.7f, true, false, false, Rgb(150, 210, 120)},
    {"ssrlauncher", 2, 0.7f, true, false, false, Rgb(120, 230, 150)},
    {"plasma", 1, 0.5f, false, true, false, Rgb(120, 200, 255)},
    {"firethrower", 1, 0.5f, false, false, true, Rgb(255, 130, 60)},
    {"gauss", 1, 0.95f, false, true, false, Rgb(190, 140, 255)},
};
const char* const kMineKeys[] = {"mine_contact", "mine_timer"};
const char* const kEngineKeys[] = {"engine1", "engine2", "engine3"};

SPRegion WeaponRegion(size_t i) { return {int(i % 4) * 100, int(i / 4) * 44, 96, kIcon}; }
SPRegion SmallIcon(int i) { return {i * 44, 140, kIcon, kIcon}; }     // 0..10 on one row
SPRegion MineRegion(int i) { return SmallIcon(i); }
constexpr int kNoMineIcon = 2, kMinesIcon = 3, kSuperIcon = 4, kContactIcon = 5, kEngineIcon = 6;

void IconBack(CPImage& image, const SPRegion& r, SPColour edge)
{
    Panel(image, r.x, r.y, r.w, r.h, 7, 2, edge, Rgb(40, 44, 54, 0.85f), Rgb(16, 18, 24, 0.85f));
}

std::function<bool(float, float)> Circle(float cx, float cy, float radius)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

std::function<bool(float, float)> Box(float l, float t, float r, float b)
{
    return [=](float x, float y) { return x >= l && x <= r && y >= t && y <= b; };
}

void DrawWeaponIcon(CPImage& image, const SPRegion& r, const SPWeaponIcon& w)
{
    IconBack(image, r, w.tint);
    auto solid = [](SPColour c) { return [c](float, float) { return c; }; };
    // The gun's body at the left, the barrels to the right.
    Paint(image, r.x, r.y, r.w, r.h, RoundRect(30, 24, 4, 0), solid(Rgb(90, 96, 110)));
    Paint(image, r.x + 10, r.y + 8, 30, 24, RoundRect(30, 24, 4, 0), solid(Mix(Rgb(90, 96, 110), w.tint, 0.5f)));
    const float reach = 40 + w.length * 48;
    for (int b = 0; b < w.barrels; ++b) {
        const float cy = 20 + (b - (w.barrels - 1) / 2.0f) * 7;
        Paint(image, r.x, r.y, r.w, r.h, Box(38, cy - 2.2f, reach, cy + 2.2f), solid(w.tint));
    }
    if (w.rocket)
        Paint(image, r.x, r.y, r.w, r.h, [&](float x, float y) { return x >= reach && x <= reach + 8 && std::fabs(y - 20) <= (reach + 8 - x) * 0.7f; },
              solid(Rgb(250, 90, 60)));
    if (w.ball)
        Paint(image, r.x, r.y, r.w, r.h, Circle(reach + 2, 20, 6), [&](float x, float y) {
            const float d = std::sqrt((x - reach - 2) * (x - reach - 2) + (y - 20) * (y - 20)) / 6.0f;
            return Mix(Rgb(255, 255, 255), w.tint, d);
        });
    if (w.flame)
        Paint(image, r.x, r.y, r.w, r.h, [&](float x, float y) { return x >= reach && x <= reach + 14 && std::fabs(y - 20) <= 2 + (x - reach) * 0.5f; },
              [&](float x, float) { return Mix(Rgb(255, 230, 120), Rgb(255, 80, 20, 0.6f), (x - reach) / 14.0f); });
}

void DrawMine(CPImage& image, const SPRegion& r, SPColour body, bool timer)
{
    auto solid = [](SPColour c) { return [c](float, float) { return c; }; };
    for (int k = 0; k < 8; ++k) {                // spikes
        const float a = k * 3.14159265f / 4.0f, ex = 20 + std::cos(a) * 15, ey = 20 + std::sin(a) * 15;
        Paint(image, r.x, r.y, r.w, r.h, Circle(ex, ey, 2.5f), solid(Rgb(200, 200, 200)));
    }
    Paint(image, r.x, r.y, r.w, r.h, Circle(20, 20, 11), solid(body));
    Paint(image, r.x, r.y, r.w, r.h, Circle(20, 20, timer ? 5 : 3.5f), solid(timer ? Rgb(250, 220, 80) : Rgb(255, 60, 40)));
}

CPImage DrawHudTexture()
{
    CPImage image(kHudTexture, kHudTexture);
    for (size_t i = 0; i < std::size(kWeaponIcons); ++i)
        DrawWeaponIcon(image, WeaponRegion(i), kWeaponIcons[i]);
    for (int i = 0; i < 2; ++i) {
        IconBack(image, MineRegion(i), Rgb(230, 120, 60));
        DrawMine(image, MineRegion(i), Rgb(80, 90, 80), i == 1);
    }
    auto solid = [](SPColour c) { return [c](float, float) { return c; }; };
    const SPRegion noMine = SmallIcon(kNoMineIcon);    // a crossed-out mine
    IconBack(image, noMine, Rgb(120, 120, 130));
    DrawMine(image, noMine, Rgb(60, 60, 66, 0.7f), false);
    Paint(image, noMine.x, noMine.y, kIcon, kIcon, [](float x, float y) { return std::fabs(x - y) < 2.2f && x > 6 && x < 34; },
          solid(Rgb(230, 60, 50)));
    const SPRegion mines = SmallIcon(kMinesIcon);      // the mines counter's badge
    DrawMine(image, mines, Rgb(110, 120, 100), false);
    const SPRegion super = SmallIcon(kSuperIcon);      // a bomb with a spark
    IconBack(image, super, Rgb(250, 200, 80));
    Paint(image, super.x, super.y, kIcon, kIcon, Circle(18, 23, 11), solid(Rgb(30, 30, 36)));
    Paint(image, super.x, super.y, kIcon, kIcon, Box(24, 8, 28, 14), solid(Rgb(160, 130, 90)));
    Paint(image, super.x, super.y, kIcon, kIcon, Circle(29, 7, 4), solid(Rgb(255, 230, 120)));
    const SPRegion contact = SmallIcon(kContactIcon);
    IconBack(image, contact, Rgb(230, 120, 60));
    Paint(image, contact.x, contact.y, kIcon, kIcon, Circle(20, 20, 8), solid(Rgb(255, 60, 40)));
    for (int i = 0; i < 3; ++i) {                     // engines: a gauge with i + 1 bars, hot red
        const SPRegion e = SmallIcon(kEngineIcon + i);
        IconBack(image, e, Rgb(255, 70, 40));
        for (int b = 0; b <= i; ++b)
            Paint(image, e.x, e.y, kIcon, kIcon, Box(8 + b * 9, 26 - b * 6, 14 + b * 9, 32), solid(Rgb(255, 110, 60)));
    }
    Panel(image, kHudPanel.x, kHudPanel.y, kHudPanel.w, kHudPanel.h, 9, 2, Rgb(214, 130, 44, 0.9f),
          Rgb(22, 24, 32, 0.78f), Rgb(10, 11, 16, 0.85f));
    Panel(image, kHudFrame.x, kHudFrame.y, kHudFrame.w, kHudFrame.h, 8, 2, Rgb(230, 230, 240, 0.9f),
          Rgb(255, 255, 255, 0.05f), Rgb(255, 255, 255, 0.05f));
    Panel(image, kHudBanner.x, kHudBanner.y, kHudBanner.w, kHudBanner.h, 10, 2, Rgb(255, 220, 90),
          Rgb(170, 40, 20, 0.85f), Rgb(110, 20, 10, 0.85f));
    // The arrow: points up at angle 0 (the display turns it about its centre).
    Paint(image, kHudArrow.x, kHudArrow.y, kHudArrow.w, kHudArrow.h,
          [](float x, float y) {
              const float dx = std::fabs(x - 16);
              return (y >= 2 && y <= 18 && dx <= (y - 2) * 0.85f) || (y > 18 && y <= 30 && dx <= 5);   // head, stem
          },
          [](float, float y) { return Mix(Rgb(255, 240, 120), Rgb(255, 120, 30), y / 30.0f); });
    return image;
}

// A 32 x 32 aiming cursor whose centre is the centre of texel (16, 16), the hot spot its
// description puts on the mouse (sight_<name>.model): a ring with the weapon's mark, ringed by
// a dark rim so that it reads on snow and sand alike.
CPImage DrawSight(int kind)
{
    CPImage image(32, 32);
    const SPColour colours[4] = {Rgb(255, 255, 255), Rgb(140, 255, 140), Rgb(130, 200, 255), Rgb(255, 170, 80)};
    auto shape = [kind](float x, float y) {
        const float dx = std::fabs(x - 16.5f), dy = std::fabs(y - 16.5f), d = std::sqrt(dx * dx + dy * dy);
        if (d >= 9.0f && d <= 11.0f)
            return true;                                                         // the ring
        if (kind == 1) return (dx <= 1.0f && dy >= 12.5f && dy <= 15.5f) || (dy <= 1.0f && dx >= 12.5f && dx <= 15.5f);
        if (kind == 2) return d <= 3.0f;                                          // plasma: a dot
        if (kind == 3) return d >= 13.5f && d <= 15.0f;                           // shotgun: a wide ring
        return d <= 1.0f || (dx <= 0.75f && dy >= 3.0f && dy <= 7.0f) || (dy <= 0.75f && dx >= 3.0f && dx <= 7.0f);
    };
    auto rim = [&shape](float x, float y) {
        for (int i = 0; i < 8; ++i)
            if (shape(x + 1.2f * std::cos(i * 0.785398f), y + 1.2f * std::sin(i * 0.785398f)))
                return true;
        return false;
    };
    const SPColour c = colours[kind];
    Paint(image, 0, 0, 32, 32, rim, [](float, float) { return Rgb(0, 0, 0, 0.6f); });
    Paint(image, 0, 0, 32, 32, shape, [c](float, float) { return c; });
    return image;
}

// The display at 1024 x 768, loaded at layer 0 (windows on render layer 200, the "small"
// font above them on 201, "label" on 206): life, the weapon and mine slots, the bombs at the bottom left;
// the engine warning at the bottom right; the time at the top, the score at the top right; the
// checkpoint message in a banner at the top; the arrow and the sights.
std::string HudScreen(CPStrings& strings, const SPRenderedFont& label, const SPRenderedFont& small)
{
    std::string s =
        "// hud1024.int - the mission's head-up display, written by korsavia_uigen (docs/interface-hud.md).\n"
        "gamemenu\nhud.tga,512,512\nlight,off,0,0,1,1,1,1,smooth\n";
    const int bottom = kScreenH - 60;
    s += "window\n" + WindowLine("lifepanel", 16, bottom, kHudPanel.w, kHudPanel.h, kHudPanel);
    s += TextLine("lifelabel", "small", 28, bottom + 13, Utf8ToCp1251("БРОНЯ"));
    s += TextLine("life", "label", 100, bottom + 8, "000");
    s += "window\n" + WindowLine("weaponframe", 196, bottom, kHudFrame.w, kHudFrame.h, kHudFrame);
    s += "window\n" + WindowLine("slot2", 198, bottom + 2, 96, kIcon, WeaponRegion(0), false);
    for (size_t i = 0; i < std::size(kWeaponIcons); ++i)
        s += "window\n" + WindowLine(kWeaponIcons[i].key, 198, bottom + 2, 96, kIcon, WeaponRegion(i), false);
    s += "window\n" + WindowLine("minepanel", 308, bottom, kHudPanel.w - 40, kHudPanel.h, kHudPanel);
    s += "window\n" + WindowLine("no_mina", 312, bottom + 2, kIcon, kIcon, SmallIcon(kNoMineIcon));
    for (int i = 0; i < 2; ++i)
        s += "window\n" + WindowLine(kMineKeys[i], 312, bottom + 2, kIcon, kIcon, MineRegion(i), false);
    s += "window\n" + WindowLine("mines", 356, bottom + 2, kIcon, kIcon, SmallIcon(kMinesIcon), false);
    s += TextLine("mines", "label", 396, bottom + 8, "00");
    s += "window\n" + WindowLine("bombpanel", 444, bottom, 100, kHudPanel.h, kHudPanel);
    s += "window\n" + WindowLine("super1", 448, bottom + 2, kIcon, kIcon, SmallIcon(kSuperIcon), false);
    s += TextLine("bombs", "label", 494, bottom + 8, "00");
    s += "window\n" + WindowLine("contact", 560, bottom + 2, kIcon, kIcon, SmallIcon(kContactIcon), false);
    for (int i = 0; i < 3; ++i)
        s += "window\n" + WindowLine(kEngineKeys[i], kScreenW - 60, bottom + 2, kIcon, kIcon, SmallIcon(kEngineIcon + i), false);
    // The engine's warning says what it is: the display's script writes this text beside the icon
    // while the engine runs hot.
    const std::string hot = strings.Get("hud_engine_hot");
    s += TextLine("enginehot", "label", kScreenW - 68 - TextWidth(label, hot) - label.inset, bottom + 8, "");
    s += "window\n" + WindowLine("timepanel", kCentreX - 70, 14, 140, kHudPanel.h, kHudPanel);
    s += CentredText("time", "label", label, "10:00", kCentreX, 20);
    s += "window\n" + WindowLine("scorepanel", kScreenW - 184, 14, kHudPanel.w, kHudPanel.h, kHudPanel);
    s += TextLine("scorelabel", "small", kScreenW - 172, 27, Utf8ToCp1251("ОЧКИ"));
    s += TextLine("score", "label", kScreenW - 112, 20, "00000");
    const std::string message = Utf8ToCp1251("СЛЕДУЙ К ЧЕКПОИНТУ!");
    s += "window\n" + WindowLine("checkpoint", kCentreX - kHudBanner.w / 2, 90, kHudBanner.w, kHudBanner.h, kHudBanner, false);
    s += TextLine("checkpoint", "label", kCentreX - TextWidth(label, message) / 2 - label.inset, 96, "");
    // A gate driven past outside its posts: the display's script shows this banner for a while.
    const std::string missed = strings.Get("hud_missed");
    s += "window\n" + WindowLine("missed", kCentreX - kHudBanner.w / 2, 144, kHudBanner.w, kHudBanner.h, kHudBanner, false);
    s += TextLine("missed", "label", kCentreX - TextWidth(label, missed) / 2 - label.inset, 150, "");
    s += "window\n" + WindowLine("arrow", 0, 0, 28, 28, kHudArrow, false);
    (void)small;
    const char* const sights[4] = {"bullet", "rocket", "plazma", "shotgun"};
    for (const char* sight : sights)
        s += std::string("cursor\n") + sight + " sight_" + sight + ".rdf\n";
    return s;
}

// ---- the options and score screens -------------------------------------------------------------

// Both are wide screens: a backdrop screen (never activated: it only draws) with the title, its
// rule, a panel, the static labels and the hint, under a screen that carries everything the
// screen's own script ("options", "scores", the owner of both) changes: buttons, values, the
// focus bar and the message.
constexpr int kWideTop = 226;

std::string WideBackdrop(const char* name, CPStrings& strings, const char* titleKey, const char* hintKey, int panelX,
                         int panelW, int panelH, const SPRenderedFont& title, const SPRenderedFont& small)
{
    std::string s = ScreenHead(std::string(name) + "back", "a wide menu screen's backdrop", name);
    s += "window\n" + WindowLine("backdrop", 0, 0, kScreenW, kScreenH, {8, 8, 240, 240});
    s += "window\n" + WindowLine("panel", panelX, kWideTop, panelW, panelH, kPanel);
    s += "window\n" + WindowLine("rule", kCentreX - kRule.w / 2, 206, kRule.w, kRule.h, kRule);
    s += CentredText("title", "title", title, strings.Get(titleKey), kCentreX, 206 - title.lineHeight - 4);
    s += CentredText("hint", "small", small, strings.Get(hintKey), kCentreX, kScreenH - small.lineHeight - 4);
    return s;
}

std::string WideHead(const char* name)
{
    return ScreenHead(name, "a wide menu screen's buttons, texts and cursor", name);
}

// A button of the three looks with its label centred on it.
std::string LabelledButton(const char* name, int x, int y, int w, int h, const std::string& text, const char* fontName,
                           const SPRenderedFont& font)
{
    std::string s = ButtonRecord(name, x, y, w, h);
    s += CentredText(name, fontName, font, text, x + w / 2, y + (h - font.lineHeight) / 2);
    return s;
}

// The options: at the left the settings (a "-" button, the value, a "+" button each), the
// message and the back button; at the right sixteen rows for the key bindings (the actions of
// the shipped Actions.cfg). A row's frame lies on the backdrop and its button on the buttons'
// screen is see-through: the small font draws below that screen's windows, so the action's name
// and its key (small texts) would vanish under a drawn button. The focus bar is moved by the
// script.
constexpr int kOptionRowTop = 272, kOptionRowStep = 56, kOptionLeft = 80;
constexpr int kBindTop = 272, kBindStep = 27, kBindLeft = 548, kBindWidth = 400, kBindRows = 16;
// The panel reaches a clearance and its border past the last key row's frame, clear of its rounded
// corner; the focus bar is a key row's height (options.lua centres it on the focused row).
constexpr int kOptionPanelH = kBindTop + kBindRows * kBindStep + 16 - kWideTop, kFocusBarH = kBindStep - 3;
constexpr SPRegion kClear = {960, 960, 16, 16};          // nothing drawn there: see-through
const char* const kOptionRows[][2] = {{"sound", "opt_sound"}, {"music", "opt_music"}, {"mouse", "opt_mouse"},
                                      {"bright", "opt_brightness"}, {"diff", "opt_difficulty"}};

std::string OptionsBackScreen(CPStrings& strings, const SPRenderedFont& title, const SPRenderedFont& small)
{
    std::string s = WideBackdrop("options", strings, "opt_title", "opt_hint", 62, 900, kOptionPanelH, title, small);
    s += TextLine("heading1", "small", kOptionLeft, kWideTop + 14, strings.Get("opt_settings"));
    s += TextLine("heading2", "small", kBindLeft + 14, kWideTop + 14, strings.Get("opt_keys"));
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        const std::string item = std::string("label_") + kOptionRows[i][0];
        s += TextLine(item.c_str(), "small", kOptionLeft, kOptionRowTop + int(i) * kOptionRowStep + 9,
                      strings.Get(kOptionRows[i][1]));
    }
    for (int r = 0; r < kBindRows; ++r) {
        const std::string frame = "frame" + std::to_string(r + 1);
        s += "window\n" + WindowLine(frame.c_str(), kBindLeft, kBindTop + r * kBindStep, kBindWidth, kBindStep - 3,
                                      kButtons[0]);
    }
    return s;
}

std::string OptionsScreen(CPStrings& strings, const SPRenderedFont& label, const SPRenderedFont& small)
{
    std::string s = WideHead("options");
    s += "window\n" + WindowLine("focus", kOptionLeft - 10, kOptionRowTop + (36 - kFocusBarH) / 2, 6, kFocusBarH,
                                  kButtons[1]);
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        const std::string row = kOptionRows[i][0];
        const int y = kOptionRowTop + int(i) * kOptionRowStep;
        s += LabelledButton((row + "_down").c_str(), 280, y, 44, 36, "-", "label", label);
        s += TextLine((row + "_value").c_str(), "label", 334, y + (36 - label.lineHeight) / 2, "");
        s += LabelledButton((row + "_up").c_str(), 484, y, 44, 36, "+", "label", label);
    }
    for (int r = 0; r < kBindRows; ++r) {
        const std::string n = std::to_string(r + 1);
        const int y = kBindTop + r * kBindStep;
        s += "button\n";
        for (int look = 0; look < 3; ++look)
            s += WindowLine(("bind" + n).c_str(), kBindLeft, y, kBindWidth, kBindStep - 3, kClear);
        s += TextLine(("bindlabel" + n).c_str(), "small", kBindLeft + 14, y + 3, "");
        s += TextLine(("bindkey" + n).c_str(), "small", kBindLeft + 230, y + 3, "");
    }
    s += TextLine("message", "small", kOptionLeft, kOptionRowTop + 5 * kOptionRowStep + 8, "");
    s += LabelledButton("back", 135, 630, kButtons[0].w, kButtons[0].h, strings.Get("opt_back"), "label", label);
    (void)small;
    s += "cursor\narrow cursor.rdf\n";
    return s;
}

// The score table: twelve lines (place, name, score) with a bar under the line being named
// (marker1 .. marker12, hidden), the message and the back button.
constexpr int kScoreTop = 262, kScoreStep = 28, kScoreLines = 12;
constexpr int kPlaceX = 262, kNameX = 320, kPointsX = 660, kScoreBackY = 646;

std::string ScoresBackScreen(CPStrings& strings, const SPRenderedFont& title, const SPRenderedFont& small)
{
    std::string s = WideBackdrop("scores", strings, "score_title", "score_hint", 212, 600,
                                 kScoreBackY + kButtons[0].h + kRing + 6 - kWideTop, title, small);
    s += TextLine("head_place", "small", kPlaceX - 12, kWideTop + 10, strings.Get("score_place"));
    s += TextLine("head_name", "small", kNameX, kWideTop + 10, strings.Get("score_name"));
    s += TextLine("head_points", "small", kPointsX, kWideTop + 10, strings.Get("score_points"));
    s += FocusWindow("focus", kCentreX - kButtons[0].w / 2, kScoreBackY, kButtons[0].w, kButtons[0].h);
    return s;
}

std::string ScoresScreen(CPStrings& strings, const SPRenderedFont& label, const SPRenderedFont& small)
{
    std::string s = WideHead("scores");
    for (int i = 0; i < kScoreLines; ++i) {
        const std::string n = std::to_string(i + 1);
        const int y = kScoreTop + i * kScoreStep;
        s += "window\n" + WindowLine(("marker" + n).c_str(), kPlaceX - 20, y, 520, kScoreStep, kButtons[0], false);
        s += TextLine(("place" + n).c_str(), "label", kPlaceX - (i >= 9 ? 12 : 0), y - 2, n + ".");
        s += TextLine(("name" + n).c_str(), "label", kNameX, y - 2, "");
        s += TextLine(("score" + n).c_str(), "label", kPointsX, y - 2, "");
    }
    s += TextLine("message", "small", kPlaceX - 12, kScoreTop + kScoreLines * kScoreStep + 6, "");
    s += LabelledButton("back", kCentreX - kButtons[0].w / 2, kScoreBackY, kButtons[0].w, kButtons[0].h,
                        strings.Get("score_back"), "label", label);
    (void)small;
    s += "cursor\narrow cursor.rdf\n";
    return s;
}

// The options and score screens, both files of each.
bool WriteOptionsAndScores(CPStrings& strings, const std::vector<SPRenderedFont>& fonts)
{
    bool ok = Save("Data\\Interface\\optionsback1024.int", OptionsBackScreen(strings, fonts[0], fonts[2]));
    ok &= Save("Data\\Interface\\options1024.int", OptionsScreen(strings, fonts[1], fonts[2]));
    ok &= Save("Data\\Interface\\scoresback1024.int", ScoresBackScreen(strings, fonts[0], fonts[2]));
    ok &= Save("Data\\Interface\\scores1024.int", ScoresScreen(strings, fonts[1], fonts[2]));
    return ok;
}

// ---- the program ------------------------------------------------------------------------------

const SPFontSpec kFonts[] = {
    {"title", "DejaVuSans-Bold.ttf", 64, 3, Rgb(255, 226, 150), Rgb(226, 112, 26)},
    {"label", "DejaVuSans-Bold.ttf", 24, 2, Rgb(252, 250, 244), Rgb(214, 216, 224)},
    {"small", "DejaVuSans.ttf", 15, 1, Rgb(206, 212, 224), Rgb(176, 184, 198)},
};

bool WriteGame(const std::string& fontFolder, const std::string& licencePath, const std::string& stringsPath)
{
    CPStrings strings;
    if (!strings.Load(stringsPath)) {
        std::fprintf(stderr, "uigen: the string table %s cannot be read\n", stringsPath.c_str());
        return false;
    }
    namespace fs = std::filesystem;
    for (const char* folder : {"Data/Fonts", "Data/Textures", "Data/Interface"})
        fs::create_directories(folder);
    const std::string licence = ReadAll(licencePath);
    if (licence.empty()) {
        std::fprintf(stderr, "uigen: the DejaVu licence %s cannot be read\n", licencePath.c_str());
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    bool ok = true;
    std::vector<SPRenderedFont> fonts(std::size(kFonts));
    std::string list = "// fonts.dat - the interface's fonts: name, overlap (pixels), layer offset, column adjustment\n";
    for (size_t i = 0; i < fonts.size() && ok; ++i) {
        ok = RenderFont(library, fontFolder, kFonts[i], fonts[i]);
        if (!ok)
            break;
        const std::string name = kFonts[i].name;
        ok &= Save("Data\\Fonts\\" + name + ".fnt", fonts[i].fnt);
        ok &= Save("Data\\Textures\\" + name + ".tga", fonts[i].page.Tga());
        char line[96];
        std::snprintf(line, sizeof(line), "%s\t%g\t%d\t0\n", name.c_str(), fonts[i].overlap,
                      name == "label" ? kMenuFontLayer : 0);
        list += line;
    }
    FT_Done_FreeType(library);
    if (!ok)
        return false;
    ok &= Save("Data\\Fonts\\fonts.dat", list);
    ok &= Save("Data\\Fonts\\DejaVu-LICENSE.txt", licence);
    ok &= Save("Data\\Textures\\DejaVu-LICENSE.txt", licence);
    ok &= Save("Data\\Textures\\mainmenu.tga", DrawMenuTexture().Tga());
    ok &= Save("Data\\Textures\\cursor.tga", DrawCursor().Tga());
    ok &= Save("Data\\Textures\\hud.tga", DrawHudTexture().Tga());
    const char* const sights[4] = {"bullet", "rocket", "plazma", "shotgun"};
    for (int i = 0; i < 4; ++i)
        ok &= Save(std::string("Data\\Textures\\sight_") + sights[i] + ".tga", DrawSight(i).Tga());
    ok &= Save("Data\\Interface\\hud1024.int", HudScreen(strings, fonts[1], fonts[2]));
    ok &= Save("Data\\Interface\\title1024.int", TitleScreen(strings, fonts[2]));
    ok &= Save("Data\\Interface\\gamemenu1024.int", GameMenuScreen());
    ok &= Save("Data\\Interface\\shopback1024.int", ShopBackScreen(strings, fonts[0], fonts[2]));
    ok &= Save("Data\\Interface\\shop1024.int", ShopScreen(strings, fonts[1], fonts[2]));
    ok &= Save("Data\\Interface\\loadback1024.int", SlotsBackScreen("load", "saves_load_title", strings, fonts[0], fonts[2]));
    ok &= Save("Data\\Interface\\saveback1024.int", SlotsBackScreen("save", "saves_save_title", strings, fonts[0], fonts[2]));
    ok &= Save("Data\\Interface\\saves1024.int", SlotsScreen(strings, fonts[1]));
    ok &= WriteOptionsAndScores(strings, fonts);
    // The main menu last: its buttons' screen stands for every file in the build.
    for (size_t i = std::size(kMenus); i-- > 0;) {
        const std::string name = kMenus[i].name;
        ok &= Save("Data\\Interface\\" + name + "back1024.int", BackScreen(kMenus[i], strings, fonts[0], fonts[2]));
        ok &= Save("Data\\Interface\\" + name + "1024.int", ButtonScreen(kMenus[i], strings, fonts[1]));
    }
    // Later missions' briefings: the backdrop briefing<n>back for each mission n from 2 on whose
    // texts brief<n>_title and brief<n>_line1 to 3 the string table holds; the briefing's script
    // shows it for that mission (mission 1, or one without it, gets briefingback).
    for (int n = 2; strings.Has("brief" + std::to_string(n) + "_title"); ++n) {
        const std::string prefix = "brief" + std::to_string(n) + "_";
        const std::string keys[4] = {prefix + "title", prefix + "line1", prefix + "line2", prefix + "line3"};
        SPMenuSpec spec = kMenus[1];
        spec.title = keys[0].c_str();
        spec.lines = {keys[1].c_str(), keys[2].c_str(), keys[3].c_str()};
        spec.mission = n;
        const std::string file = "briefing" + std::to_string(n) + "back";
        ok &= Save("Data\\Interface\\" + file + "1024.int", BackScreen(spec, strings, fonts[0], fonts[2], file));
    }
    return ok && !strings.Missing() && !g_unfit;
}

// Small valid inputs for the fuzz targets.
bool WriteCorpus()
{
    namespace fs = std::filesystem;
    for (const char* folder : {"interface_int", "font_fnt", "fonts_dat"})
        fs::create_directories(folder);
    std::string fnt = "width\t64\nheight\t40\nx\t4\ny\t4\nspace\t2\nA\t3\nB\t3\n";
    const std::string screen = "menu\nmenu.tga,64,64\nlight,on,0,-1,0,1,0.8,0.5,smooth\n"
                               "window\nback 0,0,64,64,0,0,64,64\nbutton\nok 8,8,16,8,0,0,16,8\n"
                               "ok 8,8,16,8,0,8,16,8\nok 8,8,16,8,0,16,16,8\nWINDOW\nhid 1,2,3,4,5,6,7,8,false\n"
                               "text\nlabel \"small,10,20,Hi there\"\ncursor\narrow cursor.rdf\n";
    bool ok = Save("interface_int/menu.int", screen);
    ok &= Save("interface_int/empty_records.int", "s\nt.tga,0,0\nx\nbutton\nwindow\n");
    ok &= Save("interface_int/wrapped_text.int", "menu\nmenu.tga,64,64\nlight,off\n"
                                                 "text\nnote \"small,10,20,Two lines here,30\"\n"
                                                 "text\nwide \"small,10,40,No width,x\"\n"
                                                 "text\nnarrow \"small,10,60,,-4\"\n");
    ok &= Save("font_fnt/tiny.fnt", fnt);
    ok &= Save("font_fnt/short_header.fnt", "width\t16\nheight\t16\nx\t4\n");
    ok &= Save("fonts_dat/fonts.dat", "title\t3\t1\t2\nmenu\n\"quoted name\"\t0.5\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--corpus") {
        if (chdir(argv[2]) != 0) {
            std::fprintf(stderr, "uigen: no folder %s\n", argv[2]);
            return 1;
        }
        return WriteCorpus() ? 0 : 1;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: korsavia_uigen <game folder> <DejaVu folder> <licence file> <string table>\n"
                             "       korsavia_uigen --corpus <folder>\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const std::string fonts = std::filesystem::absolute(argv[2]).string();
    const std::string licence = std::filesystem::absolute(argv[3]).string();
    const std::string strings = std::filesystem::absolute(argv[4]).string();
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "uigen: no folder %s\n", argv[1]);
        return 1;
    }
    return WriteGame(fonts, licence, strings) ? 0 : 1;
}
