/*
 * Turns engine objects into handles and back, for command text and for Lua. In text a handle is
 * its decimal digits; in Lua it is a light userdata whose pointer value is the handle. Reading
 * back goes through ToHandle and then IPMMObject::FromHandle, so a value that is not light
 * userdata reads as null, and so does a handle of no existing object, which is also logged.
 * PushOwnedObject adds one reference that the calling script adopts, but only while the script's
 * reference allowance permits it.
 */
#include "script/PObjectText.h"

#include "base/PLog.h"
#include "script/PLuaScript.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lua.h>
}

std::string HandleToText(uint64_t handle)
{
    char text[32];
    // PRIu64 matches uint64_t on every platform; the 20 digits of the largest value and the
    // terminator fit in 32 bytes.
    std::snprintf(text, sizeof(text), "%" PRIu64, handle);
    return text;
}

std::string ObjectToText(const IPMMObject* object)
{
    return HandleToText(object ? object->GetHandle() : 0);
}

uint64_t TextToHandle(const char* text)
{
    return text ? static_cast<uint64_t>(std::strtoll(text, nullptr, 10)) : 0;
}

void PushHandle(lua_State* L, uint64_t handle)
{
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
}

void PushObject(lua_State* L, IPMMObject* object)
{
    PushHandle(L, object ? object->GetHandle() : 0);
}

uint64_t ToHandle(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA)
        return 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
}

void PushOwnedObject(lua_State* L, IPMMObject* object)
{
    CPLuaScript* script = CPLuaScript::FromState(L);
    // A script that may take no more references gets null pushed, and no reference is added.
    if (object && script && !script->MayTakeReference("PushObject"))
        object = nullptr;
    if (object && script) {
        object->AddRef();
        script->AdoptReference(object);
    }
    // With no script behind the state nothing is adopted, so null is pushed rather than an object
    // that has no owner.
    PushObject(L, script ? object : nullptr);
}

IPMMObject* ToMMObject(lua_State* L, int index, const char* function)
{
    const uint64_t handle = ToHandle(L, index);
    if (handle == 0)
        return nullptr;
    IPMMObject* object = IPMMObject::FromHandle(handle);
    if (!object)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "%s: %s names no existing object, ignored", function, HandleToText(handle).c_str());
    return object;
}

void ReportWrongClass(IPMMObject* object, const char* function)
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "%s: %s is a %s, ignored", function, ObjectToText(object).c_str(),
                    object->GetClassName().c_str());
}
