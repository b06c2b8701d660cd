/*
 * Checks the script function tables from BuildScriptFunctionTables: that there are four of them,
 * the order of names in each, that two game-table names point at global-object functions, that
 * every function is placed with no name repeated, which calls are marked as loading, and how
 * argument checks behave when the tables are loaded into a Lua state. Each test builds the tables
 * afresh and looks only at the values returned, so no state is shared between tests.
 */
#include "app/PScriptTables.h"
#include "support/LuaTableState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies each entry's name in table order, so comparing the result with a vector checks both the
// names and their order. An empty table gives an empty vector.
std::vector<std::string> Names(const SPLuaFunctionTable& table)
{
    std::vector<std::string> names;
    for (const SPLuaFunction& entry : table)
        names.push_back(entry.name);
    return names;
}

TEST(ScriptTables, GlobalObjectTableKeepsItsOrder)
{
    // A reordered, added or missing name makes the comparison below fail, because vector equality
    // checks both length and position.
    const std::vector<std::string> expected = {
        "GetDeltaTime", "AddRef", "DumpObjects", "Release", "SendCommandByName", "SendCommandByObject",
        "SendCommandByCategory", "SetNextCommand", "GetCurrentCommand", "GetCurrentParams",
        "PointerToString", "StringToPointer", "SetPTransformation", "CheckString", "GetChildObject",
        "SetVisible", "SetCollision", "SplitString", "LoadRenderObject", "DrawDynamicObject",
        "SetAnimation", "GetParentObject", "ActivateObject", "DeactivateObject", "SetFade",
        "LockButton", "UnlockButton", "KillAllTasks", "ToInt", "PlayMusic", "SetViewCamera", "AddFlame"};
    const auto tables = BuildScriptFunctionTables();
    // This is ASSERT and not EXPECT, so the test stops here when there are fewer than four tables;
    // otherwise indexing tables[0] would read past the end.
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(Names(tables[0]), expected);
}

TEST(ScriptTables, TheGameTablesRegisterTwoGlobalObjectFunctionsAgain)
{
    const auto tables = BuildScriptFunctionTables();
    // Returns the function of the first entry whose name matches, or null when no entry does.
    // Wrapping the name in std::string makes the comparison look at the text and not at pointer
    // values.
    auto find = [](const SPLuaFunctionTable& table, const char* name) {
        for (const SPLuaFunction& entry : table)
            if (std::string(entry.name) == name)
                return entry.function;
        return lua_CFunction(nullptr);
    };
    // GetInt in the first game table must resolve to the same C function as ToInt in the global
    // object table, so one function is registered under two names.
    EXPECT_EQ(find(tables[1], "GetInt"), find(tables[0], "ToInt"));
    EXPECT_EQ(find(tables[1], "DeactivateInterface"), find(tables[0], "DeactivateObject"));
    // If both names were missing, both lookups would give null and the equality above would still
    // pass; this check rules that out for GetInt.
    EXPECT_NE(find(tables[1], "GetInt"), nullptr);
}

