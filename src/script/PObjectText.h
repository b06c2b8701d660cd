// PObjectText.h - engine objects in texts and in Lua.
//
// Scripts never see addresses: an object travels as its handle (IPMMObject::GetHandle), in
// command parameters as the handle's decimal digits and in Lua as light userdata holding the
// handle. What comes back from a script is resolved through the registry of existing objects
// and checked for its class before it is used; a stale, unknown or wrong one is logged and read
// as null. Nothing found is a null light userdata, never nil.
#pragma once
#include "core/IPMMObject.h"

#include <cstdint>
#include <string>

struct lua_State;

std::string ObjectToText(const IPMMObject* object);   // the handle's digits; "0" for null
std::string HandleToText(uint64_t handle);
uint64_t TextToHandle(const char* text);   // leading blanks, sign, digits; garbage ends it

// Pushes the object's handle as light userdata; a null light userdata for null.
void PushObject(lua_State* L, IPMMObject* object);
void PushHandle(lua_State* L, uint64_t handle);
// The handle a light userdata at the index holds; 0 for anything else.
uint64_t ToHandle(lua_State* L, int index);

// Pushes the object with one new reference that belongs to the calling script, which gives it
// back with Release (or when it ends). Null pushes a null light userdata and takes nothing, and
// so does a script that holds as many references as it may (logged).
void PushOwnedObject(lua_State* L, IPMMObject* object);

// The memory-managed object at the stack index, or null; a handle that names no existing object
// is logged with the function's name.
IPMMObject* ToMMObject(lua_State* L, int index, const char* function);
void ReportWrongClass(IPMMObject* object, const char* function);

// The object at the index when it exists and is a T; otherwise null (logged when it was not).
template <class T>
T* ToObject(lua_State* L, int index, const char* function)
{
    IPMMObject* object = ToMMObject(L, index, function);
    if (!object)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        ReportWrongClass(object, function);
    return typed;
}
