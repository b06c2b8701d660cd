// The options screen's functions from a Lua state: brightness, mouse and resolution settings,
// the key bindings shown, changed, enabled and saved.
#include "Input/NInput.h"
#include "Input/PInputScriptFunctions.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderScriptFunctions.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "game/PGameInterfaceScriptFunctions.h"
#include "gamedata/PGameData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

const char kActions[] = "fire;Fire;Space\r\njump;Jump;Enter\r\nmap;Map;undefined\r\nlook;Look;M\r\n";

class OptionsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = std::make_unique<CPConfig>();
        data = std::make_unique<CPGameData>();
        input = std::make_unique<CNInput>();
        input->GetBindings().Parse(kActions, int(sizeof(kActions) - 1), "test");
        L = luaL_newstate();
        luaL_openlibs(L);
        for (const SPLuaFunction* table : {g_inputGameFunctions, g_renderGameFunctions, g_gameInterfaceScriptFunctions})
            for (const SPLuaFunction* f = table; f->name; ++f)
                lua_register(L, f->name, f->function);
    }
    void TearDown() override { lua_close(L); }
    void Run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    double Number(const char* global)
    {
        lua_getglobal(L, global);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    std::string Text(const std::string& expression)
    {
        Run("result = " + expression);
        lua_getglobal(L, "result");
        const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return text;
    }
    static std::string FileBytes(const char* name)
    {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    CPTempDir                    game;
    CPLogCapture                 log;
    std::unique_ptr<CPConfig>    config;
    std::unique_ptr<CPGameData>  data;
    std::unique_ptr<CNInput>     input;
    lua_State*                   L = nullptr;
};

TEST_F(OptionsScriptTest, BrightnessIsHeldAtLeastAtFiveHundredths)
{
    const struct { const char* set; float stored; } cases[] = {
        {"0", 0.05f}, {"0.3", 0.3f}, {"-1", 0.05f}, {"0/0", 0.05f}, {"2", 2.0f}};
    for (const auto& c : cases) {
        Run(std::string("SetBrightness(") + c.set + ") b = GetBrightness()");
        EXPECT_EQ(g_brightness, c.stored) << c.set;
        EXPECT_FLOAT_EQ(float(Number("b")), c.stored) << c.set;
    }
}

TEST_F(OptionsScriptTest, TheDefaultCameraLooksDownAtTheMenusFromLayerNineteen)
{
    CPPtr<CPRender> render(new CPRender);
    Run("SetDefaultCamera()");
    const CPLayerNode* layer = render->GetQueue().FindLayer(19);
    ASSERT_NE(layer, nullptr);
    const auto* camera = dynamic_cast<const CPPerspectiveCamera*>(layer->GetCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetEye(), D3DXVECTOR3(0.0f, 0.0f, 120.5f));
    EXPECT_EQ(camera->GetUp(), D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(camera->GetFieldOfView(), 0.17453292f);
    EXPECT_EQ(camera->GetNear(), 10.0f);
    EXPECT_EQ(camera->GetFar(), 500.0f);
    Run("SetDefaultCamera()");                                  // each call a new camera
    EXPECT_NE(render->GetQueue().FindLayer(19)->GetCamera(), camera);
}

TEST_F(OptionsScriptTest, MouseAndResolutionAreTheSettings)
{
    g_screenWidth = 1024;
    Run("SetMouse(1.5) m = GetMouse() w = GetCurrentResolution()");
    EXPECT_EQ(g_mouse, 1.5f);
    EXPECT_EQ(Number("m"), 1.5);
    EXPECT_EQ(Number("w"), 1024.0);
    g_screenWidth = 640;
}

TEST_F(OptionsScriptTest, ActionNamesShowTheirDisplayForms)
{
    data->GetStrings()["space"] = "SPACE BAR";
    data->GetStrings()["enter"] = "RETURN";
    data->GetStrings()["undefined"] = "---";
    Run("count, keys, labels = GetActionNames()");
    EXPECT_EQ(Number("count"), 4.0);
    EXPECT_EQ(Text("keys[1]"), "SPACE BAR");
    EXPECT_EQ(Text("keys[2]"), "RETURN");
    EXPECT_EQ(Text("keys[3]"), "---");
    EXPECT_EQ(Text("keys[4]"), "M");
    EXPECT_EQ(Text("labels[1]"), "Fire");
    EXPECT_EQ(Text("#keys .. ',' .. #labels"), "4,4");
}

TEST_F(OptionsScriptTest, SaveActionsWritesTheFileAndReadsItBack)
{
    Run("SetAction('Map', 'Space') SaveActions()");
    EXPECT_EQ(FileBytes("Actions.cfg"), "fire;Fire;undefined\r\njump;Jump;Enter\r\nmap;Map;Space\r\nlook;Look;M\r\n");
    EXPECT_EQ(input->GetBindings().GetSlot(input->GetBindings().FindAction("map")->code).text, "map")
        << "the slots follow the reload";
}

TEST_F(OptionsScriptTest, ABindingThatWouldBreakTheFileIsRefused)
{
    Run("SetAction('Look', 'Space\\r\\nhack;Hack;X') SetAction('Look\\0', 'Space') SaveActions()");
    EXPECT_EQ(FileBytes("Actions.cfg"), kActions);
    EXPECT_TRUE(log.Contains("SetAction refused"));
}

TEST_F(OptionsScriptTest, SetActionsSwitchesTheBoundKeysAndClearsTheFrameDelta)
{
    g_frameDelta = 0.5f;
    Run("SetActions(false)");
    EXPECT_FALSE(input->AreActionsEnabled());
    EXPECT_EQ(g_frameDelta, 0.0f);
    Run("SetActions(true) SetAssignKey()");
    EXPECT_TRUE(input->AreActionsEnabled());
    EXPECT_TRUE(input->IsAssignMode());
}

} // namespace
