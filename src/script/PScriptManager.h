// PScriptManager.h - owns every script of the game and delivers commands to them.
//
// (The start-up shape only; the scripting host fills it.)
#pragma once
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "script/PLuaScript.h"

#include <string>

class CPScriptManager : public CPSingleton<CPScriptManager> {
public:
    virtual ~CPScriptManager() = default;        // gives every script "release_all"

    bool LoadAll() { return false; }             // reads the script list and every script
    CPPtr<CPLuaScript> GetScript(const std::string& name) { return {}; }
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) {}
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) {}
};

inline CPScriptManager* GetScriptManager() { return CPScriptManager::GetInstance(); }
