// LuaTableState.h - a bare Lua state with the base libraries and some exported script-function
// tables registered as globals, for tests that call those functions from real Lua code.
#pragma once
#include "core/IPMMObject.h"
#include "script/PScriptFunctions.h"

#include <initializer_list>
#include <string>

extern "C" {
#include <lua.h>
}

class CPLuaTableState {
public:
    explicit CPLuaTableState(std::initializer_list<const SPLuaFunction*> tables);
    ~CPLuaTableState();
    CPLuaTableState(const CPLuaTableState&) = delete;
    CPLuaTableState& operator=(const CPLuaTableState&) = delete;

    // Runs the chunk; "" when it ran, else the error message.
    std::string Run(const std::string& code);
    double      Number(const char* global);
    bool        Flag(const char* global);
    std::string Text(const char* global);       // "<nil>" when the global is no text
    bool        IsNil(const char* global);
    // The global as a light userdata handle (0 for anything else).
    uint64_t    Handle(const char* global);
    void SetObject(const char* global, IPMMObject* object);   // its handle, null for null

    lua_State* Get() const { return m_state; }

private:
    lua_State* m_state;
};
