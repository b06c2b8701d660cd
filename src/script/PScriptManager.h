// PScriptManager.h - owns every script of the game and delivers the engine's commands.
//
// The scripts come from "Data\Scripts\list.dat" (name, type word, categories, parted by one
// space); they are kept by name and by category. Loading starts no script: the shell starts
// "main", and every other one joins the kernel when a node or a screen whose receiver it is gets
// activated (CPGameObject::Activate). A command reaches a script only while it runs and holds
// at most 100 commands; otherwise it is dropped without a word. At shut-down every script gets
// "release_all" and, when it has run, one last step in which nothing else still waits.
//
// A command is built (its parameter text split) only when some target takes it. A script's own
// sends (the ...From forms) are paid by its budget: the copies' bytes count as work of its step
// and as its memory while they wait in queues.
#pragma once
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "script/IPCommandSink.h"
#include "script/PLuaScript.h"

#include <memory>
#include <string>
#include <vector>

class CPScriptManager : public CPSingleton<CPScriptManager>, public IPCommandSink {
public:
    static constexpr const char* kListName = "Data\\Scripts\\list.dat";   // the script list

    CPScriptManager();
    virtual ~CPScriptManager();

    // Reads the script list and loads every script in it. false when the list cannot be read,
    // a listed script file is missing or a script has no memory to start (logged; every other
    // listed script still loads).
    bool LoadAll();

    // The script registered under exactly this (lower-case) name; empty when there is none.
    CPPtr<CPLuaScript> GetScript(const std::string& name) const;

    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override;
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) override;
    // To the script held by the pointer; true when it queued the command.
    bool SendCommandToScript(CPPtr<CPLuaScript> script, const std::string& command,
                             const std::string& params);

    // The same sends made by a script, paid by payer (its budget; null pays nothing). false
    // when the payer's memory refused a copy: that copy and the rest are not queued.
    bool SendCommandFrom(const std::shared_ptr<CPScriptBudget>& payer, const std::string& script,
                         const std::string& command, const std::string& params);
    bool SendCommandToCategoryFrom(const std::shared_ptr<CPScriptBudget>& payer, const std::string& category,
                                   const std::string& command, const std::string& params);
    bool SendCommandToScriptFrom(const std::shared_ptr<CPScriptBudget>& payer, CPPtr<CPLuaScript> script,
                                 const std::string& command, const std::string& params);

    // A command with the parameter text split at "," (quotes honoured; empty text: none).
    static CPScriptCommand MakeCommand(const std::string& command, const std::string& params);
    // The memory a queued copy of command takes.
    static size_t CommandBytes(const CPScriptCommand& command);

    // The most a script may send as one command: its name and parameter text together.
    static constexpr size_t kMaxCommandBytes = size_t(64) << 10;

private:
    // Loads the script list line number names: S_OK, or Load's failure (logged).
    HRESULT LoadLine(const std::string& line, int number);
    std::vector<CPLuaScript*> Named(const std::string& script) const;
    std::vector<CPLuaScript*> InCategory(const std::string& category) const;
    // Queues the command on every target that takes it; answers how many did, or -1 when the
    // payer's memory refused a copy.
    int Deliver(const std::vector<CPLuaScript*>& targets, const std::string& command, const std::string& params,
                const std::shared_ptr<CPScriptBudget>& payer);

    CPHashMap<CPPtr<CPLuaScript>>              m_byName;
    CPHashMap<std::vector<CPPtr<CPLuaScript>>> m_byCategory;
};

inline CPScriptManager* GetScriptManager() { return CPScriptManager::GetInstance(); }
