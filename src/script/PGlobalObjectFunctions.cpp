// The global-object table: the script host's own functions (frame time, object references,
// commands, texts) and the scene's. Objects come and go as light userdata and are checked
// before use; a null or unknown object makes a function do nothing (functions with a result
// still push one).
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGameObject.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"
#include "script/PScriptFunctions.h"
#include "script/PScriptManager.h"

#include <array>
#include <climits>
#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The checked texts at indices first .. first + N - 1. Every check runs before any string is
// built: a failed check leaves through a Lua error, which would skip C++ destructors.
template <size_t N>
std::array<std::string, N> CheckedTexts(lua_State* L, int first)
{
    const char* texts[N];
    size_t lengths[N];
    for (size_t i = 0; i < N; ++i)
        texts[i] = luaL_checklstring(L, first + static_cast<int>(i), &lengths[i]);
    std::array<std::string, N> result;
    for (size_t i = 0; i < N; ++i)
        result[i].assign(texts[i], lengths[i]);
    return result;
}

std::string CheckedText(lua_State* L, int index)
{
    return CheckedTexts<1>(L, index)[0];
}

// A number argument truncated toward zero and held to the int range; absent, non-numeric and
// NaN read as 0.
int IntegerArg(lua_State* L, int index)
{
    const double value = std::trunc(lua_tonumber(L, index));
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::fmax(INT_MIN, std::fmin(INT_MAX, value)));
}

float FloatArg(lua_State* L, int index)
{
    return static_cast<float>(lua_tonumber(L, index));
}

// Pushes every text as a separate result; answers how many.
int PushTexts(lua_State* L, const std::vector<std::string>& texts)
{
    luaL_checkstack(L, static_cast<int>(texts.size()), "too many results");
    for (const std::string& text : texts)
        lua_pushlstring(L, text.data(), text.size());
    return static_cast<int>(texts.size());
}

int GetDeltaTime(lua_State* L)
{
    lua_pushnumber(L, g_frameDelta);
    return 1;
}

int AddRef(lua_State* L)
{
    if (IPMMObject* object = ToMMObject(L, 1, "AddRef"))
        object->AddRef();
    return 0;
}

int Release(lua_State* L)
{
    if (IPMMObject* object = ToMMObject(L, 1, "Release"))
        object->Release();
    return 0;
}

// (script name, command, parameters), all checked texts.
int SendCommandByName(lua_State* L)
{
    const auto args = CheckedTexts<3>(L, 1);
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommand(args[0], args[1], args[2]);
    return 0;
}

// The texts are checked only for a live game object; the command goes to its receiver.
int SendCommandByObject(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SendCommandByObject");
    if (!object)
        return 0;
    const auto args = CheckedTexts<2>(L, 2);
    CPPtr<CPLuaScript> receiver = object->GetOwner();
    CPScriptManager* scripts = GetScriptManager();
    if (receiver && scripts)
        scripts->SendCommandToScript(receiver, args[0], args[1]);
    return 0;
}

// (category, command, parameters), all checked texts.
int SendCommandByCategory(lua_State* L)
{
    const auto args = CheckedTexts<3>(L, 1);
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory(args[0], args[1], args[2]);
    return 0;
}

int SetNextCommand(lua_State* L)
{
    CPLuaScript* script = ToObject<CPLuaScript>(L, 1, "SetNextCommand");
    lua_pushboolean(L, script && script->SetNextCommand());
    return 1;
}

int GetCurrentCommand(lua_State* L)
{
    CPLuaScript* script = ToObject<CPLuaScript>(L, 1, "GetCurrentCommand");
    const CPScriptCommand* current = script ? script->GetCurrentCommand() : nullptr;
    if (!current)
        return 0;
    lua_pushlstring(L, current->command.data(), current->command.size());
    return 1;
}

int GetCurrentParams(lua_State* L)
{
    CPLuaScript* script = ToObject<CPLuaScript>(L, 1, "GetCurrentParams");
    const CPScriptCommand* current = script ? script->GetCurrentCommand() : nullptr;
    return current ? PushTexts(L, current->params) : 0;
}

int PointerToString(lua_State* L)
{
    lua_pushstring(L, ObjectToText(lua_touserdata(L, 1)).c_str());
    return 1;
}

int StringToPointer(lua_State* L)
{
    const std::string text = CheckedText(L, 1);
    lua_pushlightuserdata(L, TextToObject(text.c_str()));
    return 1;
}

