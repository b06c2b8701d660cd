/*
 * Binds renderer actions to Lua: each function reads its arguments from the Lua stack, acts on the
 * renderer, camera, object loader or settings when they exist, and returns how many values it
 * pushed. A missing singleton makes a call do nothing, except LoadRenderObject, which then still
 * pushes a null object. The functions are gathered into two name/function tables, each ending with
 * a null entry.
 */
#include "Render/PRenderScriptFunctions.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderNode.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "core/PConfig.h"
#include "platform/math/PD3DXMath.h"
#include "script/PLuaArgs.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Sixty degrees in radians: the field of view SetViewCamera uses when argument 8 is absent or out
// of range.
constexpr float kDefaultFieldOfView = 60.0f * radians::kDegree;
constexpr float kNear = 1.0f;
constexpr float kFar = 500.0f;

int DumpObjects(lua_State* L)
{
    // The object census comes first, then one block of three lines for each node kind listed
    // below.
    IPMMObject::DumpObjects();
    static const struct {
        EPRenderNodeKind kind;
        const char*      lines[3];
    } kCounters[] = {
        {EPRenderNodeKind::Render, {"Render nodes - %d\n", "Added render nodes - %d\n", "Deleted render nodes - %d\n\n\n"}},
        {EPRenderNodeKind::Texture, {"texture nodes - %d\n", "Added texture nodes - %d\n", "Deleted texture nodes - %d\n\n\n"}},
        {EPRenderNodeKind::Effect, {"effect nodes - %d\n", "Added effect nodes - %d\n", "Deleted effect nodes - %d\n\n\n"}},
        {EPRenderNodeKind::Layer, {"layer nodes - %d\n", "Added layer nodes - %d\n", "Deleted layer nodes - %d\n\n\n"}},
    };
    CPLog& log = GetLog();
    // Each kind's counter gives its live, added and deleted totals; the last line of a block adds
    // blank lines to separate it from the next kind.
    for (const auto& counter : kCounters) {
        const SPRenderNodeCounter& c = CPRenderNode::GetCounter(counter.kind);
        log.Printf(EPLogLevel::Report, EPLogTag::Render, counter.lines[0], c.live);
        log.Printf(EPLogLevel::Report, EPLogTag::Render, counter.lines[1], c.added);
        log.Printf(EPLogLevel::Report, EPLogTag::Render, counter.lines[2], c.deleted);
    }
    // Pushes no values; the whole report goes to the log.
    return 0;
}

int LoadRenderObject(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    // Raises a Lua error unless argument 2 is a number; only then is it read as the integer layer.
    luaL_checknumber(L, 2);
    const int32_t layer = IntegerArg(L, 2);
    CPPtr<CPGameObject> object;
    CPLuaScript* script = CPLuaScript::FromState(L);
    CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance();
    // Without a script object the load is allowed; without a loader nothing is built and object
    // stays null.
    if (loader && (!script || script->MayTakeReference("LoadRenderObject")))   // nothing made past it
        loader->Load(object, name, layer);
    // Pushes exactly one value whether or not the load succeeded, so the script can always test
    // the result.
    PushOwnedObject(L, object.Get());            // the script's reference; nothing found: null
    return 1;
}

int DrawDynamicObject(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "DrawDynamicObject");
    CPRender* render = CPRender::GetInstance();
    // A wrong argument or a missing renderer is silently ignored and nothing is returned.
    if (!object || !render)
        return 0;
    // The object tree is added only when the renderer has a render block at this moment.
    if (CPPtr<CPRenderBlock> block = render->GetRenderBlock())
        block->AddObjectTree(object);
    return 0;
}

int SetFade(lua_State* L)
{
    // lua_tonumber reads a missing or non-numeric argument as 0, which blacks the screen out.
    if (CPRender* render = CPRender::GetInstance())
        render->SetFade(float(lua_tonumber(L, 1)));
    return 0;
}

int SetViewCamera(lua_State* L)
{
    // Arguments 1 to 7 are all required numbers; any other type raises a Lua error before a camera
    // is built.
    luaL_checknumber(L, 1);
    const int32_t layer = IntegerArg(L, 1);
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = float(luaL_checknumber(L, 2 + i));
    const float fov = float(luaL_optnumber(L, 8, kDefaultFieldOfView));
    CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
    camera->SetEye(D3DXVECTOR3(v[0], v[1], v[2]));
    camera->SetTarget(D3DXVECTOR3(v[3], v[4], v[5]));
    camera->SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // Only a field of view strictly between 0.01 and 3.1 radians is kept. For example 0 or 3.2
    // falls back to the sixty-degree default.
    camera->SetFieldOfView(fov > 0.01f && fov < 3.1f ? fov : kDefaultFieldOfView);
    camera->SetNear(kNear);
    camera->SetFar(kFar);
    camera->Update();
    if (CPRender* render = CPRender::GetInstance())
        render->SetLayerCamera(layer, camera);
    // The camera becomes the current one even when there is no renderer to give it to a layer.
    SetCurrentCamera(camera);
    return 0;
}

// The menus' fixed camera.
constexpr int32_t kDefaultCameraLayer = 19;
constexpr float   kDefaultCameraFieldOfView = 0.17453292f;   // pi / 18
constexpr float   kDefaultCameraNear = 10.0f;
constexpr float   kDefaultCameraFar = 500.0f;
constexpr float   kMinBrightness = 0.05f;

int SetDefaultCamera(lua_State*)
{
    // Unlike SetViewCamera, this camera is given only to its layer and does not become the current
    // camera.
    CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
    camera->SetEye(D3DXVECTOR3(0.0f, 0.0f, 120.5f));
    camera->SetTarget(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    camera->SetUp(D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    camera->SetFieldOfView(kDefaultCameraFieldOfView);
    camera->SetNear(kDefaultCameraNear);
    camera->SetFar(kDefaultCameraFar);
    camera->Update();
    if (CPRender* render = CPRender::GetInstance())
        render->SetLayerCamera(kDefaultCameraLayer, camera);
    return 0;
}

int GetBrightness(lua_State* L)
{
    lua_pushnumber(L, g_brightness);
    return 1;
}

int SetBrightness(lua_State* L)
{
    const float value = FloatArg(L, 1);
    // The stored value is never below kMinBrightness: 0.01 stores 0.05, and 0.5 stays 0.5.
    g_brightness = value >= kMinBrightness ? value : kMinBrightness;   // NaN too
    return 0;
}

int GetCurrentResolution(lua_State* L)
{
    // Pushes the configured width only, not the height.
    lua_pushinteger(L, g_screenWidth);
    return 1;
}

} // namespace

// Game-side functions; the null pair ends the table.
const SPLuaFunction g_renderGameFunctions[] = {
    {"SetDefaultCamera", SetDefaultCamera},
    {"GetBrightness", GetBrightness},
    {"SetBrightness", SetBrightness},
    {"GetCurrentResolution", GetCurrentResolution},
    {nullptr, nullptr},
};

// General render functions; the null pair ends the table.
const SPLuaFunction g_renderScriptFunctions[] = {
    {"DumpObjects", DumpObjects},
    {"LoadRenderObject", LoadRenderObject},
    {"DrawDynamicObject", DrawDynamicObject},
    {"SetFade", SetFade},
    {"SetViewCamera", SetViewCamera},
    {nullptr, nullptr},
};
