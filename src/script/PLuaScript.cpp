#include "script/PLuaScript.h"

#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PKernel.h"
#include "script/PLuaSandbox.h"
#include "script/PObjectText.h"
#include "script/PScriptFunctions.h"
#include "script/PScriptRound.h"

#include <cmath>
#include <cstdio>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

const char kScriptKey[] = "korsavia.script";   // the registry field naming the state's script
const char kThreadKey[] = "korsavia.thread";   // the registry field holding the coroutine

constexpr double kUpdateYield = 7.0;

// Update(): hands control back to the engine until the next frame.
int LuaUpdate(lua_State* L)
{
    lua_pushnumber(L, kUpdateYield);
    return lua_yield(L, 1);
}

// Runs the engine function of upvalue 1 (upvalue 2: true for a loading call) as a call of the
// step (CPScriptBudget::RunCall: a loading call counts against the step's loading calls, and its
// time is not the step's).
int CallEngineFunction(lua_State* L)
{
    auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    return CPScriptBudget::RunCall(L, function, lua_toboolean(L, lua_upvalueindex(2)) != 0);
}

void RegisterTable(lua_State* L, const SPLuaFunctionTable& table)
{
    for (const SPLuaFunction& entry : table) {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(entry.function));
        lua_pushboolean(L, entry.time == EPCallTime::Loading);
        lua_pushcclosure(L, CallEngineFunction, 2);
        lua_setglobal(L, entry.name);
    }
}

} // namespace

std::string CPLuaScript::PathOf(const std::string& name)
{
    return "Data\\Scripts\\" + name + ".lua";
}

CPLuaScript::~CPLuaScript()
{
    CloseState();
}

void CPLuaScript::CloseState()
{
    GiveBackAllReferences();
    if (m_state)
        CPScriptBudget::CloseState(m_state);
    m_state = nullptr;
    m_thread = nullptr;
}

HRESULT CPLuaScript::Load(const std::string& name)
{
    m_name = name;
    const std::string path = PathOf(name);
    GetLog().Printf(EPLogLevel::Note, EPLogTag::Script, "\nНачинается анализ скрипта - %s ------------------\n", path.c_str());
    CPFile file(path, false);
    const HRESULT result = file.Load();          // the compile reads the text (LoadTextChunk)
    if (FAILED(result)) {
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Script, "Анализ скрипта завершен - %s ------------------\n", path.c_str());
        return result;
    }
    m_source.assign(file.GetData(), file.GetData() + file.GetLength());
    CloseState();
    CheckSyntax(path);
    if (!CreateState()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: %s cannot start: not enough memory (%s)", m_name.c_str(),
                        m_budget->DescribeMemory().c_str());
        return E_OUTOFMEMORY;
    }
    if (!lua_isfunction(m_thread, -1)) {
        // The coroutine holds the compile's message instead of a function: the first step fails.
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "\nОшибка!\n%s\n\n", m_name.c_str());
        return S_OK;
    }
    GetLog().Printf(EPLogLevel::Note, EPLogTag::Script, "Анализ скрипта завершен - %s ------------------\n", path.c_str());
    return S_OK;
}

void CPLuaScript::CheckSyntax(const std::string& path) const
{
    lua_State* scratch = luaL_newstate();
    if (!scratch)
        return;
    if (LoadTextChunk(scratch, m_source.data(), m_source.size(), m_name.c_str(), EPChunkSource::ListedScript) != 0) {
        const char* message = lua_tostring(scratch, -1);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Ощибка\n%s - %s\n", m_name.c_str(), message ? message : "");
    }
    lua_close(scratch);
}

bool CPLuaScript::CreateState()
{
    m_state = NewGameState(&CPScriptBudget::Allocate, m_budget.get());
    if (m_state && lua_cpcall(m_state, SetUpState, this) == 0)
        return true;
    CloseState();
    return false;
}

