// PScriptBudget.h - what one script state may spend: memory, through an allocator with a cap,
// and instructions in one step, through a count hook. Past either the script fails with a Lua
// error ("not enough memory", "instruction budget spent ..."): the engine goes on. The limits
// also cap what scripts can hold of the engine: object references, interfaces and enemies
// (the functions that make them refuse more, with a log line).
//
// Once the instructions are spent the hook fires at every instruction of the running threads,
// so a pcall, an error handler or a coroutine that catches the error still cannot go on: the
// step ends in an error.
#pragma once
#include <cstddef>
#include <cstdint>

struct lua_State;
struct lua_Debug;

// The caps of every script state. The environment may change the defaults:
// KORSAVIA_SCRIPT_MEMORY_MB and KORSAVIA_SCRIPT_INSTRUCTIONS (positive whole numbers).
struct SPScriptLimits {
    size_t  memoryBytes = size_t(128) << 20;        // one state's allocations
    int64_t instructions = 100'000'000;             // one step (resume) of a script
    size_t  references = 4096;                      // object references one script holds
    size_t  interfaces = 64;                        // interfaces one script makes (kept for good)
    size_t  enemies = 256;                          // live enemies (the AI's entity list)
};

// The limits states are made with: the defaults, or what the environment or a test set.
const SPScriptLimits& GetScriptLimits();
// Replaces them for states made afterwards (tests); answers the previous ones.
SPScriptLimits SetScriptLimits(const SPScriptLimits& limits);

class CPScriptBudget {
public:
    explicit CPScriptBudget(const SPScriptLimits& limits) : m_limits(limits) {}
    CPScriptBudget(const CPScriptBudget&) = delete;
    CPScriptBudget& operator=(const CPScriptBudget&) = delete;

    // The lua_Alloc of a state that spends from the budget (user data: the budget, which must
    // outlive the state). Refuses growth past the memory cap.
    static void* Allocate(void* budget, void* block, size_t oldSize, size_t newSize);

    // Starts a step of thread: the instruction count starts from 0 and the hook watches thread
    // and every coroutine it makes.
    void BeginStep(lua_State* thread);

    const SPScriptLimits& GetLimits() const { return m_limits; }
    size_t GetMemoryUsed() const { return m_used; }
    bool   IsSpent() const { return m_spent; }   // the step ran out of instructions

private:
    static void CountHook(lua_State* L, lua_Debug* record);

    SPScriptLimits m_limits;
    size_t         m_used = 0;                   // bytes allocated now
    int64_t        m_counted = 0;                // instructions of this step
    bool           m_spent = false;
    lua_State*     m_stepThread = nullptr;       // the thread the step resumes
};
