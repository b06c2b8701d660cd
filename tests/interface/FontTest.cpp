// Fonts: the font list, font files by their header and glyph lines, the manager's loading
// rules, and text laid out as glyph quads.
#include "InterfaceTestSupport.h"

#include "interface/PFontManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A font list line holds a name, then an optional tab-separated overlap, layer offset and column
// adjust. Lines starting with // are skipped and double quotes let a name hold a blank. A missing
// overlap is 2, missing integers are 0, and an overlap that is no number gives 0.
TEST(FontList, FieldsAndTheirDefaults)
{
    const std::string text = "// fonts\ntitle\t3\t1\t2\nplain\n\"two words\"\t0.5\nodd\tx\n";
    const std::vector<SPFontListEntry> list = ParseFontList(text.data(), int(text.size()));
    const struct { const char* name; float overlap; int layer, column; } want[] = {
        {"title", 3.0f, 1, 2}, {"plain", 2.0f, 0, 0}, {"two words", 0.5f, 0, 0}, {"odd", 0.0f, 0, 0},
    };
    ASSERT_EQ(list.size(), std::size(want));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, want[i].name);
        EXPECT_FLOAT_EQ(list[i].overlap, want[i].overlap) << want[i].name;
        EXPECT_EQ(list[i].layerOffset, want[i].layer) << want[i].name;
        EXPECT_EQ(list[i].columnAdjust, want[i].column) << want[i].name;
    }
}