int CPLuaScript::SetUpState(lua_State* L)
{
    auto* script = static_cast<CPLuaScript*>(lua_touserdata(L, 1));
    lua_pushlightuserdata(L, script);            // the registry is out of the scripts' reach
    lua_setfield(L, LUA_REGISTRYINDEX, kScriptKey);
    lua_register(L, "Update", LuaUpdate);
    for (const SPLuaFunctionTable& table : GetScriptFunctionTables())
        RegisterTable(L, table);
    PushObject(L, script);
    lua_setglobal(L, "globalObject");
    script->m_thread = lua_newthread(L);         // lives with the state
    lua_setfield(L, LUA_REGISTRYINDEX, kThreadKey);
    // Compiled here and moved, so that no allocation of the coroutine's happens unprotected.
    const std::vector<char>& source = script->m_source;
    if (LoadTextChunk(L, source.data(), source.size(), script->m_name.c_str(), EPChunkSource::ListedScript) == LUA_ERRMEM)
        return lua_error(L);
    lua_xmove(L, script->m_thread, 1);           // the main function, or the compile's message
    return 0;
}

bool CPLuaScript::Start()
{
    if (!IPTask::Start())
        return false;
    m_finished = false;
    return true;
}

int CPLuaScript::Resume()
{
    m_budget->BeginStep(m_thread, m_name);
    int status;
    {
        CPMemoryBuilder builder(m_budget);        // what the step loads is the script's memory
        CPLogPayer logPayer(m_budget.get());      // and what it logs the script's log lines
        status = lua_resume(m_thread, 0);
    }
    m_budget->EndStep();
    GetScriptRound().Spent(m_budget->GetLastStepSeconds(), m_budget->GetLoadingCalls());
    return status;
}

const char* CPLuaScript::DeadCoroutine() const
{
    const int status = lua_status(m_thread);
    if (status != 0 && status != LUA_YIELD)
        return "cannot resume non-suspended coroutine";
    if (status == 0 && lua_gettop(m_thread) == 0)
        return "cannot resume dead coroutine";   // the main function returned nothing
    return nullptr;
}

// A step runs when the frame's round admits it: once the scripts of a frame have run the step's
// time or made its loading calls together, the rest wait for the next frame. Outside the
// kernel's frames (a script driven by hand) every step runs.
bool CPLuaScript::TakeTurn() const
{
    const CPKernel* kernel = CPKernel::GetInstance();
    const uint64_t frame = kernel ? kernel->GetRunningFrame() : 0;
    const SPScriptLimits& limits = m_budget->GetLimits();
    return frame == 0 || GetScriptRound().Admit(frame, limits.stepSeconds, limits.loadingCalls);
}

void CPLuaScript::Execute()
{
    if (!m_finished && m_thread && TakeTurn())
        Step();
}

void CPLuaScript::Step()
{
    const char* dead = DeadCoroutine();
    const int status = dead ? LUA_ERRRUN : Resume();
    m_finished = true;
    if (status != LUA_YIELD)
        GiveBackAllReferences();                 // the coroutine is over: nothing can release them
    if (status != 0 && status != LUA_YIELD) {
        ReportFailure(dead);
        return;
    }
    if (lua_gettop(m_thread) >= 1 && lua_isnumber(m_thread, 1) &&
        std::trunc(lua_tonumber(m_thread, 1)) == kUpdateYield)
        m_finished = false;
    if (status == LUA_YIELD)
        lua_settop(m_thread, 0);                 // the yielded values are read; the resume passes none
}

void CPLuaScript::ReportFailure(const char* dead)
{
    std::string message;
    const bool text = dead || ErrorText(message);
    if (dead)
        message = dead;
    else if (m_budget->IsSpent() && message.find(m_budget->GetSpentMessage()) == std::string::npos)
        message = m_budget->GetSpentMessage();   // what ended the step, whatever error got out
    if (text || m_budget->IsSpent()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "\nОшибка!\n%s\n", message.c_str());
        m_stop = true;
    }
    if (!dead && m_budget->RanOutOfMemory())
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: %s ran out of memory (%s)", m_name.c_str(),
                        m_budget->DescribeMemory().c_str());
}

