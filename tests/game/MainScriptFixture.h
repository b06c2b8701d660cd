// MainScriptFixture.h - the game's flow script "main.lua" as shipped, with stand-ins for the
// engine functions it calls written in front of it, started and past the title.
#pragma once
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

#include <string>

class CPMainScriptFixture : public CPScriptFixture {
protected:
    // Starts "main" with the stand-ins and takes it past the title (any key).
    void StartMain(const std::string& standIns)
    {
        const std::string text = ReadGameFile("Data/Scripts/main.lua");
        ASSERT_FALSE(text.empty());
        WriteScript("main", standIns + text);
        ASSERT_TRUE(LoadList("main t_system main interface action_listener\n"));
        Started("main");
        Passes(1);
        Send("any_key", "");
    }
    // A command to "main", and one pass of the kernel.
    void Send(const std::string& command, const std::string& params)
    {
        manager->SendCommand("main", command, params);
        Passes(1);
    }
};