// A font file is a header, then glyph lines of a character and a width filling grid cells in
// order, 16 cells to a row. A glyph's width is its cell width plus the entry's overlap, and its u
// range is scaled by the texture width plus the overlap. Worked: the blank is 4 + 2 = 6 wide, and
// 160 + 2 = 162 is the divisor.
TEST(FontFile, GlyphCellsFromTheGrid)
{
    // Cell 0 "space", cell 1 "AB" (stands for A), cell 2 the CP1251 letter А, cell 17 (row 1,
    // column 1) a width left out; a later line naming A again wins.
    std::string glyphs = "space\t4\nAB\t6\n\xC0\t7\n";
    // Fourteen filler lines take cells 3 to 16, so "z" lands in cell 17.
    for (int i = 3; i < 17; ++i)
        glyphs += "#\t1\n";
    // The second "A" takes cell 18, row 1 column 2, which is why its left edge is 2/16 like cell
    // 2's, and its width is 8 + 2.
    glyphs += "z\nA\t8\n";
    const std::string text = FontFile(glyphs);
    SPFontListEntry entry;
    entry.overlap = 2.0f;
    SPFont font;
    ASSERT_TRUE(ParseFontFile(text.data(), int(text.size()), entry, font));
    EXPECT_FLOAT_EQ(font.lineHeight, 10.0f);
    // The line spelled "space" names the blank character.
    EXPECT_FLOAT_EQ(font.widths[' '], 6.0f);
    EXPECT_FLOAT_EQ(font.rects[' '].left, 0.0f);
    EXPECT_FLOAT_EQ(font.rects[' '].right, 6.0f / 162.0f);   // (w + overlap) / (W + overlap)
    EXPECT_FLOAT_EQ(font.rects[' '].bottom, 0.1f);
    EXPECT_FLOAT_EQ(font.widths[0xC0], 9.0f);
    // Cell 2 is column 2 of row 0, so its left edge is 2/16 and its width is 7 + 2.
    EXPECT_FLOAT_EQ(font.rects[0xC0].left, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(font.widths['z'], 2.0f);                  // width missing: 0 + overlap
    EXPECT_FLOAT_EQ(font.rects['z'].left, 1.0f / 16.0f);      // row 1, column 1
    EXPECT_FLOAT_EQ(font.rects['z'].top, 0.1f);
    EXPECT_FLOAT_EQ(font.widths['A'], 10.0f);                 // the later line
    EXPECT_FLOAT_EQ(font.rects['A'].left, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(font.widths['B'], 0.0f);                  // only the first letter counts
    EXPECT_FLOAT_EQ(font.widths['Q'], 0.0f);
}

// Forty lines fill cells 0 to 39. Row 2 starts at cell 32, so cell 39 sits in column 7 with top
// 0.2, and the byte after them keeps no glyph.
TEST(FontFile, OnlyFortyGlyphLinesFillTwoAndAHalfRows)
{
    std::string glyphs;
    for (int i = 0; i < 40; ++i)
        glyphs += std::string(1, char(0xC0 + i)) + "\t5\n";
    const std::string text = FontFile(glyphs);
    SPFont font;
    ASSERT_TRUE(ParseFontFile(text.data(), int(text.size()), SPFontListEntry{}, font));
    EXPECT_FLOAT_EQ(font.rects[0xC0 + 39].top, 0.2f);         // row 2, column 7
    EXPECT_FLOAT_EQ(font.rects[0xC0 + 39].left, 7.0f / 16.0f);
    EXPECT_FLOAT_EQ(font.widths[0xC0 + 40], 0.0f);
}

TEST(FontFile, DamagedHeadersAreRefused)
{
    // ParseFontFile is expected to refuse each of these headers, which leave out or reorder the
    // width, height, x and y lines or give a zero width.
    const char* const headers[] = {
        "height\t100\nwidth\t160\nx\t10\ny\t10\n",      // keys in the wrong order
        "width\t160\nheight\t100\nx\t10\n",              // a line missing
        "width\t0\nheight\t100\nx\t10\ny\t10\n",         // no texture width
        "",
    };
    for (const char* header : headers) {
        SPFont font;
        EXPECT_FALSE(ParseFontFile(header, int(std::strlen(header)), SPFontListEntry{}, font)) << header;
    }
}

// Each test gets a temporary game folder and a log capture. Load creates the manager on the heap,
// and TearDown deletes it and then frees released objects.
class FontManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete fonts;
        IPMMObject::DeleteReleasedObjects();
    }
    CPFontManager* Load()
    {
        fonts = new CPFontManager;
        fonts->Load();
        return fonts;
    }
    // A node with a mesh render object as its drawable, the kind LayoutText can write into; a
    // plain object yields nothing, as the last check of EmptyTextUnknownFont shows.
    CPPtr<CPGameObject> TextNode()
    {
        CPPtr<CPGameObject> node(new CPGameObject("text"));
        node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(new CPRenderObject(node.Get())));
        return node;
    }

    CPTempDir      game;
    CPLogCapture   log;
    CPFontManager* fonts = nullptr;
};

// The list is walked in order. A font whose file cannot be read is skipped with a log line, while
// a file whose header is refused ends the walk, so fonts listed after it are never loaded.
TEST_F(FontManagerTest, AMissingFontIsSkippedAndADamagedOneEndsTheList)
{
    game.Write("Data/Fonts/fonts.dat", "first\nmissing\nbroken\nlast\n");
    game.Write("Data/Fonts/first.fnt", FontFile("a\t5\n"));
    game.Write("Data/Fonts/broken.fnt", "height\t100\nwidth\t160\n");
    game.Write("Data/Fonts/last.fnt", FontFile("a\t5\n"));
    Load();
    EXPECT_NE(fonts->GetFont("first"), nullptr);
    EXPECT_EQ(fonts->GetFont("broken"), nullptr);
    EXPECT_EQ(fonts->GetFont("last"), nullptr);              // never read
    EXPECT_EQ(fonts->GetFontCount(), 1u);
    // Font file paths appear in the log in lower case with backslashes, unlike the list's own path
    // in the next test.
    EXPECT_TRUE(log.Contains("data\\fonts\\broken.fnt - ошибка!"));
    EXPECT_TRUE(log.Contains("Fonts: [data\\fonts\\missing.fnt] cannot be read; font \"missing\" is left out"));
    EXPECT_EQ(fonts->GetFont("First"), nullptr);              // names compare exactly
}

