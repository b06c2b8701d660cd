// ".int" files: header, light and effect, records of every kind, and damaged files.
#include "InterfaceTestSupport.h"

#include "PGeometryWriter.h"
#include "PModelSource.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "interface/PButton.h"
#include "interface/PFontManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const kHeader = "menu\nmenu.tga,200,100\nlight,off\n";

class InterfaceLoadTest : public CPInterfaceScriptTest {
protected:
    void TearDown() override
    {
        CPInterface::SetDescriptionLoader(nullptr);
        CPInterfaceScriptTest::TearDown();
    }
    // The one font "f" with these glyph lines, loaded by the manager the test holds.
    void LoadFontF(CPFontManager& fonts, const std::string& glyphLines)
    {
        game.Write("Data/Fonts/fonts.dat", "f\n");
        game.Write("Data/Fonts/f.fnt", FontFile(glyphLines));
        fonts.Load();
    }
};

TEST_F(InterfaceLoadTest, WindowsButtonsAndTheirTextureCoordinates)
{
    CPInterface* menu = Make(std::string(kHeader) +
                             "Window\nback 100,50,80,20,20,10,40,30\n"
                             "BUTTON\nok 10,10,40,20,0,0,40,20\nok 0,0,44,24,0,20,44,24\nok 0,0,40,20,0,44,40,20\n"
                             "window extra\nlost 1,1,1,1,1,1,1,1\n"
                             "window\nhidden 1,2,3,4,5,6,7,8,false\n");
    EXPECT_EQ(menu->GetName(), "Interface");
    EXPECT_EQ(menu->GetScriptName(), "menu");
    EXPECT_EQ(menu->GetOwner(), Script("menu"));
    ASSERT_EQ(menu->GetElements().size(), 3u);             // "window extra" and its line skipped
    CPWindow* back = menu->FindWindow("back");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetX(), 99.5f);
    EXPECT_FLOAT_EQ(back->GetY(), 49.5f);
    const SPVertex* v = back->GetVertices();
    EXPECT_FLOAT_EQ(v[2].x, 80.0f);
    EXPECT_FLOAT_EQ(v[2].y, 20.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.1f);
    EXPECT_FLOAT_EQ(v[0].v, 0.1f);
    EXPECT_FLOAT_EQ(v[2].u, 0.3f);
    EXPECT_FLOAT_EQ(v[2].v, 0.4f);
    auto* ok = dynamic_cast<CPButton*>(menu->FindWindow("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FLOAT_EQ(ok->GetX(), 9.5f);
    EXPECT_FLOAT_EQ(ok->GetWidth(), 40.0f);
    EXPECT_FALSE(menu->FindWindow("hidden")->IsVisible());
    EXPECT_EQ(menu->FindWindow("lost"), nullptr);
    // Visible elements only: back and ok, in file order, the button by its current look.
    const std::vector<SPVertex>& quads = menu->GetRenderObject()->GetSourceVertices();
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[0].x, 99.5f);
    EXPECT_FLOAT_EQ(quads[4].x, 9.5f);
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(menu->GetRenderObject()->GetIndices(), indices);
}

TEST_F(InterfaceLoadTest, CursorWindowsDuplicatesAndThreeCursorItems)
{
    std::vector<std::string> loaded;
    CPInterface::SetDescriptionLoader([](const std::string& name, int32_t layer) {
        CPPtr<CPGameObject> node(new CPGameObject(name + "@" + std::to_string(layer)));
        return node;
    });
    CPInterface* menu = Make(std::string(kHeader) +
                             "window\ncursor 0,0,5,5,0,0,5,5\n"
                             "button\ncursor 0,0,5,5,0,0,5,5\ncursor 0,0,5,5,0,0,5,5\ncursor 0,0,5,5,0,0,5,5\n"
                             "window\ntwin 1,0,5,5,0,0,5,5\nwindow\ntwin 2,0,5,5,0,0,5,5\n"
                             "cursor\narrow arrow.rdf\ncursor\nhand hand.rdf\ncursor\naim aim.rdf\n");
    ASSERT_EQ(menu->GetElements().size(), 3u);             // the button named cursor stays
    EXPECT_NE(dynamic_cast<CPButton*>(menu->FindWindow("cursor")), nullptr);
    EXPECT_FLOAT_EQ(menu->FindWindow("twin")->GetX(), 1.5f);   // the later one
    EXPECT_EQ(menu->GetCursorItemName(), "arrow");
    ASSERT_TRUE(menu->GetCursorObject());
    EXPECT_EQ(menu->GetCursorObject()->GetName(), "arrow.rdf@206");
    EXPECT_TRUE(menu->GetCursorObject()->IsVisible());
    EXPECT_EQ(menu->GetCursorItems().size(), 3u);
    EXPECT_FALSE((*menu->GetCursorItems().Find("aim"))->IsVisible());
    EXPECT_EQ(menu->GetChildren().size(), 3u);
}

