// The renderer's script functions called from a script running in the kernel.
#include "FrameTestSupport.h"
#include "ModelTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Render/PRenderScriptFunctions.h"
#include "app/PScriptTables.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"

extern "C" {
#include <lua.h>
}

#include <memory>

namespace {

// Adds, over a started renderer, a render object loader for the whole test and a saved "crate"
// model, so a script's LoadRenderObject("crate.rdf") can find it.
class RenderScriptTest : public CPStartedRenderTest {
protected:
    void SetUp() override
    {
        CPStartedRenderTest::SetUp();
        loader.reset(new CPRenderObjectLoader);
        SaveModel(DemoModel("crate"));
    }
    void TearDown() override
    {
        // Deleting a null manager does nothing, so a test that never called Run tears down too;
        // the current camera is cleared and released objects are swept before the loader and the
        // renderer go.
        delete manager;
        SetCurrentCamera(nullptr);
        IPMMObject::DeleteReleasedObjects();
        loader.reset();
        CPStartedRenderTest::TearDown();
    }
    // Loads the script "probe" with the game's functions and runs it up to its first Update.
    void Run(const std::string& body)
    {
        // The appended endless Update loop keeps the script a live task after its body has run
        // once, so RunPass stops it at the first Update and its globals can still be read.
        game.Write("Data/Scripts/list.dat", "probe t_level\n");
        game.Write("Data/Scripts/probe.lua", body + "\nwhile true do Update() end\n");
        // The function tables are installed before the manager loads the scripts so the script's
        // calls resolve.
        SetScriptFunctionTables(BuildScriptFunctionTables());
        manager = new CPScriptManager;
        ASSERT_TRUE(manager->LoadAll());
        script = manager->GetScript("probe");
        ASSERT_TRUE(script);
        ASSERT_TRUE(kernel->AddTask(script));
        kernel->RunPass();
    }
    // Booleans come back as "true" or "false", values lua_tostring can convert (strings and
    // numbers) as their text, and anything else as "<nil>"; the pop leaves the stack as it was.
    std::string Global(const char* name) const
    {
        lua_State* L = script->GetState();
        lua_getglobal(L, name);
        const std::string text = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                 : lua_tostring(L, -1)  ? lua_tostring(L, -1)
                                                        : "<nil>";
        lua_pop(L, 1);
        return text;
    }

    std::unique_ptr<CPRenderObjectLoader> loader;
    CPScriptManager*                      manager = nullptr;
    CPPtr<CPLuaScript>                    script;
};

TEST_F(RenderScriptTest, AScriptLoadsDrawsAndReleasesAModel)
{
    Run(R"LUA(
        crate = LoadRenderObject("crate.rdf", 21.9)
        crateText = PointerToString(crate)
        none = LoadRenderObject("nothing.rdf", 20)     -- no wrong.rdf in this folder either
        noneType = type(none)
        noneText = PointerToString(none)
        DrawDynamicObject(crate)
        DrawDynamicObject(none)
        SetFade(0)
        SetViewCamera(20, 0, -10, 5, 0, 0, 0)
        DumpObjects()
    )LUA");
    // A failed load hands the script a null light userdata, which PointerToString writes as "0".
    EXPECT_EQ(Global("noneType"), "userdata") << "a null light userdata, not nil";
    EXPECT_EQ(Global("noneText"), "0");
    // The text from PointerToString is turned back into a handle and looked up, which proves the
    // script got a live game object.
    const uint64_t handle = TextToHandle(Global("crateText").c_str());
    auto* crate = dynamic_cast<CPGameObject*>(IPMMObject::FromHandle(handle));
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->GetName(), "crate");
    // The layer 21.9 passed by the script reaches the material as 21.
    EXPECT_EQ(GetRenderObject(*crate)->GetMaterial()->GetLayer(), 21) << "the layer truncated";
    EXPECT_TRUE(block->FindBlock(GetRenderObject(*crate)->GetMaterial().Get())) << "filed for this frame";
    EXPECT_EQ(render->GetFadeLevel(), 0.0f);
    EXPECT_TRUE(render->GetQueue().FindLayer(20) && render->GetQueue().FindLayer(20)->GetCamera());
    EXPECT_TRUE(GetCurrentCamera());
    EXPECT_TRUE(log.Contains("Render nodes - "));
    EXPECT_TRUE(log.Contains("Deleted layer nodes - "));

    // The sweep leaves the crate while the script owns one reference; after that reference is
    // given back and a frame has dropped its drawables, the next sweep deletes it.
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(IPMMObject::FromHandle(handle), crate) << "the script's reference keeps it";
    EXPECT_EQ(script->CountOwnedReferences(crate), 1);
    EXPECT_TRUE(script->GiveBackReference(crate));
    render->Execute();                            // the frame lets go of its drawables
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(IPMMObject::FromHandle(handle), nullptr);
}

TEST_F(RenderScriptTest, CheckedArgumentsStopTheScript)
{
    // A table where a file name is expected stops the script at that call, so "before" is set and
    // "after" never is.
    Run("before = true\nLoadRenderObject({}, 20)\nafter = true\n");
    EXPECT_EQ(Global("before"), "true");
    EXPECT_EQ(Global("after"), "<nil>");
}

} // namespace
