/*
 * Lua bindings that let scripts create interfaces and drive their windows, text and cursor items.
 * Each function takes the interface as argument 1 through ToObject, passing its own name for that
 * check, and does nothing when there is none. A name argument that LooseText cannot read skips the
 * call. Two tables register the functions, and CreateInterface is marked EPCallTime::Loading.
 */
#include "interface/PInterfaceScriptFunctions.h"
#include "core/PFrameOrder.h"

#include "interface/PInterface.h"
#include "script/PLuaArgs.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"

#include <string>

namespace {

// Interfaces activate at the frame order's interface priority.
constexpr int kInterfacePriority = frame_order::kInterfaces;

CPInterface* Interface(lua_State* L, const char* function)
{
    return ToObject<CPInterface>(L, 1, function);
}

int LockButton(lua_State* L)
{
    std::string name;
    CPInterface* menu = Interface(L, "LockButton");
    if (menu && LooseText(L, 2, name))
        menu->LockButton(name);
    return 0;
}

int UnlockButton(lua_State* L)
{
    std::string name;
    CPInterface* menu = Interface(L, "UnlockButton");
    if (menu && LooseText(L, 2, name))
        menu->UnlockButton(name);
    return 0;
}

int CreateInterface(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    CPLuaScript* script = CPLuaScript::FromState(L);
    // A script past its allowance gets a null object pushed, and nothing is built.
    if (script && !script->MayMakeInterface()) {   // each is kept for good: a script makes a few
        PushObject(L, nullptr);
        return 1;
    }
    // Argument 2 is the layer. A null result from running out of memory is pushed as is, neither
    // kept nor counted.
    CPPtr<CPInterface> menu = CPInterface::Create(name, IntegerArg(L, 2));
    if (menu) {
        // Keeping the interface lets it outlive the script's reference. Only interfaces that were
        // actually made count against the script.
        CPInterface::KeepForScripts(menu.Get());
        if (script)
            script->CountInterface();
    }
    PushObject(L, menu.Get());
    return 1;
}

int ActivateInterface(lua_State* L)
{
    if (CPInterface* menu = Interface(L, "ActivateInterface"))
        menu->Activate(kInterfacePriority);
    return 0;
}

int UpdateInterface(lua_State* L)
{
    if (CPInterface* menu = Interface(L, "UpdateInterface"))
        menu->QueueForDrawing();
    return 0;
}

int SetWindowVisible(lua_State* L)
{
    std::string name;
    CPInterface* menu = Interface(L, "SetWindowVisible");
    if (menu && LooseText(L, 2, name))
        menu->SetWindowVisible(name, lua_toboolean(L, 3) != 0);
    return 0;
}

int SetWindowPosition(lua_State* L)
{
    std::string name;
    CPInterface* menu = Interface(L, "SetWindowPosition");
    if (menu && LooseText(L, 2, name))
        menu->SetWindowPosition(name, FloatArg(L, 3), FloatArg(L, 4));
    return 0;
}

int UpdateInterfaceBuffers(lua_State* L)
{
    if (CPInterface* menu = Interface(L, "UpdateInterfaceBuffers"))
        menu->UpdateBuffers();
    return 0;
}

int SetWindowPositionShop(lua_State* L)
{
    std::string name;
    CPInterface* menu = Interface(L, "SetWindowPositionShop");
    if (menu && LooseText(L, 2, name))
        menu->SetWindowPosition(name, FloatArg(L, 3) - 0.5f, FloatArg(L, 4) - 0.5f);
    return 0;
}

int SetText(lua_State* L)
{
    std::string item, text;
    CPInterface* menu = Interface(L, "SetText");
    if (menu && LooseText(L, 2, item) && LooseText(L, 3, text))
        menu->SetItemText(item, text);
    return 0;
}

int GetWindowPosition(lua_State* L)
{
    float x = 0.0f, y = 0.0f;
    std::string name;
    CPInterface* menu = Interface(L, "GetWindowPosition");
    if (menu && LooseText(L, 2, name))
        menu->GetWindowPosition(name, x, y);
    // A missing interface or an unknown window returns 0, 0.
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

int InitGameInterface(lua_State* L)
{
    // The call's only effect is ToObject's check of argument 1.
    Interface(L, "InitGameInterface");
    return 0;
}

int SetCursor(lua_State* L)
{
    // The name is read before the interface is looked up.
    const std::string name = CheckedText(L, 2);
    if (CPInterface* menu = Interface(L, "SetCursor"))
        menu->SetCursorItem(name);
    return 0;
}

int GetCursor(lua_State* L)
{
    CPInterface* menu = Interface(L, "GetCursor");
    // With no interface, the result is an empty string.
    const std::string name = menu ? menu->GetCursorItemName() : std::string();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

} // namespace

const SPLuaFunction g_interfaceScriptFunctions[] = {
    {"LockButton", LockButton},
    {"UnlockButton", UnlockButton},
    {nullptr, nullptr},
};

const SPLuaFunction g_interfaceGameFunctions[] = {
    {"UpdateInterface", UpdateInterface},
    {"CreateInterface", CreateInterface, EPCallTime::Loading},
    {"ActivateInterface", ActivateInterface},
    {"SetWindowVisible", SetWindowVisible},
    {"SetWindowPosition", SetWindowPosition},
    {"SetText", SetText},
    {"UpdateInterfaceBuffers", UpdateInterfaceBuffers},
    {"SetWindowPositionShop", SetWindowPositionShop},
    {"SetCursor", SetCursor},
    {"GetCursor", GetCursor},
    {"GetWindowPosition", GetWindowPosition},
    {"InitGameInterface", InitGameInterface},
    {nullptr, nullptr},
};
