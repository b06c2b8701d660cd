// ScriptFixture.h - a temporary game folder whose scripts load through the script list and run
// in a real kernel, with access to their Lua globals.
#pragma once
#include "core/PKernel.h"
#include "script/PLuaScript.h"
#include "script/PScriptBudget.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The limits with an hour to each step, for a test whose steps do long work and that checks
// something else than time (the step's second would end them on a machine slow enough).
SPScriptLimits WithAnHourToEachStep(SPScriptLimits limits);

class CPScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;                    // script manager, kernel, the sweep, the limits

    // Gives every step of the scripts made from now on an hour of its own (WithAnHourToEachStep).
    void GiveStepsAnHour();

    void WriteScript(const std::string& name, const std::string& text);
    bool LoadList(const std::string& list);      // writes list.dat and loads every script
    CPPtr<CPLuaScript> Script(const std::string& name) const;
    CPPtr<CPLuaScript> Started(const std::string& name); // added to the kernel
    void Passes(int count);
    // The one script "s" of the list, with this text, started.
    CPPtr<CPLuaScript> RunScript(const std::string& text);
    // The game's own script game/Data/Scripts/<name>.lua as shipped, standIns (Lua that stands in
    // for the engine's functions) before its text, the one script of the list (typeAndCategories:
    // the rest of its line), loaded and started; false, the test failed, when the file is missing
    // or does not load.
    bool StartShippedScript(const std::string& name, const std::string& typeAndCategories,
                            const std::string& standIns);

    // A script's global, by the script's name or by the script itself.
    double      Number(const std::string& script, const char* global);
    std::string Text(const std::string& script, const char* global);   // "<nil>" when no text
    std::string Text(const CPPtr<CPLuaScript>& script, const char* global);
    bool        Flag(const std::string& script, const char* global);
    void SetObject(const std::string& script, const char* global, IPMMObject* object);
    void SetText(const std::string& script, const char* global, const std::string& text);

    CPTempDir        game;
    CPLogCapture     log;
    CPKernel*        kernel = nullptr;
    CPScriptManager* manager = nullptr;

private:
    std::optional<SPScriptLimits> m_limitsBefore;   // to restore, once GiveStepsAnHour changed them
};
