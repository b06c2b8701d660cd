// PScriptBudget.h - what one script state may spend: memory, through an allocator with a cap
// of its own and one over all scripts together, and instructions in one step, through a count
// hook. Past either the script fails with a Lua error ("not enough memory", "instruction budget
// spent ..."): the engine goes on. The limits also cap what scripts can hold of the engine:
// object references, interfaces and enemies (the functions that make them refuse more, with a
// log line).
//
// Work that engine functions do for a script outside the interpreter (pattern matching, the
// bytes of a command) is charged to the step as instructions; memory they hold for it (a
// command waiting in a queue) is charged to its memory (CPScriptCharge). A step that runs
// longer than a frame kSlowStreak times in a row is logged once, with the script's name.
//
// Once the instructions are spent the hook fires at every instruction of the running threads,
// so a pcall, an error handler or a coroutine that catches the error still cannot go on: the
// step ends in an error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
struct lua_Debug;

// The caps of every script state. The environment may change the defaults:
// KORSAVIA_SCRIPT_MEMORY_MB, KORSAVIA_SCRIPTS_MEMORY_MB and KORSAVIA_SCRIPT_INSTRUCTIONS, whole
// numbers from 1 up (megabytes that a byte count holds); any other value is logged and the
// default stands.
struct SPScriptLimits {
    size_t  memoryBytes = size_t(128) << 20;        // one state's allocations
    int64_t instructions = 100'000'000;             // one step (resume) of a script
    size_t  references = 4096;                      // object references one script holds
    size_t  interfaces = 64;                        // interfaces one script makes (kept for good)
    size_t  enemies = 256;                          // live enemies (the AI's entity list)
    size_t  allScriptsMemoryBytes = size_t(512) << 20;   // every budget's memory together
};

// The defaults as the environment changes them, read now.
SPScriptLimits ScriptLimitsFromEnvironment();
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

    // The budget L (a state or one of its coroutines) allocates from; null for a state made
    // without one.
    static CPScriptBudget* FromState(lua_State* L);

    // Starts a step of thread: the instruction count starts from 0 and the hook watches thread
    // and every coroutine it makes. The step's time runs from here.
    void BeginStep(lua_State* thread);
    // Ends the step: a step longer than kSlowStepSeconds, kSlowStreak times in a row, is logged
    // once with the script's name (the streak ends with a quicker step).
    void EndStep(const char* scriptName);

    // Counts cost instructions of work done for the step outside the interpreter (L: the thread
    // that asked); past the budget raises its error in L.
    void Charge(lua_State* L, int64_t cost);
    // Counts cost without raising; the next instruction or Charge raises.
    void AddWork(int64_t cost) { m_counted += cost; }

    // Takes bytes of memory held outside the state on its behalf; false (nothing taken) when
    // they pass this budget's cap or the one of all scripts. Release gives them back.
    bool Reserve(size_t bytes);
    void Release(size_t bytes);

    const SPScriptLimits& GetLimits() const { return m_limits; }
    size_t GetMemoryUsed() const { return m_used; }
    bool   IsSpent() const { return m_spent; }   // the step ran out of instructions
    // Whether a cap refused memory since the step began (or since the state was made).
    bool   RanOutOfMemory() const { return m_refused; }
    // The memory held and the caps, for a log line: "16.0 of its 16 MB, all scripts 20.1 of 512 MB".
    std::string DescribeMemory() const;
    // Bytes every budget holds together now.
    static size_t GetAllScriptsMemoryUsed() { return s_allUsed; }

    static constexpr double kSlowStepSeconds = 1.0 / 60.0;   // a frame at 60 frames a second
    static constexpr int    kSlowStreak = 4;

private:
    static void CountHook(lua_State* L, lua_Debug* record);
    bool Fits(size_t growth);                  // notes a refusal
    void Grow(size_t oldSize, size_t newSize);
    void Exhausted(lua_State* L);               // raises the budget's error in L

    static size_t  s_allUsed;                    // every budget's m_used together

    SPScriptLimits m_limits;
    size_t         m_used = 0;                   // bytes allocated now (state and charges)
    int64_t        m_counted = 0;                // instructions of this step
    bool           m_spent = false;
    bool           m_refused = false;            // a cap refused memory in this step
    lua_State*     m_stepThread = nullptr;       // the thread the step resumes
    double         m_stepStart = 0.0;            // the platform clock, seconds
    int            m_slowSteps = 0;              // slow steps in a row
};
