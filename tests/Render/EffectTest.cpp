// Effects and the effect manager: the cache by exact name, the fall-backs "_default.fx" and
// "error.fx", texture handles and binding, lifetime through the sweep, and device resets.
#include "RenderTestSupport.h"

#include "Render/materials/PEffectManager.h"
#include "Render/textures/PTextureManager.h"
#include "platform/d3d/PTexture9.h"

#include <cstdio>

namespace {

// An effect whose pass binds tex0 and tex1 to stages 0 and 1; extra declarations from `more`.
std::string TwoStageEffect(const std::string& more = "")
{
    // The declarations in more go between the two texture declarations and the technique.
    return "texture tex0;\ntexture tex1;\n" + more +
           "technique t { pass p { Texture[0] = <tex0>; Texture[1] = <tex1>; } }\n";
}

const char* const kDefaultEffect = "texture tex0;\ntechnique d { pass p { Lighting = true; Texture[0] = <tex0>; } }\n";
const char* const kErrorEffect = "technique e { pass p { Lighting = false; } }\n";
// Uses an unknown state name so the effect compiles with an error.
const char* const kBrokenEffect = "technique b { pass p { Lightning = sometimes; } }\n";

class EffectTest : public CPRenderTest {
protected:
    // Both fall-back effects are written before the renderer starts, so every lookup in these
    // tests can fall back to them.
    void SetUp() override
    {
        CPRenderTest::SetUp();
        game.Write("Data/Effects/_default.fx", kDefaultEffect);
        game.Write("Data/Effects/error.fx", kErrorEffect);
        ASSERT_TRUE(StartRender());
    }
    CPPtr<CPEffect> Get(const std::string& name) { return CPEffectManager::GetInstance()->GetEffect(name); }
};

TEST_F(EffectTest, OneEffectPerExactName)
{
    game.Write("Data/Effects/water.fx", TwoStageEffect());
    CPPtr<CPEffect> water = Get("water.fx");
    EXPECT_EQ(Get("water.fx"), water);
    // The cache is keyed by the exact requested string, so a different case creates a second
    // object even if the file system finds the same file.
    CPPtr<CPEffect> upper = Get("Water.fx");     // another name: another object, the same file
    EXPECT_NE(upper, water);
    EXPECT_EQ(water->GetClassName(), "CPEffect - water.fx");
    EXPECT_EQ(upper->GetClassName(), "CPEffect - Water.fx");
    EXPECT_NE(water->GetEffect(), nullptr);
}

TEST_F(EffectTest, FallBacksStandUnderTheRequestedName)
{
    game.Write("Data/Effects/broken.fx", kBrokenEffect);
    // name is requested. className is the class name of the object returned. handles is the
    // texture handle count of the effect that actually draws. logged lists texts the log must
    // hold.
    const struct {
        const char* name;
        const char* className;
        int         handles;                     // texture handles of the effect that draws
        std::vector<std::string> logged;         // texts the log must hold
    } cases[] = {
        {"glass.fx", "CPEffect - glass.fx", 1, {}},                          // missing: _default.fx
        {"broken.fx", "CPEffect - error.fx", 0,                              // with the compiler's text
         {"DXError if Render\\PEffect on line 53", "Effect: [data\\effects\\broken.fx] does not compile",
          "unknown state 'Lightning'"}},
        {"..\\..\\etc\\passwd", "CPEffect - ..\\..\\etc\\passwd", 1, {}},  // refused path: missing
    };
    for (const auto& c : cases) {
        log.Clear();
        CPPtr<CPEffect> effect = Get(c.name);
        EXPECT_EQ(effect->GetClassName(), c.className) << c.name;
        ASSERT_NE(effect->GetEffect(), nullptr) << c.name;
        EXPECT_EQ(int(effect->GetTextureHandleCount()), c.handles) << c.name;
        for (const std::string& text : c.logged)
            EXPECT_TRUE(log.Contains(text)) << c.name << ": " << text;
    }
}

TEST_F(EffectTest, ABrokenDefaultIsReportedAndErrorFxTakesOver)
{
    game.Write("Data/Effects/_default.fx", kBrokenEffect);
    // The missing file falls back to _default.fx. Since that fails to compile, error.fx is used
    // instead.
    CPPtr<CPEffect> effect = Get("missing.fx");
    EXPECT_EQ(effect->GetName(), "error.fx");
    EXPECT_NE(effect->GetEffect(), nullptr);
    EXPECT_TRUE(log.Contains("DXError if Render\\PEffect on line 73"));
}

TEST_F(EffectTest, WithoutAnyEffectFileTheEffectIsEmptyButUsable)
{
    // Removes both fall-backs, so a lookup finds no file at all.
    std::remove("Data/Effects/_default.fx");
    std::remove("Data/Effects/error.fx");
    CPPtr<CPEffect> effect = Get("nothing.fx");
    EXPECT_EQ(effect->GetEffect(), nullptr);
    EXPECT_EQ(effect->GetTextureHandleCount(), 0u);
    CPPtr<CPTextureBlock> block = CPTextureManager::GetInstance()->CreateTextureBlock({"a.tga"});
    // With no compiled effect and no handles, the lost and reset notifications must also do
    // nothing harmful.
    effect->SetTextures(block.Get());            // binds nothing, does not crash
    effect->OnLostDevice();
    effect->OnResetDevice();
}

TEST_F(EffectTest, AFallBackOutlivesTheFailedObjectItReplaced)
{
    game.Write("Data/Effects/broken.fx", kBrokenEffect);
    CPPtr<CPEffect> first = Get("broken.fx");
    // The sweep destroys the failed object. The fall-back stays cached under the name broken.fx.
    IPMMObject::DeleteReleasedObjects();         // the failed first attempt is destroyed now
    game.Write("Data/Effects/broken.fx", TwoStageEffect());   // a reload would now succeed

    CPPtr<CPEffect> second = Get("broken.fx");
    // The fixed file is not read, because the cache entry is still held.
    EXPECT_EQ(second, first);                    // the cache still holds the fall-back
    EXPECT_EQ(second->GetName(), "error.fx");
}

TEST_F(EffectTest, TheLastReleaseLetsTheNextRequestReadTheFileAgain)
{
    game.Write("Data/Effects/water.fx", TwoStageEffect());
    game.Write("Data/Effects/broken.fx", kBrokenEffect);
    CPPtr<CPEffect> water = Get("water.fx");
    CPPtr<CPEffect> broken = Get("broken.fx");
    const size_t cached = CPEffectManager::GetInstance()->GetCachedCount();
    // Dropping the last reference removes each entry from the cache, whether it holds a compiled
    // effect or a fall-back.
    Drop(water);
    Drop(broken);
    EXPECT_EQ(CPEffectManager::GetInstance()->GetCachedCount(), cached - 2);

    game.Write("Data/Effects/water.fx", TwoStageEffect("texture tex2;\n"));
    game.Write("Data/Effects/broken.fx", TwoStageEffect());
    // The rewritten file is read again: tex0, tex1 and tex2 give three handles, and the former
    // broken file now compiles under its own name.
    EXPECT_EQ(Get("water.fx")->GetTextureHandleCount(), 3u);
    EXPECT_EQ(Get("broken.fx")->GetName(), "broken.fx");
}

TEST_F(EffectTest, ReleasedButNotYetSweptEffectsAreHandedOutAgain)
{
    game.Write("Data/Effects/water.fx", TwoStageEffect());
    // The temporary smart pointer is destroyed at the end of this statement, which releases the
    // effect. The effect is not yet swept, so raw stays valid.
    CPEffect* raw = Get("water.fx").Get();       // the temporary pointer released it
    EXPECT_TRUE(raw->IsReleased());
    CPPtr<CPEffect> again = Get("water.fx");
    // A released but unswept effect is handed out again, and the sweep then leaves it alive.
    EXPECT_EQ(again.Get(), raw);
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(IPMMObject::FromHandle(raw->GetHandle()), raw);
}

TEST_F(EffectTest, TextureHandlesStopAtTheFirstGap)
{
    // Handles are looked up as tex0, tex1 and so on, stopping at the first missing name. So tex0,
    // tex1, tex3 gives 2, and tex1 alone gives 0. A float named tex1 still counts, because only
    // the name is checked.
    const struct { const char* declarations; size_t handles; } cases[] = {
        {"", 0}, {"texture tex0;", 1}, {"texture tex0; texture tex1; texture tex3;", 2},
        {"texture tex1;", 0}, {"texture tex0; float tex1 = 1;", 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "handles" + std::to_string(n++) + ".fx";
        game.Write("Data/Effects/" + name, std::string(c.declarations) + "\ntechnique t { pass p { } }\n");
        EXPECT_EQ(Get(name)->GetTextureHandleCount(), c.handles) << c.declarations;
    }
}

TEST_F(EffectTest, SetTexturesBindsAsManyTexturesAsBothHave)
{
    game.Write("Data/Textures/a.tga", ReadGameFile("Data/Textures/error.tga"));
    game.Write("Data/Effects/two.fx", TwoStageEffect());
    // The number of stages bound is the smaller of the texture count and the handle count. For
    // example, one texture with two handles binds stage 0 only.
    const struct { std::vector<std::string> textures; bool stage0; bool stage1; } cases[] = {
        {{"a.tga", "a.tga", "a.tga"}, true, true},   // three textures, two handles
        {{"a.tga"}, true, false},                    // one texture, two handles
        {{}, false, false},
    };
    CPPtr<CPEffect> effect = Get("two.fx");
    ID3DXEffect* fx = effect->GetEffect();
    for (const auto& c : cases) {
        CPPtr<CPTextureBlock> block = CPTextureManager::GetInstance()->CreateTextureBlock(c.textures);
        // Both parameters are cleared first, so no binding carries over from the previous case.
        fx->SetTexture(fx->GetParameterByName(nullptr, "tex0"), nullptr);
        fx->SetTexture(fx->GetParameterByName(nullptr, "tex1"), nullptr);
        effect->SetTextures(block.Get());
        UINT passes = 0;
        // Begin and BeginPass apply the pass's Texture states, which puts the effect's textures
        // onto the recording device where they can be checked.
        ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
        fx->BeginPass(0);
        EXPECT_EQ(Recorder()->GetBoundTexture(0) != nullptr, c.stage0) << c.textures.size();
        EXPECT_EQ(Recorder()->GetBoundTexture(1) != nullptr, c.stage1) << c.textures.size();
        fx->EndPass();
        fx->End();
    }
}

TEST_F(EffectTest, ADeviceResetKeepsEveryEffectAndItsHandles)
{
    game.Write("Data/Effects/water.fx", TwoStageEffect());
    CPPtr<CPEffect> water = Get("water.fx");
    ID3DXEffect* fx = water->GetEffect();
    render->ResetDevice();
    // The same effect object and its handles survive the reset; nothing is compiled again or
    // replaced in the cache.
    EXPECT_EQ(water->GetEffect(), fx);
    EXPECT_EQ(water->GetTextureHandleCount(), 2u);
    EXPECT_EQ(Get("water.fx"), water);
}

TEST_F(EffectTest, TheDemoEffectsCompile)
{
    for (const char* name : {"_default.fx", "error.fx", "shad.fx"}) {
        const std::string text = ReadGameFile(std::string("Data/Effects/") + name);
        ASSERT_FALSE(text.empty()) << name;
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        // The shipped files are compiled directly with D3DX on the renderer's device, bypassing
        // the fall-backs. On failure the compiler's error text is added to the message.
        EXPECT_EQ(D3DXCreateEffect(render->GetDevice(), text.data(), UINT(text.size()), nullptr, nullptr, 0, nullptr,
                                   &effect, &errors),
                  D3D_OK)
            << name << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (effect)
            effect->Release();
        if (errors)
            errors->Release();
    }
}

} // namespace