TEST_F(FontManagerTest, WithoutAFontListThereAreNoFonts)
{
    EXPECT_EQ(Load()->GetFontCount(), 0u);
    EXPECT_TRUE(log.Contains("Fonts: [Data\\Fonts\\fonts.dat] cannot be read; no fonts"));
}

// Worked layout with overlap 2. The quad for "a" is 10 + 2 = 12 wide and the pen moves 10, so "b"
// starts at 110.5. "^" makes no quad; it returns x to 100.5 and moves y down by the line height
// 10. That puts the third glyph's quad at vertices 8 to 11, with the half pixel kept in both
// coordinates.
TEST_F(FontManagerTest, LaysTextOutAsQuadsWithLineBreaksAndOverlap)
{
    game.Write("Data/Fonts/fonts.dat", "f\t2\n");
    game.Write("Data/Fonts/f.fnt", FontFile("a\t10\nb\t6\n\xC1\t8\n"));
    Load();
    CPPtr<CPGameObject> node = TextNode();
    CPPtr<CPRenderObject> text = fonts->LayoutText(node, 100.5f, 50.5f, "f", "ab^\xC1");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->GetSourceVertices().size(), 12u);
    ASSERT_EQ(text->GetIndices().size(), 18u);
    const std::vector<SPVertex>& v = text->GetSourceVertices();
    const struct { size_t vertex; float x, y; } corners[] = {
        {0, 100.5f, 50.5f}, {1, 112.5f, 50.5f}, {2, 112.5f, 60.5f}, {3, 100.5f, 60.5f},  // "a": 10 + 2 wide
        {4, 110.5f, 50.5f}, {5, 118.5f, 50.5f},                                           // "b" 10 further
        {8, 100.5f, 60.5f}, {10, 110.5f, 70.5f},                                          // next line
    };
    for (const auto& c : corners) {
        EXPECT_FLOAT_EQ(v[c.vertex].x, c.x) << c.vertex;
        EXPECT_FLOAT_EQ(v[c.vertex].y, c.y) << c.vertex;
    }
    // Vertex 9 is the third quad's second corner, whose u is the glyph's right texture edge.
    EXPECT_FLOAT_EQ(v[9].u, fonts->GetFont("f")->rects[0xC1].right);
    // Each quad is two triangles sharing its first and third corners, with indices offset by four
    // per quad.
    const std::vector<uint16_t> second = {4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::vector<uint16_t>(text->GetIndices().begin() + 6, text->GetIndices().begin() + 12), second);
    EXPECT_EQ(text->GetDrawnVertices().size(), 12u);
    EXPECT_EQ(text->GetMaterial(), fonts->GetFont("f")->material);
}

// A byte without a glyph still gets a zero-width quad, and the pen moves by width minus overlap: 0
// - 2 puts "a" at -2.
TEST_F(FontManagerTest, AByteWithoutGlyphGivesAnEmptyQuadAndStepsBack)
{
    game.Write("Data/Fonts/fonts.dat", "f\n");
    game.Write("Data/Fonts/f.fnt", FontFile("a\t10\n"));
    Load();
    CPPtr<CPGameObject> node = TextNode();
    const std::vector<SPVertex>& v = fonts->LayoutText(node, 0, 0, "f", "?a")->GetSourceVertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[4].x, -2.0f);                          // the pen went back by the overlap
}

