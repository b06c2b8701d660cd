#include "script/PScriptBudget.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

constexpr int kHookPeriod = 1000;                // instructions between two counts

// A positive whole number from the environment, or fallback.
int64_t FromEnvironment(const char* name, int64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value > 0 ? value : fallback;
}

SPScriptLimits EnvironmentLimits()
{
    SPScriptLimits limits;
    const int64_t megabytes = FromEnvironment("KORSAVIA_SCRIPT_MEMORY_MB", int64_t(limits.memoryBytes >> 20));
    limits.memoryBytes = size_t(megabytes) << 20;
    limits.instructions = FromEnvironment("KORSAVIA_SCRIPT_INSTRUCTIONS", limits.instructions);
    return limits;
}

SPScriptLimits& Limits()
{
    static SPScriptLimits limits = EnvironmentLimits();
    return limits;
}

} // namespace

const SPScriptLimits& GetScriptLimits()
{
    return Limits();
}

SPScriptLimits SetScriptLimits(const SPScriptLimits& limits)
{
    const SPScriptLimits previous = Limits();
    Limits() = limits;
    return previous;
}

void* CPScriptBudget::Allocate(void* budget, void* block, size_t oldSize, size_t newSize)
{
    auto* self = static_cast<CPScriptBudget*>(budget);
    if (newSize == 0) {
        self->m_used -= oldSize;
        std::free(block);
        return nullptr;
    }
    if (newSize > oldSize && self->m_used - oldSize + newSize > self->m_limits.memoryBytes)
        return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved)
        self->m_used = self->m_used - oldSize + newSize;
    return moved;
}

void CPScriptBudget::BeginStep(lua_State* thread)
{
    m_counted = 0;
    m_spent = false;
    m_stepThread = thread;
    lua_sethook(thread, CountHook, LUA_MASKCOUNT, kHookPeriod);
}

void CPScriptBudget::CountHook(lua_State* L, lua_Debug*)
{
    void* user = nullptr;
    lua_getallocf(L, &user);
    auto* self = static_cast<CPScriptBudget*>(user);
    if (!self->m_spent) {
        self->m_counted += kHookPeriod;
        if (self->m_counted <= self->m_limits.instructions)
            return;
        self->m_spent = true;
        if (self->m_stepThread && self->m_stepThread != L)
            lua_sethook(self->m_stepThread, CountHook, LUA_MASKCOUNT, 1);
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    }
    char count[24];
    std::snprintf(count, sizeof(count), "%lld", static_cast<long long>(self->m_limits.instructions));
    luaL_where(L, 0);                            // the running function's place (level 1 is its caller)
    lua_pushfstring(L, "instruction budget spent (more than %s instructions in one step)", count);
    lua_concat(L, 2);
    lua_error(L);
}