// Each cursor record builds a whole model, so a screen builds its first 64 (a shipped screen has
// at most 4): the records past them are read and build nothing, with one line.
TEST_F(InterfaceLoadTest, AScreenBuildsItsFirst64CursorRecords)
{
    static int built = 0;
    CPInterface::SetDescriptionLoader([](const std::string& name, int32_t) {
        ++built;
        return CPPtr<CPGameObject>(new CPGameObject(name));
    });
    for (const int records : {64, 66}) {
        std::string text = std::string(kHeader) + "window\nback 0,0,5,5,0,0,5,5\n";
        for (int i = 0; i < records; ++i)
            text += "cursor\nc" + std::to_string(i) + " c.rdf\n";
        built = 0;
        log.Clear();
        CPInterface* menu = Make(text + "window\nlast 0,0,5,5,0,0,5,5\n");
        EXPECT_EQ(built, 64) << records;
        EXPECT_EQ(menu->GetCursorItems().size(), 64u) << records;
        EXPECT_TRUE(menu->FindWindow("last")) << "the records after them are read";
        EXPECT_EQ(log.Contains("has more than 64 cursor records; the rest are not built"), records > 64);
    }
}

TEST_F(InterfaceLoadTest, ACursorThatCannotBeBuiltAddsNothing)
{
    CPInterface::SetDescriptionLoader([](const std::string&, int32_t) { return CPPtr<CPGameObject>(); });
    CPInterface* menu = Make(std::string(kHeader) + "cursor\narrow arrow.rdf\n");
    EXPECT_TRUE(menu->GetChildren().empty());
    EXPECT_FALSE(menu->GetCursorObject());
    EXPECT_EQ(menu->GetCursorItems().size(), 0u);
    EXPECT_TRUE(log.Contains("cursor \"arrow\""));
    menu->SetCursorItem("arrow");                          // still nothing to show
    EXPECT_FALSE(menu->GetCursorObject());
}

// The game's loader builds a cursor item from its description, a tree like any model's.
TEST_F(InterfaceLoadTest, ACursorItemIsItsDescriptionsTree)
{
    CPRenderObjectLoader loader;
    SPModel arrow;
    std::string error;
    ASSERT_TRUE(CPModelSource::Load(std::string(KORSAVIA_SOURCE_DIR) + "/tools/modeler/models/cursor.model", arrow, error))
        << error;
    ASSERT_EQ(CPGeometryWriter::Save(arrow), 0);
    CPInterface* menu = Make(std::string(kHeader) + "cursor\npointer cursor.rdf\n");
    ASSERT_TRUE(menu->GetCursorObject());
    EXPECT_EQ(menu->GetCursorItemName(), "pointer");
    EXPECT_EQ(menu->GetCursorObject()->GetName(), "arrow") << "the description's node";
    EXPECT_EQ(menu->GetCursorObject()->GetDrawableKind(), kDrawableMesh);
    EXPECT_FALSE(log.Contains("no description"));
    EXPECT_FALSE(log.Contains("Невозможно загрузить"));
    menu->Activate(450);
    CPInterface::OnMouseMove(30.0f, 40.0f);
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._41, 30.0f);
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._42, 40.0f);
}

// A description the game lacks: the plain quad of the texture named like it, with a log line.
TEST_F(InterfaceLoadTest, AMissingDescriptionGivesAPlainQuadWithALogLine)
{
    CPRenderObjectLoader loader;
    CPInterface* menu = Make(std::string(kHeader) + "cursor\narrow arrow.rdf\ncursor\nhand hand.rdf\n");
    EXPECT_TRUE(log.Contains("Interface: no description \"arrow.rdf\" for a cursor item; a plain quad shows \"arrow.tga\""));
    ASSERT_TRUE(menu->GetCursorObject());
    EXPECT_EQ(menu->GetCursorObject()->GetDrawableKind(), kDrawableMesh);
    menu->Activate(450);
    CPInterface::OnMouseMove(30.0f, 40.0f);
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._41, 30.0f);
    menu->SetCursorItem("hand");
    EXPECT_EQ(menu->GetCursorItemName(), "hand");
    EXPECT_FLOAT_EQ(menu->GetCursorObject()->GetWorldMatrix()._42, 40.0f);
    EXPECT_FALSE((*menu->GetCursorItems().Find("arrow"))->IsVisible());
    menu->SetCursorItem("nothing");                        // unknown: the old one hides, none shows
    EXPECT_EQ(menu->GetCursorItemName(), "nothing");
    EXPECT_FALSE(menu->GetCursorObject());
    EXPECT_FALSE((*menu->GetCursorItems().Find("hand"))->IsVisible());
    CPInterface::OnMouseMove(50.0f, 60.0f);                // no cursor item to move
}

