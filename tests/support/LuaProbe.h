// LuaProbe.h - a bare Lua state with some exported function tables registered as globals, for
// calling script functions directly from a test.
#pragma once
#include "script/PScriptFunctions.h"

#include <initializer_list>
#include <string>

struct lua_State;

class CPLuaProbe {
public:
    explicit CPLuaProbe(std::initializer_list<const SPLuaFunction*> tables);
    ~CPLuaProbe();
    CPLuaProbe(const CPLuaProbe&) = delete;
    CPLuaProbe& operator=(const CPLuaProbe&) = delete;

    // Runs the code; "" when it ran, else the Lua error message.
    std::string Run(const std::string& code);
    double      Number(const char* global);
    std::string Text(const char* global);        // "<nil>" when the global is no text
    bool        Flag(const char* global);        // Lua truth
    std::string Type(const char* global);        // lua_typename

    lua_State* GetState() const { return m_state; }

private:
    template <class F> auto Global(const char* global, F read);

    lua_State* m_state;
};