TEST(ScriptTables, FirstGameTableKeepsItsOrder)
{
    const std::vector<std::string> expected = {
        "SetKills", "GetChar", "GetAICount", "InitPlayer", "Shot", "GetEnemyData", "StopScript",
        "CrossPlayerRay", "ClearTimer", "SetActions", "PlaySpecialSound3D", "PlaySpecialSound",
        "UpdateInterface", "CreateInterface", "ActivateInterface", "DeactivateInterface",
        "SetDefaultCamera", "InitLevel", "StartLevel", "StopLevel", "DeleteLevel", "SetCameraPos",
        "SetCameraZAngle", "SetCarParams", "SetWeaponPos", "CrossInterfaceRay", "GetWeaponInfo",
        "GetMineInfo", "GetSuperWeaponInfo", "GetBumperInfo", "GetEquipmentInfo", "GetArmorInfo",
        "GetEngineInfo", "GetWeaponNames", "GetMineNames", "GetSuperWeaponNames", "GetBumperNames",
        "GetEquipmentNames", "GetArmorNames", "GetEngineNames", "SetWindowVisible",
        "SetWindowPosition", "SetText", "SetTextString", "SaveLog", "GetCarInfo", "SetCarInfo",
        "SetMoney", "GetMoney", "IsValidGameDataName", "AddEnemy", "GetPlayerPosition",
        "GetPositionForEnemy", "GetEnemyType", "LoadMissionInfo", "GetCheckPointInfo",
        "IsEnemySourceNear", "GetCheckPointsCount", "UpdateInterfaceBuffers", "SetLevelTime",
        "SetBonus", "CommitCarSettings", "SmartBomb", "SetWindowPositionShop", "StopSounds",
        "PlayMusicNoLoop", "GetSoundVolume", "SetSoundVolume", "GetMusicVolume", "SetMusicVolume",
        "GetMouse", "SetMouse", "GetBrightness", "SetBrightness", "GetMusicName", "GetActionNames",
        "SetAssignKey", "SetAction", "GetCurrentMission", "SetCurrentMission", "SaveGame",
        "LoadGame", "GetSaves", "ChangeCheckpointPosition", "AutoSetting", "GetCurrentResolution",
        "DumpAIInfo", "SetDifficulty", "GetDifficult", "IsTimerStopped", "GetString", "GetInt",
        "SaveActions", "Execute"};
    EXPECT_EQ(Names(BuildScriptFunctionTables()[1]), expected);
}

TEST(ScriptTables, SecondGameTableKeepsItsOrder)
{
    const std::vector<std::string> expected = {
        "AddScore", "GetScore", "IsInTable", "SetScoreLine", "GetScoreLine", "PlayerShot", "Jump",
        "SetCursor", "EngineState", "GetCursor", "PlayVideo", "StopVideo", "UpdateScore",
        "UpdateTime", "ShowCheckPoint", "KillPlayer", "DamagePlayer", "SetShot", "SetMineShot",
        "IsRigid", "StartAnimation", "FindObject", "SetCurrentWeapon", "SetPrevWeapon",
        "SetNextWeapon", "GetRealCarInfo", "GetWindowPosition", "InitGameInterface",
        "UpdateGameInterface", "StopGlobalTimer", "StartGlobalTimer", "ClearGlobalTimer",
        "SetDifficult", "GetDifficulty", "GetPlayerDirection", "GetMoveDirection",
        "GetRotateDirection", "IsScoreFileDamaged", "IsSettingsFileDamaged"};
    EXPECT_EQ(Names(BuildScriptFunctionTables()[2]), expected);
}

TEST(ScriptTables, TheExtraTableHoldsTheFunctionsBeyondTheGameTables)
{
    const std::vector<std::string> expected = {"GetCheckPointPosition", "GetNearestEnemyPosition",
                                               "GetScreenPosition", "SaveScreenshot", "ClockMark",
                                               "GetEnemyPosition", "GetPlayerHealth", "GetPlayerSpeed",
                                               "PauseSounds", "GetEnemiesOnScreen", "GetCheckpointArrow",
                                               "GetCursorPosition", "PressKey", "MoveMouse"};
    EXPECT_EQ(Names(BuildScriptFunctionTables()[3]), expected);
}

TEST(ScriptTables, EveryExportedFunctionHasItsSlotAndNoNameRepeats)
{
    // An empty list means every exported function sits in some table. Any names it returns show up
    // in the failure message.
    EXPECT_EQ(FindUnplacedScriptFunctions(), std::vector<std::string>{});
    std::vector<std::string> all;
    // Each name is checked against all names seen so far across all four tables, so a name
    // repeated in a different table also fails. The streamed name shows which one is repeated.
    for (const SPLuaFunctionTable& table : BuildScriptFunctionTables())
        for (const std::string& name : Names(table)) {
            EXPECT_EQ(std::count(all.begin(), all.end(), name), 0) << name;
            all.push_back(name);
        }
}

