// ScreenScriptFixture.h - one of the game's menu screen scripts as shipped (with menukit.lua),
// the engine's interface functions stood in: each text item and window visibility the script
// sets lands in the globals text_<item> and shown_<window>, and each choice reported to "main"
// in the global "reported". The screen is activated (its buttons' screen handed over) and
// shown.
#pragma once
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

#include <string>

class CPScreenScriptFixture : public CPScriptFixture {
protected:
    // The screen's script name with standIns (Lua for the game functions it calls) before its
    // text, started, activated and shown with showParams.
    void StartScreen(const std::string& name, const std::string& standIns, const std::string& showParams)
    {
        m_name = name;
        WriteScript("menukit", ReadGameFile("Data/Scripts/menukit.lua"));
        WriteScript(name, kInterfaceStandIns + standIns + ReadGameFile("Data/Scripts/" + name + ".lua"));
        ASSERT_TRUE(LoadList(name + " t_interface interface action_listener\n"));
        Started(name);
        Send("add_object", "7");
        Send("show", showParams);
    }
    // A command to the screen, and one pass of the kernel.
    void Send(const std::string& command, const std::string& params)
    {
        manager->SendCommand(m_name, command, params);
        Passes(1);
    }
    std::string Item(const std::string& name) { return Text(m_name, ("text_" + name).c_str()); }
    bool Shown(const std::string& name) { return Flag(m_name, ("shown_" + name).c_str()); }
    // What the screen reported to main since the last call ("<nil>": nothing).
    std::string Reported()
    {
        const std::string reported = Text(m_name, "reported");
        SetText(m_name, "reported", "<nil>");
        return reported;
    }

private:
    static constexpr const char* kInterfaceStandIns = R"(
GetString = function(key) return key end
CreateInterface = function() return StringToPointer("7") end
SetText = function(screen, item, text) _G["text_" .. item] = text end
SetWindowVisible = function(screen, name, on) _G["shown_" .. name] = on end
GetWindowPosition = function() return 0, 0 end
SetWindowPosition, UpdateInterfaceBuffers, UpdateInterface = function() end, function() end, function() end
Release = function() end
local send = SendCommandByName
SendCommandByName = function(to, command, params)
    if to == "main" then reported = params else send(to, command, params) end
end
)";

    std::string m_name;
};
