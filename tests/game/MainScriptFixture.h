// MainScriptFixture.h - the game's flow script "main.lua" as shipped, with stand-ins for the
// engine functions it calls written in front of it, started and past the title.
#pragma once
#include "support/ScriptFixture.h"

#include <string>

class CPMainScriptFixture : public CPScriptFixture {
protected:
    // Starts "main" with the stand-ins and takes it past the title (any key).
    void StartMain(const std::string& standIns)
    {
        ASSERT_TRUE(StartShippedScript("main", "t_system main interface action_listener", standIns));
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