TEST_F(InterfaceLoadTest, LightAndEffectLines)
{
    const struct { const char* line; bool on; const char* effect; } cases[] = {
        {"x,on,0,-1,0,1,0.8,0.5,smooth", true, "interface2.fx"},
        {"x,On,0,-1,0,1,0.8,0.5,smooth", false, "interface2.fx"},
        {"x,on,0,-1,0,1,0.8,0.5", true, "interface.fx"},
        {"", false, "interface.fx"},
    };
    for (const auto& c : cases) {
        CPInterface* menu = Make(std::string("menu\nt.tga,8,8\n") + c.line + "\n");
        EXPECT_EQ(menu->IsLightOn(), c.on) << c.line;
        EXPECT_EQ(menu->GetEffectName(), c.effect) << c.line;
        if (c.on) {
            const D3DLIGHT9& light = menu->GetLight();
            EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
            EXPECT_FLOAT_EQ(light.Direction.y, -1.0f);
            EXPECT_FLOAT_EQ(light.Diffuse.g, 0.8f);
            EXPECT_FLOAT_EQ(light.Specular.b, 0.5f);
            EXPECT_FLOAT_EQ(light.Diffuse.a, 1.0f);
            EXPECT_FLOAT_EQ(light.Range, 10000.0f);
        }
    }
}

