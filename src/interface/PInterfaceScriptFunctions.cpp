#include "interface/PInterfaceScriptFunctions.h"

#include "interface/PInterface.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"

#include <string>

namespace {

constexpr int kInterfacePriority = 450;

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
    CPInterface* menu = new CPInterface;
    CPInterface::KeepForScripts(menu);
    menu->Load(name, IntegerArg(L, 2));
    PushObject(L, menu);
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

} // namespace

const SPLuaFunction g_interfaceScriptFunctions[] = {
    {"LockButton", LockButton},
    {"UnlockButton", UnlockButton},
    {nullptr, nullptr},
};

const SPLuaFunction g_interfaceGameFunctions[] = {
    {"UpdateInterface", UpdateInterface},
    {"CreateInterface", CreateInterface},
    {"ActivateInterface", ActivateInterface},
    {"SetWindowVisible", SetWindowVisible},
    {"SetWindowPosition", SetWindowPosition},
    {nullptr, nullptr},
};
