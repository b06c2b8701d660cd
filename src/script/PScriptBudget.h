// PScriptBudget.h - what one script state may spend: memory, through an allocator with a cap
// of its own and one over all scripts together, and instructions, loading calls and time in one
// step, through a count hook. Past any of them the script fails with a Lua error ("not enough
// memory", "instruction budget spent ...", "loading budget spent ...", "time budget spent ..."):
// the engine goes on. The limits also cap what scripts can hold of the engine: object
// references, interfaces and enemies (the functions that make them refuse more, with a log line).
//
// Work that library calls do outside the interpreter is charged to the step as instructions:
// pattern matching and plain searches by the bytes they examine, a replacement's bytes, every
// block the state allocates by its size (one instruction for kBytesPerInstruction bytes), the
// bytes of a command. Memory the engine holds for a script (a command waiting in a queue) is
// charged to its memory (CPMemoryCharge), and so is what a step builds: the step names its
// budget the builder (CPMemoryBuilder), so every file a loading call of the step reads and every
// texture, buffer, sound and scene node it makes counts in the script's memory until it is
// freed, and past the caps the load ends through its out-of-memory path. Likewise the step names
// its budget the payer of the log (CPLogPayer): every line the log writes during the step, the
// script's own and the engine's alike, counts in the script's allowance of log lines.
//
// The time limit bounds what the counts do not see (a library call that goes through a long
// table, a string comparison, the game's own functions). A step's time is the processor time of
// the thread that runs it, the game's functions it calls included: no wall clock, so a stopped
// process, a busy core or a call that waits (the disk, a video, the music) costs a script
// nothing, and a slow machine only makes the same work take longer. The calls that load a level,
// a screen or a save or write a file are no step's time at all: they are bounded by their number
// (loadingCalls a step), which no machine's speed moves. The time is checked after every call of
// the game's (one that raises an error too), at every count of the hook (every kHookPeriod
// instructions), at every charge and with every kBytesPerInstruction * kHookPeriod bytes
// allocated; and, since one instruction or one library call can take long, when the step's time
// may have run out the step watch (CPStepWatch) makes the running thread's next instruction check
// it. A step that runs longer than a frame (real time) kSlowStreak times in a row is logged once,
// with the script's name.
//
// Once the instructions or the time are spent the hook fires at every instruction of the
// running threads, so a pcall, an error handler or a coroutine that catches the error still
// cannot go on: the step ends in an error. Large blocks (kLargeBlock) are refused from then
// on, so a coroutine that copies long strings fails at its next copy. InterruptStep (a close of
// the game) ends the running step the same way at its next instruction, and no loading call of
// the step runs after it.
//
// A step holds the pass of the main loop, which looks at no window message until the step ends.
// So the step looks at the window's events itself (IPAppWindow::LookForClose, on the kernel's
// window): before each of its loading calls, at its time readings at most every
// kWindowLookSeconds of real time, outside the game's calls, and as often while it waits for the
// console to take a print or a write (WaitEndsForClose). A close of the window seen there
// counts as a close signal: the step ends as for one (InterruptStep) and the close's watchdog
// starts (platform/PCloseSignals.h), so the close box ends the game within its seconds whatever
// the step does.
#pragma once
#include "base/PLog.h"
#include "base/PMemoryCharge.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CPStepWatch;
struct lua_State;
struct lua_Debug;

// The caps of every script state. The environment may change the defaults:
// KORSAVIA_SCRIPT_MEMORY_MB, KORSAVIA_SCRIPTS_MEMORY_MB, KORSAVIA_SCRIPT_FILES_MB,
// KORSAVIA_SCRIPTS_FILES_MB, KORSAVIA_SCRIPT_INSTRUCTIONS and KORSAVIA_SCRIPT_STEP_MS, whole
// numbers from 1 up (megabytes
// that a byte count holds, at most an hour); any other value is logged and the default stands.
struct SPScriptLimits {
    size_t  memoryBytes = size_t(128) << 20;        // one state's allocations
    int64_t instructions = 100'000'000;             // one step (resume) of a script
    size_t  references = 4096;                      // object references one script holds
    size_t  interfaces = 64;                        // interfaces one script makes (kept for good)
    size_t  enemies = 256;                          // live enemies (the AI's entity list)
    size_t  allScriptsMemoryBytes = size_t(512) << 20;   // every budget's memory together
    double  stepSeconds = 1.0;                      // a step's own time (processor time)
    int     loadingCalls = 32;                      // calls of a step that load or write a file
    size_t  fileBytes = size_t(512) << 20;          // disk room one script is charged for in a run
    size_t  allScriptsFileBytes = size_t(1024) << 20;   // and all scripts together, shared evenly
                                                    // once they are many (PScriptDiskRoom.h)
    // What the scripts' files leave free on a disk (PScriptDiskRoom.h), fixed: the game's own
    // files at their largest (13 saves, the scores, settings and key bindings take under a
    // megabyte) and two screenshots of a 3840 x 2160 window, 25 MB each as PNG at worst.
    size_t  diskReserveBytes = size_t(64) << 20;
    size_t  openFiles = 64;                         // files one script holds open (PScriptOpenFiles.h)
    size_t  allScriptsOpenFiles = 1024;             // files all scripts hold open together (the
                                                    // shell fits it to the process: PScriptOpenFiles.h)
};

