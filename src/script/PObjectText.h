// PObjectText.h - engine objects in texts and in Lua.
//
// Objects travel in command parameters as their address printed as a signed 64-bit decimal
// (a Lua number holds every user-space address exactly) and in Lua as light userdata. What
// comes back from a script is checked against the registry of existing memory-managed objects
// and their class before it is used; anything else is logged and read as null.
#pragma once
#include "core/IPMMObject.h"

#include <string>

struct lua_State;

std::string ObjectToText(const void* object);   // "0" for null
void* TextToObject(const char* text);           // leading blanks, sign, digits; garbage ends it

// Pushes the object as light userdata (nil for null).
void PushObject(lua_State* L, IPMMObject* object);

// The memory-managed object at the stack index, or null; a value that is not an existing
// object is logged with the function's name.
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
