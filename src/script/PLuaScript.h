// PLuaScript.h - one game script: its own Lua state, its main chunk run as a coroutine resumed
// once per frame, and its queue of commands from the engine.
//
// The script gives control back by calling Update(), which yields 7; any other end of a resume
// (a return, an error, a yield of anything that does not truncate to 7) finishes it. An error
// whose value is text is logged and stops the task. Commands enter the queue at the front and
// the script takes them oldest first from the back (SetNextCommand).
//
// Each step may run a bounded number of instructions for a bounded time (PScriptBudget.h): a
// script that never yields fails with its error logged, and the game goes on. A step slower
// than a frame, several times in a row, is logged with the script's name.
#pragma once
#include "base/PMemoryCharge.h"
#include "base/PWinTypes.h"
#include "core/IPTask.h"
#include "script/PScriptBudget.h"
#include "script/PScriptCommand.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

// Script types, as the script list names them.
enum : int { kScriptLevel = 1, kScriptInterface = 2, kScriptSystem = 3 };

class CPLuaScript : public IPTask {
public:
    CPLuaScript() = default;
    ~CPLuaScript() override;                     // closes the Lua state

    // Loads "Data\Scripts\<name>.lua" and prepares the coroutine. 0 on success (a syntax error
    // still loads: the first step then fails and stops the script; so does a file that is not
    // text, or one with a UTF-16 line the game's code page cannot hold, PLuaSandbox.h); the
    // file's failure result when it cannot be read.
    HRESULT Load(const std::string& name);
    static std::string PathOf(const std::string& name);   // the file Load reads

    bool Start() override;                       // also clears the finished flag
    void Execute() override;                     // one resume
    int  GetTaskType() const override { return m_type; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPLuaScript-" + m_name; }

    // The script manager's farewell at shut-down: drops the commands still waiting (the one the
    // script holds stays), queues "release_all" regardless of state and queue length, then runs
    // one step when the script's coroutine has run and yielded (one never resumed stays as it is).
    void ReleaseAll();

    // Whether a command sent now would be queued: the script runs and holds at most 100.
    bool Accepts() const { return m_running && m_queue.size() <= kQueueLimit; }
    // Adds a command at the input end when the script accepts it; false when the command was
    // dropped. A command with more parameters than a script can take as results
    // (kParameterLimit) is dropped with a log line. charge: what the queued copy costs its
    // sender, given back when the script moves past it.
    bool Deliver(const CPScriptCommand& command, CPMemoryCharge charge = {});

    // Drops the current command and makes the oldest waiting one current; false when none is.
    bool SetNextCommand();
    const CPScriptCommand* GetCurrentCommand() const { return m_current; }

    void SetType(int type) { m_type = type; }
    const std::string& GetName() const { return m_name; }
    bool IsFinished() const { return m_finished; }
    size_t GetQueueLength() const { return m_queue.size(); }
    lua_State* GetState() const { return m_state; }
    size_t GetMemoryUsed() const { return m_budget->GetMemoryUsed(); }   // by the state and charges
    const std::shared_ptr<CPScriptBudget>& GetBudget() const { return m_budget; }
    // The script whose state (or coroutine) L is; null for a state no script made.
    static CPLuaScript* FromState(lua_State* L);

    // References the script owns: taken with AddRef, or carried by a command ("add_object").
    // Adopt counts one the object's count already includes; GiveBack releases one of them and
    // answers false (releasing nothing) when the script holds none. All of them are given back
    // when the script's coroutine ends and when its state closes.
    void AdoptReference(IPMMObject* object);
    // Whether the script may take one more reference (the references limit); logs when not.
    bool MayTakeReference(const char* function) const;
    // Whether the script may make one more interface (the interfaces limit); logs when not.
    bool MayMakeInterface() const;
    // Counts one interface the script made (one that memory refused is not counted).
    void CountInterface() { ++m_interfaces; }
    bool GiveBackReference(IPMMObject* object);
    void GiveBackAllReferences();
    int  CountOwnedReferences(const IPMMObject* object) const;

    static constexpr size_t kQueueLimit = 100;   // a command is accepted while size <= this
    static constexpr size_t kParameterLimit = 4000;   // well inside Lua's 8000 results

private:
    // Makes the state, its coroutine and the main chunk compiled into it (or the compile's
    // message in its place); false, with no state left, when the memory caps leave no room.
    bool CreateState();
    // What a state holds besides the libraries (a protected call, the script its argument).
    static int SetUpState(lua_State* L);
    void CheckSyntax(const std::string& path) const;
    bool TakeTurn() const;
    void Step();                                 // one resume, and what its end says
    int  Resume();
    // Why the coroutine cannot go on (its main function returned nothing, or it failed), or null.
    // Answered here: lua_resume's own answer would allocate outside any protected call.
    const char* DeadCoroutine() const;
    // Logs a failed step (dead: DeadCoroutine's answer) and stops the script when the error has
    // a text or the step spent its budget (the budget's reason then, whatever error got out);
    // names the script when it ran out of memory.
    void ReportFailure(const char* dead);
    // The error value of a failed resume as text; false when it is neither string nor number.
    bool ErrorText(std::string& text) const;
    void CloseState();

    int                         m_type = 0;
    std::string                 m_name;
    lua_State*                  m_state = nullptr;
    lua_State*                  m_thread = nullptr;  // the coroutine, held by m_state's registry
    std::vector<char>           m_source;          // the file's bytes as they stand
    bool                        m_finished = true;
    struct SPQueuedCommand {
        CPScriptCommand command;
        CPMemoryCharge  charge;                      // the sender's, while it waits
    };
    std::deque<SPQueuedCommand> m_queue;             // front: newest; back: oldest
    const CPScriptCommand*      m_current = nullptr; // the back entry once made current
    std::map<uint64_t, int>     m_owned;             // references owned, by handle
    size_t                      m_ownedCount = 0;    // their sum
    size_t                      m_interfaces = 0;    // interfaces made
    // Outlives the state; shared with the charges of commands the script sent.
    std::shared_ptr<CPScriptBudget> m_budget = std::make_shared<CPScriptBudget>(GetScriptLimits());
};