TEST_F(InterfaceLoadTest, TextItemsKeepQuotedBlanksAndStandHalfAPixelIn)
{
    CPFontManager fonts;
    LoadFontF(fonts, "space\t3\na\t4\nb\t4\n");
    CPInterface* menu = Make(std::string(kHeader) + "text\nlabel \"f,10,20,a b\"\ntext\ncut f,1,2,a,b\n");
    const SPTextItem* label = menu->FindTextItem("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontName, "f");
    EXPECT_FLOAT_EQ(label->x, 10.5f);
    EXPECT_FLOAT_EQ(label->y, 20.5f);
    auto* glyphs = dynamic_cast<CPRenderObject*>(label->object->GetDrawable().Get());
    ASSERT_EQ(glyphs->GetSourceVertices().size(), 12u);    // "a", " ", "b"
    EXPECT_FLOAT_EQ(glyphs->GetSourceVertices()[0].x, 10.5f);
    const SPTextItem* cut = menu->FindTextItem("cut");
    auto* cutGlyphs = dynamic_cast<CPRenderObject*>(cut->object->GetDrawable().Get());
    EXPECT_EQ(cutGlyphs->GetSourceVertices().size(), 4u);   // the comma ends the text
    EXPECT_EQ(menu->GetChildren().size(), 2u);
}

// A fifth field gives the width the item's lines are broken to, at loading and at every new
// text; the item keeps the text as given.
TEST_F(InterfaceLoadTest, ATextItemWithAWidthBreaksItsLinesAtBlanks)
{
    CPFontManager fonts;
    LoadFontF(fonts, "space\t3\na\t4\n");
    CPInterface* menu = Make(std::string(kHeader) + "text\nnote \"f,10,20,aa aa,14\"\ntext\nplain \"f,10,60,aa aa,x\"\n");
    auto lineTops = [&](const char* name) {
        std::vector<float> tops;
        const auto* glyphs = dynamic_cast<CPRenderObject*>(menu->FindTextItem(name)->object->GetDrawable().Get());
        for (size_t quad = 0; quad < glyphs->GetSourceVertices().size(); quad += 4)
            tops.push_back(glyphs->GetSourceVertices()[quad].y);
        return tops;
    };
    EXPECT_EQ(lineTops("note"), (std::vector<float>{20.5f, 20.5f, 30.5f, 30.5f}));   // "aa", "aa" a line lower
    EXPECT_EQ(lineTops("plain"), (std::vector<float>(5, 60.5f)));                    // no width: one line
    menu->SetItemText("note", "a a a");
    EXPECT_EQ(lineTops("note"), (std::vector<float>{20.5f, 20.5f, 20.5f, 30.5f}));   // "a a" (13 wide), "a"
    EXPECT_EQ(menu->FindTextItem("note")->text, "a a a");
    EXPECT_FLOAT_EQ(menu->FindTextItem("note")->wrapWidth, 14.0f);
}

TEST_F(InterfaceLoadTest, ATurnedElementIsCentredOnItsPosition)
{
    CPInterface* menu = Make(std::string(kHeader) + "window\narrow 100,100,20,10,0,0,20,10\n");
    CPWindow* arrow = menu->FindWindow("arrow");
    arrow->SetAngle(float(M_PI / 2));
    menu->UpdateBuffers();
    const std::vector<SPVertex>& v = menu->GetRenderObject()->GetSourceVertices();
    // Corner (x, y) lies (-10, -5) from the centre; a quarter turn takes it to (5, -10).
    EXPECT_NEAR(v[0].x, 99.5f + 5.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 99.5f - 10.0f, 1e-4);
    arrow->SetAngle(0.0f);
    menu->UpdateBuffers();
    EXPECT_FLOAT_EQ(menu->GetRenderObject()->GetSourceVertices()[0].x, 99.5f);
}

TEST_F(InterfaceLoadTest, DamagedFilesAreLoggedAndLeaveWhatTheyCould)
{
    CPPtr<CPInterface> missing(new CPInterface);
    missing->Load("nowhere", 0);
    EXPECT_EQ(missing->GetName(), "nowhere");
    EXPECT_FALSE(missing->GetOwner());
    EXPECT_TRUE(missing->GetElements().empty());
    EXPECT_TRUE(log.Contains("nowhere1024.int"));

    // No texture size, records cut short at the end: empty names and zero numbers.
    CPInterface* cut = Make("menu\nt.tga,0,x\nlight\nwindow\nok 1,2\nbutton\n");
    EXPECT_TRUE(log.Contains("texture width"));
    ASSERT_EQ(cut->GetElements().size(), 2u);
    EXPECT_FLOAT_EQ(cut->GetElements()[0]->GetX(), 0.5f);
    EXPECT_FLOAT_EQ(cut->GetElements()[0]->GetWidth(), 0.0f);
    EXPECT_EQ(cut->GetElements()[1]->GetName(), "");
    EXPECT_FLOAT_EQ(cut->GetElements()[1]->GetX(), -0.5f);
    for (const SPVertex& v : cut->GetRenderObject()->GetSourceVertices())
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));

    const std::string noise = "\x01\xff\n\"\"\"\n[]\nbutton\n\"a b\" \"1,2,3\n";
    CPInterface* garbage = Make(noise);
    EXPECT_LE(garbage->GetElements().size(), 1u);
}

TEST_F(InterfaceLoadTest, LoadReadsTheFileOfTheNameWhateverTheLayer)
{
    game.Write("Data/Interface/menu1024.int", std::string(kHeader) + "window\nw 0,0,1,1,0,0,1,1\n");
    for (int layer : {1, 7}) {
        CPPtr<CPInterface> menu(new CPInterface);
        menu->Load("menu", layer);
        EXPECT_EQ(menu->GetElements().size(), 1u) << layer;
        EXPECT_EQ(menu->GetClassName(), "CPInterface - menu");
    }
}

// A screen file past the kind's limit builds nothing: a mod's giant file cannot take the
// memory its thousands of elements would.
TEST_F(InterfaceLoadTest, AFileLongerThanTheLimitIsNotRead)
{
    const std::string screen = std::string(kHeader) + "window\nw 0,0,1,1,0,0,1,1\n//";
    const std::string atLimit = screen + std::string(CPInterface::kMaxFileBytes - screen.size(), '/');
    for (const std::string& text : {atLimit, atLimit + "/"}) {
        log.Clear();
        game.Write("Data/Interface/big1024.int", text);
        CPPtr<CPInterface> big(new CPInterface);
        big->Load("big", 0);
        const bool over = text.size() > CPInterface::kMaxFileBytes;
        EXPECT_EQ(big->GetElements().size(), over ? 0u : 1u) << text.size();
        EXPECT_EQ(log.Contains("[data\\interface\\big1024.int] is 16385 bytes, more than the 16384"), over);
    }
}

} // namespace
