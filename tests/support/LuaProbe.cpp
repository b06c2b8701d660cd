/*
 * Owns a fresh Lua state with the standard libraries and every function of the given tables
 * registered as a global. Run executes code and returns its error message. Each getter reads one
 * global through Global, which pushes the global, applies a reader and pops it, so the stack is
 * the same afterwards.
 */
#include "support/LuaProbe.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

CPLuaProbe::CPLuaProbe(std::initializer_list<const SPLuaFunction*> tables) : m_state(luaL_newstate())
{
    luaL_openlibs(m_state);
    for (const SPLuaFunction* table : tables)
        for (const SPLuaFunction* f = table; f->name; ++f)
            lua_register(m_state, f->name, f->function);
}

CPLuaProbe::~CPLuaProbe() { lua_close(m_state); }

std::string CPLuaProbe::Run(const std::string& code)
{
    // luaL_dostring loads and runs the code; on failure the message is left on the stack, so it is
    // copied and then popped.
    if (luaL_dostring(m_state, code.c_str()) == 0)
        return std::string();
    std::string error = lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "error";
    lua_pop(m_state, 1);
    return error;
}

// Reads the global with read while it sits on the stack.
template <class F> auto CPLuaProbe::Global(const char* global, F read)
{
    lua_getglobal(m_state, global);
    auto value = read(m_state);
    lua_pop(m_state, 1);
    return value;
}

double CPLuaProbe::Number(const char* global)
{
    return Global(global, [](lua_State* L) { return double(lua_tonumber(L, -1)); });
}

std::string CPLuaProbe::Text(const char* global)
{
    return Global(global, [](lua_State* L) {
        size_t length = 0;
        // Only real strings are read: lua_tolstring would convert a number on the stack in place,
        // so numbers also give "<nil>".
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        return text ? std::string(text, length) : std::string("<nil>");
    });
}

bool CPLuaProbe::Flag(const char* global)
{
    return Global(global, [](lua_State* L) { return lua_toboolean(L, -1) != 0; });
}

std::string CPLuaProbe::Type(const char* global)
{
    return Global(global, [](lua_State* L) { return std::string(lua_typename(L, lua_type(L, -1))); });
}
