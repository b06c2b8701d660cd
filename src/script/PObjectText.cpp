#include "script/PObjectText.h"

#include "base/PLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lua.h>
}

std::string ObjectToText(const void* object)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(reinterpret_cast<intptr_t>(object)));
    return text;
}

void* TextToObject(const char* text)
{
    if (!text)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<intptr_t>(std::strtoll(text, nullptr, 10)));
}

void PushObject(lua_State* L, IPMMObject* object)
{
    if (object)
        lua_pushlightuserdata(L, object);
    else
        lua_pushnil(L);
}

IPMMObject* ToMMObject(lua_State* L, int index, const char* function)
{
    void* pointer = lua_touserdata(L, index);
    if (!pointer)
        return nullptr;
    if (!IPMMObject::Exists(pointer)) {
        GetLog().Printf(0, "%s: %s is not a live object, ignored", function, ObjectToText(pointer).c_str());
        return nullptr;
    }
    return static_cast<IPMMObject*>(pointer);
}

void ReportWrongClass(IPMMObject* object, const char* function)
{
    GetLog().Printf(0, "%s: %s is a %s, ignored", function, ObjectToText(object).c_str(),
                    object->GetClassName().c_str());
}