// (object, x, y, z, yaw, pitch, roll): base matrix = yaw-pitch-roll rotation, then the
// translation; the subtree's matrices follow at once. Angles in radians.
int SetPTransformation(lua_State* L)
{
    const float x = FloatArg(L, 2), y = FloatArg(L, 3), z = FloatArg(L, 4);
    const float yaw = FloatArg(L, 5), pitch = FloatArg(L, 6), roll = FloatArg(L, 7);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetPTransformation");
    if (!object)
        return 0;
    D3DXMATRIX rotation, translation, base;
    D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll);
    D3DXMatrixTranslation(&translation, x, y, z);
    object->SetBaseMatrix(*D3DXMatrixMultiply(&base, &rotation, &translation));
    object->UpdateMatrices();
    return 0;
}

int CheckString(lua_State* L)
{
    luaL_checklstring(L, 1, nullptr);            // a number becomes its text in place
    return 1;                                    // the topmost value: the last argument
}

int SplitString(lua_State* L)
{
    const auto args = CheckedTexts<2>(L, 1);     // the text, the delimiter
    CPTokenizer tokens(args[0], args[1], true);
    std::vector<std::string> parts;
    std::string token;
    while (tokens.NextToken(token))
        parts.push_back(token);
    return PushTexts(L, parts);
}

// (object, name): the first node of the object's tree, in CollectObjects order (the object
// first), named exactly so; nil when none. The name is checked even without an object.
int GetChildObject(lua_State* L)
{
    const std::string name = CheckedText(L, 2);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "GetChildObject");
    CPGameObject* found = nullptr;
    if (object) {
        std::vector<CPPtr<CPGameObject>> tree;
        object->CollectObjects(tree);
        for (const CPPtr<CPGameObject>& node : tree) {
            if (node->GetName() == name) {
                found = node.Get();
                break;
            }
        }
    }
    PushObject(L, found);
    return 1;
}

int SetVisible(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetVisible"))
        object->SetVisible(lua_toboolean(L, 2));
    return 0;
}

int SetCollision(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetCollision"))
        object->SetCollision(lua_toboolean(L, 2));
    return 0;
}

// (object, name, speed, cycle limit, report frame, receiver script): starts the animation on
// the object's animated drawables unless it already plays. A name that is no text is ignored.
int SetAnimation(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetAnimation");
    if (!object)
        return 0;
    const char* name = lua_tostring(L, 2);
    if (!name) {
        GetLog().Printf(0, "SetAnimation: the animation name is no text, ignored");
        return 0;
    }
    SPAnimationRequest request;
    request.name = name;
    request.speed = FloatArg(L, 3);
    request.cycleLimit = IntegerArg(L, 4);
    request.reportFrame1 = IntegerArg(L, 5);
    request.reportFrame2 = -1;
    request.receiver = ToObject<CPLuaScript>(L, 6, "SetAnimation");
    request.startOffset = 0.0f;
    object->SetAnimation(request, false);
    return 0;
}

int GetParentObject(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "GetParentObject");
    PushObject(L, object ? object->GetParent().Get() : nullptr);
    return 1;
}

int ActivateObject(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "ActivateObject"))
        object->Activate(IntegerArg(L, 2));
    return 0;
}

int DeactivateObject(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "DeactivateObject"))
        object->Deactivate();
    return 0;
}

int KillAllTasks(lua_State* L)
{
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->KillAll();
    return 0;
}

int ToInt(lua_State* L)
{
    lua_pushnumber(L, std::trunc(lua_tonumber(L, 1)));
    return 1;
}

} // namespace

const SPLuaFunction g_globalObjectFunctions[] = {
    {"GetDeltaTime", GetDeltaTime},
    {"AddRef", AddRef},
    {"Release", Release},
    {"SendCommandByName", SendCommandByName},
    {"SendCommandByObject", SendCommandByObject},
    {"SendCommandByCategory", SendCommandByCategory},
    {"SetNextCommand", SetNextCommand},
    {"GetCurrentCommand", GetCurrentCommand},
    {"GetCurrentParams", GetCurrentParams},
    {"PointerToString", PointerToString},
    {"StringToPointer", StringToPointer},
    {"SetPTransformation", SetPTransformation},
    {"CheckString", CheckString},
    {"GetChildObject", GetChildObject},
    {"SetVisible", SetVisible},
    {"SetCollision", SetCollision},
    {"SplitString", SplitString},
    {"SetAnimation", SetAnimation},
    {"GetParentObject", GetParentObject},
    {"ActivateObject", ActivateObject},
    {"DeactivateObject", DeactivateObject},
    {"KillAllTasks", KillAllTasks},
    {"ToInt", ToInt},
    {nullptr, nullptr},
};
