// The game tables' interface, text and small host functions called from a real script: texts
// laid out on a fixture screen with a one-glyph-per-letter font, windows, cursors, the score
// and time texts, the engine icon, the shell's "open" on the platform recorder.
#include "InterfaceTestSupport.h"

#include "Render/PRender.h"
#include "core/PConfig.h"
#include "gamedata/PGameData.h"
#include "interface/PFontManager.h"
#include "script/PObjectText.h"
#include "support/FakePlatform.h"
#include "world/level/PLevel.h"

#include <gtest/gtest.h>

#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The fixture screen: a textured menu with its light on, a window "w", two engine windows, text
// items t, score and time in font f at y 20, 40 and 60, and two cursors.
const char* const kHud = "menu\nt.tga,64,64\nlight,on,0,0,1,1,1,1\n"
                         "window\nw 10,10,20,20,0,0,8,8\n"
                         "window\nengine2 30,10,20,20,0,0,8,8\n"
                         "window\nengine1 50,10,20,20,0,0,8,8\n"
                         "text\nt \"f,10,20,\"\n"
                         "text\nscore \"f,10,40,\"\n"
                         "text\ntime \"f,10,60,\"\n"
                         "cursor\narrow arrow.rdf\ncursor\nbullet bullet.rdf\n";

class InterfaceGameScriptTest : public CPInterfaceScriptTest {
protected:
    // Font f gets an 8-wide glyph for each digit and for k, e, y, colon, minus and L, so a text
    // item's quad count is the number of characters shown. Script "other" then creates the screen
    // as the global hud.
    void SetUp() override
    {
        CPInterfaceScriptTest::SetUp();
        game.Write("Data/Fonts/fonts.dat", "f\n");
        std::string glyphs;
        for (char c = '0'; c <= '9'; ++c)
            glyphs += std::string(1, c) + "\t8\n";
        glyphs += "k\t8\ne\t8\ny\t8\n:\t8\n-\t8\nL\t8\n";
        game.Write("Data/Fonts/f.fnt", FontFile(glyphs));
        game.Write("Data/Interface/hud1024.int", kHud);
        fonts = std::make_unique<CPFontManager>();
        fonts->Load();
        data = std::make_unique<CPGameData>();
        ASSERT_TRUE(Run("hud = CreateInterface('hud', 0)"));
        hud = Hud();
        ASSERT_NE(hud, nullptr);
    }
    void TearDown() override
    {
        CPInterface::ReleaseScriptInterfaces();
        CPInterfaceScriptTest::TearDown();
        fonts.reset();
        data.reset();
    }
    // Runs Lua code in script "other". On failure it keeps the error message in last and pops it,
    // so the stack stays balanced for the next call.
    bool Run(const std::string& code)
    {
        lua_State* L = Script("other")->GetState();
        if (luaL_dostring(L, code.c_str()) == 0)
            return true;
        last = lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    CPInterface* Hud()
    {
        lua_State* L = Script("other")->GetState();
        lua_getglobal(L, "hud");
        CPInterface* found = ToObject<CPInterface>(L, -1, "test");
        lua_pop(L, 1);
        return found;
    }
    // How many glyphs the text item shows.
    size_t Glyphs(const char* item)
    {
        // size_t(-1) marks a missing item or a drawable that is not a render object; otherwise
        // four vertices make one glyph.
        const SPTextItem* text = hud->FindTextItem(item);
        if (!text)
            return size_t(-1);
        CPPtr<CPRenderObject> object(dynamic_cast<CPRenderObject*>(text->object->GetDrawable().Get()));
        return object ? object->GetSourceVertices().size() / 4 : size_t(-1);
    }

    std::unique_ptr<CPFontManager> fonts;
    std::unique_ptr<CPGameData>    data;
    CPInterface* hud = nullptr;
    std::string  last;
};

TEST_F(InterfaceGameScriptTest, LayersOneAndSevenReadTheSameFile)
{
    // Layers 1 and 7 both build from hud1024.int: each gives script name "menu" and holds the
    // engine1 window.
    ASSERT_TRUE(Run("a = CreateInterface('hud', 1) b = CreateInterface('hud', 7)"));
    lua_State* L = Script("other")->GetState();
    for (const char* name : {"a", "b"}) {
        lua_getglobal(L, name);
        CPInterface* made = ToObject<CPInterface>(L, -1, "test");
        lua_pop(L, 1);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->GetScriptName(), "menu") << name;
        EXPECT_NE(made->FindWindow("engine1"), nullptr) << name;
    }
}