bool CPLuaScript::ErrorText(std::string& text) const
{
    // The error value is at the top of the coroutine's stack. A number is written here: turning
    // it into a string in place would allocate outside any protected call.
    const int type = lua_gettop(m_thread) >= 1 ? lua_type(m_thread, -1) : LUA_TNONE;
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* chars = lua_tolstring(m_thread, -1, &length);
        text.assign(chars, length);
        return true;
    }
    if (type != LUA_TNUMBER)
        return false;
    char number[LUAI_MAXNUMBER2STR];
    std::snprintf(number, sizeof(number), LUA_NUMBER_FMT, lua_tonumber(m_thread, -1));
    text = number;
    return true;
}

// The farewell comes once the game has closed: the renderer has let its device go and no frame
// follows. What still waited (a button pressed in the last frame) would open a screen or load a
// level that nothing gives back, so only the command the script holds stays before
// "release_all"; and a script whose first step never came has taken nothing to give back, while
// its start would make its screens now.
void CPLuaScript::ReleaseAll()
{
    const size_t held = m_current ? 1 : 0;      // the back entry
    m_queue.erase(m_queue.begin(), m_queue.end() - held);
    m_queue.push_front(SPQueuedCommand{CPScriptCommand{"release_all", {}}, {}});
    if (!m_finished && m_thread && lua_status(m_thread) == LUA_YIELD)
        Step();
}

bool CPLuaScript::Deliver(const CPScriptCommand& command, CPMemoryCharge charge)
{
    if (!Accepts())
        return false;
    if (command.params.size() > kParameterLimit) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Script: command \"%s\" for %s: %zu parameters, at most %zu, dropped",
                        command.command.c_str(), m_name.c_str(), command.params.size(), kParameterLimit);
        return false;
    }
    m_queue.push_front(SPQueuedCommand{command, std::move(charge)});
    return true;
}

CPLuaScript* CPLuaScript::FromState(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kScriptKey);
    auto* script = static_cast<CPLuaScript*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return script;
}

void CPLuaScript::AdoptReference(IPMMObject* object)
{
    ++m_owned[object->GetHandle()];
    ++m_ownedCount;
}

bool CPLuaScript::MayTakeReference(const char* function) const
{
    if (m_ownedCount < m_budget->GetLimits().references)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "%s: %s holds %zu references, the most a script may, refused", function, m_name.c_str(),
                    m_ownedCount);
    return false;
}

bool CPLuaScript::MayMakeInterface() const
{
    if (m_interfaces < m_budget->GetLimits().interfaces)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "CreateInterface: %s made %zu interfaces, the most a script may, refused", m_name.c_str(),
                    m_interfaces);
    return false;
}

bool CPLuaScript::GiveBackReference(IPMMObject* object)
{
    auto owned = m_owned.find(object->GetHandle());
    if (owned == m_owned.end())
        return false;
    if (--owned->second == 0)
        m_owned.erase(owned);
    --m_ownedCount;
    object->Release();
    return true;
}

void CPLuaScript::GiveBackAllReferences()
{
    std::map<uint64_t, int> owned;
    owned.swap(m_owned);
    m_ownedCount = 0;
    for (const auto& [handle, count] : owned)
        if (IPMMObject* object = IPMMObject::FromHandle(handle))
            for (int i = 0; i < count; ++i)
                object->Release();
}

int CPLuaScript::CountOwnedReferences(const IPMMObject* object) const
{
    auto owned = m_owned.find(object->GetHandle());
    return owned != m_owned.end() ? owned->second : 0;
}

bool CPLuaScript::SetNextCommand()
{
    if (m_queue.empty())
        return false;
    if (m_current)
        m_queue.pop_back();
    m_current = m_queue.empty() ? nullptr : &m_queue.back().command;
    return m_current != nullptr;
}