// The defaults as the environment changes them, read now.
SPScriptLimits ScriptLimitsFromEnvironment();
// The limits states are made with: the defaults, or what the environment or a test set.
const SPScriptLimits& GetScriptLimits();
// Replaces them for states made afterwards (tests); answers the previous ones.
SPScriptLimits SetScriptLimits(const SPScriptLimits& limits);

class CPScriptBudget final : public IPMemoryPayer, public IPLogPayer {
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
    // The limits L's budget was made with; the current limits for a state without a budget.
    static const SPScriptLimits& LimitsOf(lua_State* L);

    // Starts a step of thread for the script so named: the instruction count, the step's time
    // and the loading calls' allowance start afresh and the hook watches thread and every
    // coroutine it makes.
    void BeginStep(lua_State* thread, const std::string& scriptName);
    // Ends the step: a step longer than kSlowStepSeconds, kSlowStreak times in a row, is logged
    // once with the script's name (the streak ends with a quicker step).
    void EndStep();

    // Closes a state that spends from its budget (or none). Closing one while its budget's step
    // runs is a caller's mistake (the watch would touch freed memory): logged, and the process
    // stops.
    static void CloseState(lua_State* L);

    // The game is asked to close: ends the running step, if any, at its next instruction with the
    // budget's error, and bounds the real time of the steps after it together
    // (CPStepWatch::kCloseSeconds). Callable from a signal handler.
    static void InterruptStep();
    // The scripts of a new game start: no close was asked of them.
    static void ForgetClose();

    // While the step waits for the console to take a write (PConsoleWrite.h): looks at the window
    // for a close, at most every kWindowLookSeconds of real time, and answers whether the step is
    // to end for a close (InterruptStep came for it, the window's close box was seen, or the steps
    // after a close have had their time); false outside a step. The next Charge then raises.
    bool WaitEndsForClose();

    // Counts cost instructions of work done for the step outside the interpreter (L: the thread
    // that asked); past the budget, instructions or time, raises its error in L. readClock: the
    // step's time is checked now, not only once every kHookPeriod instructions counted.
    void Charge(lua_State* L, int64_t cost, bool readClock = false);
    // Charge for going through bytes bytes.
    void ChargeBytes(lua_State* L, size_t bytes) { Charge(L, int64_t(bytes / kBytesPerInstruction) + 1); }
    // Counts cost without raising; the next instruction or Charge raises.
    void AddWork(int64_t cost) { m_counted += cost; }

    // The budget whose step runs now; null between steps.
    static CPScriptBudget* GetStepping() { return s_stepping; }

    // The step goes on in thread (a coroutine it resumes, or the resumer once that returns).
    void Running(lua_State* thread);

    // A function of the game's runs for the step (calls nest; the outermost counts). A loading
    // call (one that loads a level, a screen or a save or writes a file) counts against the
    // step's loadingCalls, and its processor time is not the step's; past the count the step is
    // spent and the budget's error is raised in L before the call runs.
    void EnterCall(lua_State* L, bool loading);
    // The outermost call has returned, or raised an error (raised: the step's time is read, and
    // once spent the next instruction raises the budget's error).
    void LeaveCall(lua_State* L, bool raised);
    // Runs function in L as a call of the game's for the step of L's budget (none: just runs it),
    // between EnterCall and LeaveCall, then reads the step's time, so a loop of slow calls ends at
    // the first one past it. Lua errors pass through (Lua's C++ build unwinds the function's
    // frames), the time read on the way; anything else it throws (out of memory above all) becomes
    // a Lua error of L, raised once the handler has been left, never an engine failure.
    static int RunCall(lua_State* L, int (*function)(lua_State*), bool loading);