TEST_F(InterfaceGameScriptTest, AScreenNameLeavingTheGameFolderReadsNothing)
{
    // A name climbing out with .. still gives a screen object, but it has no elements and the log
    // says the file cannot be read.
    ASSERT_TRUE(Run("bad = CreateInterface('..\\..\\hud', 1)"));
    lua_State* L = Script("other")->GetState();
    lua_getglobal(L, "bad");
    CPInterface* made = ToObject<CPInterface>(L, -1, "test");
    lua_pop(L, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetElements().empty());
    EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST_F(InterfaceGameScriptTest, WindowsMoveForTheShopByHalfAPixelAndReportTheirPosition)
{
    // SetWindowPositionShop places the window half a pixel up and left of the given point, so 10,
    // 20 becomes 9.5, 19.5. An unknown window or a null screen pointer reports 0.
    ASSERT_TRUE(Run("SetWindowPositionShop(hud, 'w', 10, 20) x, y = GetWindowPosition(hud, 'w')"
                    "nx, ny = GetWindowPosition(hud, 'none') zx, zy = GetWindowPosition(StringToPointer('0'), 'w')"));
    EXPECT_EQ(hud->FindWindow("w")->GetX(), 9.5f);
    EXPECT_EQ(hud->FindWindow("w")->GetY(), 19.5f);
    EXPECT_EQ(Number("other", "x"), 9.5);
    EXPECT_EQ(Number("other", "y"), 19.5);
    EXPECT_EQ(Number("other", "nx"), 0.0);
    EXPECT_EQ(Number("other", "zy"), 0.0);
}

TEST_F(InterfaceGameScriptTest, SetTextShowsTheTextSetTextStringTheTableText)
{
    data->GetStrings()["key"] = "L";
    // SetText shows its argument itself, the three letters of "key", while SetTextString looks the
    // key up in the strings table. A missing key shows nothing but is added to the table, even
    // when the item does not exist, and GetString returns empty for it.
    ASSERT_TRUE(Run("SetText(hud, 't', 'key')"));
    EXPECT_EQ(Glyphs("t"), 3u);                                  // the three letters
    ASSERT_TRUE(Run("SetTextString(hud, 't', 'key')"));
    EXPECT_EQ(Glyphs("t"), 1u);                                  // the table's text "L"
    ASSERT_TRUE(Run("SetTextString(hud, 't', 'absent')"));
    EXPECT_EQ(Glyphs("t"), 0u);
    ASSERT_TRUE(Run("SetTextString(hud, 'no item', 'absent2') s1 = GetString('absent3') s2 = GetString('absent3')"));
    EXPECT_NE(data->GetStrings().Find("absent"), nullptr);
    EXPECT_NE(data->GetStrings().Find("absent2"), nullptr) << "looked up even without the item";
    EXPECT_EQ(Text("other", "s1"), "");
    EXPECT_EQ(Text("other", "s2"), "");
    ASSERT_TRUE(Run("s = GetString('key')"));
    EXPECT_EQ(Text("other", "s"), "L");
}

TEST_F(InterfaceGameScriptTest, GetCharTakesTheLowEightBits)
{
    // GetChar truncates and keeps the low eight bits. 321 is 256 + 65 and 65.9 becomes 65, both
    // giving "A", while 0 and 256 give an empty string.
    ASSERT_TRUE(Run("a = GetChar(65) b = GetChar(321) c = GetChar(0) d = GetChar(256) e = GetChar(65.9)"));
    EXPECT_EQ(Text("other", "a"), "A");
    EXPECT_EQ(Text("other", "b"), "A");
    EXPECT_EQ(Text("other", "c"), "");
    EXPECT_EQ(Text("other", "d"), "");
    EXPECT_EQ(Text("other", "e"), "A");
}

TEST_F(InterfaceGameScriptTest, UpdateInterfaceLeavesTheLightOutAtThirty)
{
    CPPtr<CPRender> render(new CPRender);
    ASSERT_TRUE(hud->IsLightOn());
    D3DLIGHT9 light = {};
    // With 29 lights already in the renderer, UpdateInterface adds the screen's light as the
    // thirtieth; further calls, and a call with a null screen, leave the count at 30.
    for (int i = 0; i < 29; ++i)
        render->AddLight(light);
    ASSERT_TRUE(Run("UpdateInterface(hud)"));
    EXPECT_EQ(render->GetLightCount(), 30);
    ASSERT_TRUE(Run("UpdateInterface(hud) UpdateInterface(StringToPointer('0'))"));
    EXPECT_EQ(render->GetLightCount(), 30);
}

TEST_F(InterfaceGameScriptTest, AnUnknownCursorHidesTheOldOneAndShowsNone)
{
    ASSERT_TRUE(Run("SetCursor(hud, 'bullet') a = GetCursor(hud)"));
    EXPECT_EQ(Text("other", "a"), "bullet");
    EXPECT_TRUE((*hud->GetCursorItems().Find("bullet"))->IsVisible());
    // An unknown cursor name is recorded and returned by GetCursor, yet every cursor item is
    // hidden and no cursor object is left. A null screen gives an empty name, and a nil name is an
    // error raised in the script.
    ASSERT_TRUE(Run("SetCursor(hud, 'lost') b = GetCursor(hud) c = GetCursor(StringToPointer('0'))"));
    EXPECT_EQ(Text("other", "b"), "lost");
    EXPECT_EQ(Text("other", "c"), "");
    EXPECT_FALSE((*hud->GetCursorItems().Find("bullet"))->IsVisible());
    EXPECT_FALSE((*hud->GetCursorItems().Find("arrow"))->IsVisible());
    EXPECT_FALSE(hud->GetCursorObject());
    EXPECT_FALSE(Run("SetCursor(hud, nil)"));
}

TEST_F(InterfaceGameScriptTest, EngineStateShowsOnlyTheFittedEngine)
{
    data->GetRealCarSettings().engine = "engine2";
    // EngineState with false hides the window named after the fitted engine and shows the others,
    // and true shows it as well. With no engine fitted, nothing is hidden.
    ASSERT_TRUE(Run("EngineState(hud, false)"));
    EXPECT_FALSE(hud->FindWindow("engine2")->IsVisible());
    EXPECT_TRUE(hud->FindWindow("engine1")->IsVisible());
    ASSERT_TRUE(Run("EngineState(hud, true)"));
    EXPECT_TRUE(hud->FindWindow("engine2")->IsVisible());
    data->GetRealCarSettings().engine.clear();
    ASSERT_TRUE(Run("EngineState(hud, false)"));
    EXPECT_TRUE(hud->FindWindow("engine2")->IsVisible());
}

TEST_F(InterfaceGameScriptTest, ScoreAndTimeTexts)
{
    ASSERT_TRUE(Run("UpdateScore(hud, 42)"));
    // The score fills five characters with leading zeros; a negative score keeps its sign in the
    // first place.
    EXPECT_EQ(Glyphs("score"), 5u);                              // 00042
    ASSERT_TRUE(Run("UpdateScore(hud, -42)"));
    EXPECT_EQ(Glyphs("score"), 5u);                              // -0042
    ASSERT_TRUE(Run("UpdateTime(hud)"));
    EXPECT_EQ(Glyphs("time"), 0u) << "no level: nothing";
    // Constructing a CPLevel is what gives UpdateTime a level to read; before it the time text is
    // empty, and after it the time shows as five characters.
    CPLevel level;
    level.SetTimeLeft(125.5f);
    ASSERT_TRUE(Run("UpdateTime(hud)"));
    EXPECT_EQ(Glyphs("time"), 5u);
    level.SetTimeLeft(-3.0f);
    ASSERT_TRUE(Run("UpdateTime(hud)"));
    EXPECT_EQ(Glyphs("time"), 5u) << "00:00, never 00:-3";
}

TEST_F(InterfaceGameScriptTest, ExecuteOpensThroughThePlatformAndWantsThreeStrings)
{
    CPFakePlatform platform;
    // Execute passes its three strings to the platform's open call joined by "|", but only for a
    // document the game offers. A refused one is logged and never reaches the platform, and a nil
    // argument raises a Lua argument error before any call.
    ASSERT_TRUE(Run("Execute('Docs', 'readme.txt', '')"));   // not a document the game offers
    EXPECT_TRUE(log.Contains("OpenDocument: [Docs\\readme.txt] is not a document the game offers, refused"));
    ASSERT_TRUE(Run("Execute('./fscommand', 'kelmo.exe', '')"));
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0], "open ./fscommand|kelmo.exe|");
    EXPECT_FALSE(Run("Execute('Docs', nil, '')"));
    EXPECT_NE(last.find("bad argument #2"), std::string::npos) << last;
    EXPECT_EQ(platform.calls.size(), 1u);
}

TEST_F(InterfaceGameScriptTest, SaveLogWritesTheTextNeverAsFormat)
{
    // The script's text is logged verbatim, so its % sequences are never read as format
    // directives.
    ASSERT_TRUE(Run("SaveLog('100%s done %d')"));
    EXPECT_TRUE(log.Contains("100%s done %d"));
}

TEST_F(InterfaceGameScriptTest, StopScriptStopsTheGivenScriptOnly)
{
    // Given a screen instead of a script, StopScript only logs; given script "menu", it sets that
    // script's stop request alone.
    ASSERT_TRUE(Run("StopScript(hud)"));                         // not a script: logged, ignored
    EXPECT_FALSE(Script("menu")->IsStopRequested());
    SetObject("other", "victim", Script("menu").Get());
    ASSERT_TRUE(Run("StopScript(victim)"));
    EXPECT_TRUE(Script("menu")->IsStopRequested());
}

} // namespace