// Empty text leaves a render object with no vertices, even after "aaa". An unknown font gives one
// with no indices and logs its name only the first time. A node without a mesh drawable gives a
// null pointer.
TEST_F(FontManagerTest, EmptyTextUnknownFontAndNodesThatCannotHoldText)
{
    game.Write("Data/Fonts/fonts.dat", "f\n");
    game.Write("Data/Fonts/f.fnt", FontFile("a\t10\n"));
    Load();
    CPPtr<CPGameObject> node = TextNode();
    fonts->LayoutText(node, 0, 0, "f", "aaa");
    EXPECT_TRUE(fonts->LayoutText(node, 0, 0, "f", "")->GetSourceVertices().empty());
    fonts->LayoutText(node, 0, 0, "f", "aaa");
    CPPtr<CPRenderObject> unknown = fonts->LayoutText(node, 0, 0, "nope", "aaa");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->GetIndices().empty());
    fonts->LayoutText(node, 0, 0, "nope", "aaa");
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& l) { return l.find("\"nope\"") != std::string::npos; }),
              1);                                             // logged once per name
    CPPtr<CPGameObject> group(new CPGameObject("group"));
    EXPECT_FALSE(fonts->LayoutText(group, 0, 0, "f", "a"));
}

// Advances: a 4, the blank 3; a line is its advances plus the overlap (2) wide.
TEST_F(FontManagerTest, WrapsTextAtBlanksToTheWidth)
{
    game.Write("Data/Fonts/fonts.dat", "f\n");
    game.Write("Data/Fonts/f.fnt", FontFile("space\t3\na\t4\n"));
    Load();
    // A line's width is its advances plus one overlap: "aa aa" is 4+4+3+4+4 = 19, plus 2 gives 21.
    // WrapText puts ^ in place of the breaking blanks, keeps breaks already in the text and lets a
    // too-wide word stand alone. It returns the text unchanged for a width of zero or less or for
    // an unknown font.
    const struct {
        const char* text;
        float       width;
        const char* wrapped;
    } cases[] = {
        {"aa aa", 21.0f, "aa aa"},               // 19 + 2: fits exactly
        {"aa aa", 20.9f, "aa^aa"},
        {"aa aa aa aa", 31.0f, "aa aa^aa aa"},   // "aa aa aa" would be 32
        {"a  aa aa", 16.0f, "a^aa^aa"},          // the blanks at a break go
        {"aa   aa a", 21.0f, "aa^aa a"},         // ... and count for neither line: "aa a" is 17
        {"aa^aa aa", 13.0f, "aa^aa^aa"},         // the text's own break stays
        {"aaaaa a", 10.0f, "aaaaa^a"},           // a word too wide stands alone
        {"aa   ", 10.0f, "aa"},                  // blanks that do not fit at the end go
        {"  aa", 20.0f, "  aa"},                 // the text's leading blanks stay
        {"", 10.0f, ""},
        {"aa aa", 0.0f, "aa aa"},                // no width: as given
        {"aa aa", -5.0f, "aa aa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonts->WrapText("f", c.text, c.width), c.wrapped) << "\"" << c.text << "\" to " << c.width;
    EXPECT_EQ(fonts->WrapText("nope", "aa aa", 5.0f), "aa aa");
}

TEST_F(FontManagerTest, AVeryLongTextIsCutWhereIndicesWouldOverflow)
{
    game.Write("Data/Fonts/fonts.dat", "f\n");
    game.Write("Data/Fonts/f.fnt", FontFile("a\t1\n"));
    Load();
    CPPtr<CPGameObject> node = TextNode();
    // Twenty thousand glyphs would need 80000 vertices, past what a uint16_t index reaches. The
    // layout stops at kMaxQuads, the last index is kMaxQuads*4 - 1, and the cut is logged.
    CPPtr<CPRenderObject> text = fonts->LayoutText(node, 0, 0, "f", std::string(20000, 'a'));
    EXPECT_EQ(text->GetSourceVertices().size(), CPFontManager::kMaxQuads * 4);
    EXPECT_EQ(text->GetIndices().back(), uint16_t(CPFontManager::kMaxQuads * 4 - 1));
    EXPECT_TRUE(log.Contains("is cut"));
}

} // namespace