    // Takes bytes of memory held outside the state on its behalf; false (nothing taken) when
    // they pass this budget's cap or the one of all scripts, the first refusal of a step logged
    // with the cap and its variable. Release gives them back.
    bool Reserve(size_t bytes) override;
    void Release(size_t bytes) override;
    // Takes bytes of a log line of the step from its script's allowance for the run (the files
    // cap, PScriptFileCap.h); false, the line dropped, once it is spent.
    bool TakeLogBytes(uint64_t bytes) override;

    const SPScriptLimits& GetLimits() const { return m_limits; }
    const std::string& GetScriptName() const { return m_scriptName; }   // of the step (the last one between steps)
    int64_t GetInstructions() const { return m_counted; }   // counted in the step (or since it)
    size_t GetMemoryUsed() const { return m_used; }
    double GetLastStepSeconds() const { return m_lastStepSeconds; }   // the last step's own time
    int    GetLoadingCalls() const { return m_loadingCalls; }   // made in the step (or the last one)
    bool   IsSpent() const { return m_spent; }   // the step ran out of instructions or time
    const std::string& GetSpentMessage() const { return m_spentMessage; }   // why, once spent
    // Whether a cap refused memory since the step began (or since the state was made).
    bool   RanOutOfMemory() const { return m_refused; }
    // The memory held and the caps, for a log line: "16.0 of its 16 MB, all scripts 20.1 of 512 MB".
    std::string DescribeMemory() const;
    // Bytes every budget holds together now.
    static size_t GetAllScriptsMemoryUsed() { return s_allUsed; }

    static constexpr double kSlowStepSeconds = 1.0 / 60.0;   // a frame at 60 frames a second
    static constexpr int    kSlowStreak = 4;
    static constexpr int    kHookPeriod = 1000;                // instructions between two counts
    static constexpr size_t kBytesPerInstruction = 64;        // bytes a library call goes through
    static constexpr size_t kLargeBlock = size_t(64) << 10;   // refused once the step is spent
    static constexpr double kWindowLookSeconds = 0.05;         // between two looks at the window

private:
    // Counts kHookPeriod instructions, or answers the step watch's request for a reading.
    static void CountHook(lua_State* L, lua_Debug* record);
    // Before a loading call of the step: refused (the budget's error raised in L) once the game
    // is asked to close, the window looked at first, or past the step's loading calls.
    void GateLoadingCall(lua_State* L);
    // Looks at the window for a close (always, or once kWindowLookSeconds of real time have
    // passed since the step began or last looked); one seen while no close was asked ends the
    // step and starts the close's watchdog.
    void LookForWindowClose(bool always);
    static CPStepWatch& StepWatch();           // one for every state: steps run one at a time
    bool Fits(size_t growth);                  // notes a refusal
    void SayRefusal(size_t bytes);             // the step's first refused charge: which cap
    bool MayGrow(size_t growth);               // in a step: counts the bytes, checks the budget
    void Grow(size_t oldSize, size_t newSize);
    // Whether the step has spent its instructions or its time (the clock is read once every
    // kHookPeriod instructions counted) or was interrupted; the first time, notes why and arms
    // the step's thread.
    bool Overrun();
    double StepSeconds() const;                 // the step's own time so far
    bool Interrupted() const;                   // InterruptStep came for this step
    void Spend(std::string message);
    void Exhausted(lua_State* L);               // raises the budget's error in L

    static size_t  s_allUsed;                    // every budget's m_used together
    static CPScriptBudget* s_stepping;           // whose step runs

    SPScriptLimits m_limits;
    size_t         m_used = 0;                   // bytes allocated now (state and charges)
    int64_t        m_counted = 0;                // instructions of this step
    int64_t        m_nextClockCheck = 0;         // m_counted at which the clock is read next
    bool           m_inStep = false;
    bool           m_spent = false;
    bool           m_refused = false;            // a cap refused memory in this step
    bool           m_refusalSaid = false;        // a refused charge of this step was logged
    std::string    m_spentMessage;
    std::string    m_scriptName;                 // of the step
    lua_State*     m_stepThread = nullptr;       // the thread the step resumes
    double         m_stepStart = 0.0;            // the thread's processor time, seconds
    double         m_stepRealStart = 0.0;        // the platform clock, seconds
    double         m_windowLooked = 0.0;         // the platform clock at the step's last look at the window
    double         m_loadingSeconds = 0.0;       // processor time of the step's loading calls
    double         m_callSince = 0.0;            // the outermost loading call's processor time at its start
    int            m_loadingCalls = 0;           // made in this step
    bool           m_callLoads = false;          // the outermost call loads
    int            m_callDepth = 0;              // calls running
    int            m_slowSteps = 0;              // slow steps in a row
    double         m_lastStepSeconds = 0.0;
};
