// PScriptManager.h - owns every script of the game and delivers the engine's commands.
//
// The scripts come from "Data\Scripts\list.dat" (name, type word, categories); they are kept by
// name and by category. A command reaches a script only while it runs and holds at most 100
// commands; otherwise it is dropped without a word. At shut-down every script gets
// "release_all" and one last step.
#pragma once
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "script/IPCommandSink.h"
#include "script/PLuaScript.h"

#include <string>
#include <vector>

class CPScriptManager : public CPSingleton<CPScriptManager>, public IPCommandSink {
public:
    CPScriptManager();
    virtual ~CPScriptManager();

    // Reads the script list and loads every script in it. false when the list cannot be read
    // or a listed script file is missing (logged; every other listed script still loads).
    bool LoadAll();

    // The script registered under exactly this (lower-case) name; empty when there is none.
    CPPtr<CPLuaScript> GetScript(const std::string& name) const;

    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override;
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) override;
    // To the script held by the pointer; true when it queued the command.
    bool SendCommandToScript(CPPtr<CPLuaScript> script, const std::string& command,
                             const std::string& params);

    // A command with the parameter text split at "," (quotes honoured; empty text: none).
    static CPScriptCommand MakeCommand(const std::string& command, const std::string& params);

private:
    bool LoadLine(const std::string& line);

    CPHashMap<CPPtr<CPLuaScript>>              m_byName;
    CPHashMap<std::vector<CPPtr<CPLuaScript>>> m_byCategory;
};

inline CPScriptManager* GetScriptManager() { return CPScriptManager::GetInstance(); }