// The calls that load a level, a screen or a save or write a file are counted by number in a
// step, not by its time (a slow machine takes longer over them): exactly these.
TEST(ScriptTables, TheCallsThatLoadOrWriteAreMarkedSo)
{
    std::vector<std::string> loading;
    for (const SPLuaFunctionTable& table : BuildScriptFunctionTables())
        for (const SPLuaFunction& entry : table)
            if (entry.time == EPCallTime::Loading)
                loading.push_back(entry.name);
    // Sorting by std::string order makes the check independent of table order and position; the
    // expected list is written already sorted.
    std::sort(loading.begin(), loading.end());
    const std::vector<std::string> expected = {"CreateInterface", "DeleteLevel", "InitLevel",   "LoadGame",
                                               "LoadMissionInfo", "SaveActions", "SaveGame",    "SaveScreenshot",
                                               "SetScoreLine",    "StartLevel",  "StopLevel"};
    EXPECT_EQ(loading, expected);
}

// The strict texts of every table raise the Lua argument error when they get something else
// than a text or a number, before anything else is looked at (here no subsystem exists);
// loose texts never raise.
TEST(ScriptTables, StrictTextsRaiseTheArgumentErrorAndLooseOnesDoNot)
{
    // The tables are copied, and each copy gets a trailing entry with null name and null function.
    // Only a pointer from data() reaches the Lua state, with no length, so this null entry is what
    // can mark where each table ends.
    std::vector<SPLuaFunctionTable> terminated = BuildScriptFunctionTables();
    for (SPLuaFunctionTable& table : terminated)
        table.push_back({nullptr, nullptr});
    // The pointers point into terminated, which is declared first and so outlives lua. Nothing is
    // pushed afterward, so the buffers are never reallocated.
    CPLuaTableState lua({terminated[0].data(), terminated[1].data(), terminated[2].data(), terminated[3].data()});
    // Each text is placed after "pcall(", so its first item is the global function and the rest
    // are its arguments. A Lua {} is a table, neither a text nor a number; "PlayVideo" alone
    // passes no argument at all.
    const struct { const char* call; bool raises; } cases[] = {   // pcall's arguments
        {"SendCommandByName, {}, 'c', ''", true},
        {"SendCommandByCategory, 'a', {}, ''", true},
        {"StringToPointer, {}", true},
        {"CheckString, {}", true},
        {"GetChildObject, nil, {}", true},
        {"SplitString, 'a b', {}", true},
        {"LoadRenderObject, {}, 20", true},
        {"LoadRenderObject, 'x.rdf', {}", true},
        {"Shot, {}", true},
        {"GetEnemyData, {}", true},
        {"PlaySpecialSound, {}", true},
        {"PlaySpecialSound3D, {}, 0, 0, 0", true},
        {"Execute, '', {}, ''", true},
        {"SetCurrentWeapon, nil, {}", true},
        {"PlayVideo, {}", true},
        {"PlayVideo", true},
        {"FindObject, nil, {}", true},
        {"SetCursor, nil, {}", true},
        {"StartAnimation, nil, {}", true},
        {"SetScoreLine, {}, 1, 0", true},
        {"SendCommandByObject, nil, {}, {}", false},   // no object: the texts are not read
        {"PlayVideo, 12", false},                      // a number is a text
        {"LockButton, nil, {}", false},
        {"UnlockButton, nil, {}", false},
        {"PlayMusic, {}", false},
        {"SetAnimation, nil, {}, 1, 0, -1", false},
        {"SetWindowVisible, nil, {}, true", false},
        {"GetWindowPosition, nil, {}", false},
        {"SaveLog, {}", false},
    };
    for (const auto& c : cases) {
        // pcall catches errors raised by the called function, so Run returns an empty string
        // whenever the chunk itself ran. A non-empty result stops the test and names the case.
        ASSERT_EQ(lua.Run(std::string("ok = pcall(") + c.call + ")"), "") << c.call;
        // ok holds pcall's first result, which is false only when the call raised. For example,
        // with "PlayVideo, 12" Lua turns the number into a text, nothing is raised, ok is true,
        // and that matches raises being false.
        EXPECT_EQ(lua.Flag("ok"), !c.raises) << c.call;
    }
}

} // namespace
