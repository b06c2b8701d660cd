/*
 * Owns a Lua state with the standard libraries and the functions of the given tables registered as
 * globals. Run loads the code as a chunk and calls it protected. Each getter pushes one global,
 * reads it and pops it, so the stack is unchanged. Handle and SetObject pass objects through
 * ToHandle and PushObject.
 */
#include "support/LuaTableState.h"

#include "script/PObjectText.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

CPLuaTableState::CPLuaTableState(std::initializer_list<const SPLuaFunction*> tables) : m_state(luaL_newstate())
{
    luaL_openlibs(m_state);
    for (const SPLuaFunction* table : tables)
        for (const SPLuaFunction* entry = table; entry->name; ++entry)
            lua_register(m_state, entry->name, entry->function);
}

CPLuaTableState::~CPLuaTableState() { lua_close(m_state); }

std::string CPLuaTableState::Run(const std::string& code)
{
    // Loading and running are separate steps; a failure at either leaves one message on the stack.
    // The name test labels the chunk in error messages.
    if (luaL_loadbuffer(m_state, code.data(), code.size(), "test") == 0 && lua_pcall(m_state, 0, 0, 0) == 0)
        return "";
    // lua_isstring is also true for numbers, which lua_tostring turns into text.
    std::string message = lua_isstring(m_state, -1) ? lua_tostring(m_state, -1) : "error";
    lua_pop(m_state, 1);
    return message;
}

double CPLuaTableState::Number(const char* global)
{
    lua_getglobal(m_state, global);
    const double value = lua_tonumber(m_state, -1);
    lua_pop(m_state, 1);
    return value;
}

bool CPLuaTableState::Flag(const char* global)
{
    lua_getglobal(m_state, global);
    const bool value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return value;
}

std::string CPLuaTableState::Text(const char* global)
{
    lua_getglobal(m_state, global);
    // Numbers give "<nil>" here, since only the string type is read.
    const std::string value = lua_type(m_state, -1) == LUA_TSTRING ? lua_tostring(m_state, -1) : "<nil>";
    lua_pop(m_state, 1);
    return value;
}

bool CPLuaTableState::IsNil(const char* global)
{
    lua_getglobal(m_state, global);
    const bool nil = lua_isnil(m_state, -1);
    lua_pop(m_state, 1);
    return nil;
}

uint64_t CPLuaTableState::Handle(const char* global)
{
    lua_getglobal(m_state, global);
    const uint64_t handle = ToHandle(m_state, -1);
    lua_pop(m_state, 1);
    return handle;
}

void CPLuaTableState::SetObject(const char* global, IPMMObject* object)
{
    // PushObject leaves the value on the stack, and lua_setglobal pops it into the global.
    PushObject(m_state, object);
    lua_setglobal(m_state, global);
}
