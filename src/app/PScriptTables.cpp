#include "app/PScriptTables.h"

#include "AI/PAIScriptFunctions.h"
#include "app/PAppScriptFunctions.h"
#include "Render/PRenderScriptFunctions.h"
#include "Render/textures/PVideoScriptFunctions.h"
#include "Input/PInputScriptFunctions.h"
#include "Sound/PSoundScriptFunctions.h"
#include "game/PGameInterfaceScriptFunctions.h"
#include "game/PMissionScriptFunctions.h"
#include "game/PSaveScriptFunctions.h"
#include "game/PScoreScriptFunctions.h"
#include "game/PShopScriptFunctions.h"
#include "game/PTimerScriptFunctions.h"
#include "interface/PInterfaceScriptFunctions.h"
#include "physics/PPhysicsScriptFunctions.h"
#include "scene/PSceneScriptFunctions.h"
#include "script/PScriptGameFunctions.h"
#include "script/PScriptHostFunctions.h"
#include "world/player/PCarScriptFunctions.h"
#include "world/level/PLevelScriptFunctions.h"

#include <map>
#include <set>

namespace {

// One place of an ordered table: the name scripts call, and the exported function it
// registers when that has another name.
struct SPSlot {
    const char* name;
    const char* source = nullptr;
};

// Every subsystem's exported table.
const SPLuaFunction* const kExports[] = {
    g_scriptHostFunctions,
    g_sceneScriptFunctions,
    g_renderScriptFunctions,
    g_videoScriptFunctions,
    g_soundScriptFunctions,
    g_interfaceScriptFunctions,
    g_interfaceGameFunctions,
    g_scriptGameFunctions,
    g_renderGameFunctions,
    g_soundGameFunctions,
    g_inputGameFunctions,
    g_gameInterfaceScriptFunctions,
    g_levelScriptFunctions,
    g_aiScriptFunctions,
    g_missionScriptFunctions,
    g_physicsScriptFunctions,
    g_carScriptFunctions,
    g_shopScriptFunctions,
    g_scoreScriptFunctions,
    g_saveScriptFunctions,
    g_timerScriptFunctions,
    g_appScriptFunctions,
};

const std::vector<SPSlot> kGlobalObjectOrder = {
    {"GetDeltaTime"}, {"AddRef"}, {"DumpObjects"}, {"Release"}, {"SendCommandByName"},
    {"SendCommandByObject"}, {"SendCommandByCategory"}, {"SetNextCommand"}, {"GetCurrentCommand"},
    {"GetCurrentParams"}, {"PointerToString"}, {"StringToPointer"}, {"SetPTransformation"},
    {"CheckString"}, {"GetChildObject"}, {"SetVisible"}, {"SetCollision"}, {"SplitString"},
    {"LoadRenderObject"}, {"DrawDynamicObject"}, {"SetAnimation"}, {"GetParentObject"},
    {"ActivateObject"}, {"DeactivateObject"}, {"SetFade"}, {"LockButton"}, {"UnlockButton"},
    {"KillAllTasks"}, {"ToInt"}, {"PlayMusic"},
    // Beyond the thirty: a scene camera for a layer, which sprites face (menu backgrounds and the
    // model viewer, before a level's chase camera exists).
    {"SetViewCamera"},
    // Sets a model alight (its nodes with a flame type burn), for scenes without weapons.
    {"AddFlame"},
};

// The first game table: levels, camera, rays and shots; interfaces and texts; the shop, money
// and car settings; missions, checkpoints and enemies; sound, music, options and key bindings;
// save games. Two slots register global-object functions a second time under other names.
const std::vector<SPSlot> kGameOrder = {
    {"SetKills"}, {"GetChar"}, {"GetAICount"}, {"InitPlayer"}, {"Shot"}, {"GetEnemyData"},
    {"StopScript"}, {"CrossPlayerRay"}, {"ClearTimer"}, {"SetActions"}, {"PlaySpecialSound3D"},
    {"PlaySpecialSound"}, {"UpdateInterface"}, {"CreateInterface"}, {"ActivateInterface"},
    {"DeactivateInterface", "DeactivateObject"}, {"SetDefaultCamera"}, {"InitLevel"},
    {"StartLevel"}, {"StopLevel"}, {"DeleteLevel"}, {"SetCameraPos"}, {"SetCameraZAngle"},
    {"SetCarParams"}, {"SetWeaponPos"}, {"CrossInterfaceRay"}, {"GetWeaponInfo"}, {"GetMineInfo"},
    {"GetSuperWeaponInfo"}, {"GetBumperInfo"}, {"GetEquipmentInfo"}, {"GetArmorInfo"},
    {"GetEngineInfo"}, {"GetWeaponNames"}, {"GetMineNames"}, {"GetSuperWeaponNames"},
    {"GetBumperNames"}, {"GetEquipmentNames"}, {"GetArmorNames"}, {"GetEngineNames"},
    {"SetWindowVisible"}, {"SetWindowPosition"}, {"SetText"}, {"SetTextString"}, {"SaveLog"},
    {"GetCarInfo"}, {"SetCarInfo"}, {"SetMoney"}, {"GetMoney"}, {"IsValidGameDataName"},
    {"AddEnemy"}, {"GetPlayerPosition"}, {"GetPositionForEnemy"}, {"GetEnemyType"},
    {"LoadMissionInfo"}, {"GetCheckPointInfo"}, {"IsEnemySourceNear"}, {"GetCheckPointsCount"},
    {"UpdateInterfaceBuffers"}, {"SetLevelTime"}, {"SetBonus"}, {"CommitCarSettings"},
    {"SmartBomb"}, {"SetWindowPositionShop"}, {"StopSounds"}, {"PlayMusicNoLoop"},
    {"GetSoundVolume"}, {"SetSoundVolume"}, {"GetMusicVolume"}, {"SetMusicVolume"}, {"GetMouse"},
    {"SetMouse"}, {"GetBrightness"}, {"SetBrightness"}, {"GetMusicName"}, {"GetActionNames"},
    {"SetAssignKey"}, {"SetAction"}, {"GetCurrentMission"}, {"SetCurrentMission"}, {"SaveGame"},
    {"LoadGame"}, {"GetSaves"}, {"ChangeCheckpointPosition"}, {"AutoSetting"},
    {"GetCurrentResolution"}, {"DumpAIInfo"}, {"SetDifficulty"}, {"GetDifficult"},
    {"IsTimerStopped"}, {"GetString"}, {"GetInt", "ToInt"}, {"SaveActions"}, {"Execute"},
};

// The second game table: scores, the player's car, game state, timers, video, objects and the
// game interface.
const std::vector<SPSlot> kGameOrder2 = {
    {"AddScore"}, {"GetScore"}, {"IsInTable"}, {"SetScoreLine"}, {"GetScoreLine"}, {"PlayerShot"},
    {"Jump"}, {"SetCursor"}, {"EngineState"}, {"GetCursor"}, {"PlayVideo"}, {"StopVideo"},
    {"UpdateScore"}, {"UpdateTime"}, {"ShowCheckPoint"}, {"KillPlayer"}, {"DamagePlayer"},
    {"SetShot"}, {"SetMineShot"}, {"IsRigid"}, {"StartAnimation"}, {"FindObject"},
    {"SetCurrentWeapon"}, {"SetPrevWeapon"}, {"SetNextWeapon"}, {"GetRealCarInfo"},
    {"GetWindowPosition"}, {"InitGameInterface"}, {"UpdateGameInterface"}, {"StopGlobalTimer"},
    {"StartGlobalTimer"}, {"ClearGlobalTimer"}, {"SetDifficult"}, {"GetDifficulty"},
    {"GetPlayerDirection"}, {"GetMoveDirection"}, {"GetRotateDirection"},
    // Beyond the table: whether the score file and the settings file read at start-up were
    // damaged (the score and options screens say so).
    {"IsScoreFileDamaged"}, {"IsSettingsFileDamaged"},
};

// Beyond the two game tables: the checkpoint, enemy and screen positions the level answers
// (for steering and aiming from scripts), the car's health and speed, the program's screenshots and
// start-up clock, the pause of the game's sounds; where things fall on the screen (the enemies
// projected into the view, walls or not, the checkpoint arrow, the cursor) and the keys and mouse
// moved as a person does, for scripts that play the game as one.
const std::vector<SPSlot> kExtraOrder = {
    {"GetCheckPointPosition"}, {"GetNearestEnemyPosition"}, {"GetScreenPosition"}, {"SaveScreenshot"},
    {"ClockMark"}, {"GetEnemyPosition"}, {"GetPlayerHealth"}, {"GetPlayerSpeed"},
    // The game's pause holding the game's sounds.
    {"PauseSounds"},
    {"GetEnemiesOnScreen"}, {"GetCheckpointArrow"}, {"GetCursorPosition"}, {"PressKey"}, {"MoveMouse"},
};

const char* SourceOf(const SPSlot& slot) { return slot.source ? slot.source : slot.name; }

std::map<std::string, SPLuaFunction> CollectExports()
{
    std::map<std::string, SPLuaFunction> exports;
    for (const SPLuaFunction* table : kExports)
        for (const SPLuaFunction* entry = table; entry->name; ++entry)
            exports[entry->name] = *entry;
    return exports;
}

SPLuaFunctionTable Assemble(const std::vector<SPSlot>& slots, const std::map<std::string, SPLuaFunction>& exports)
{
    SPLuaFunctionTable table;
    for (const SPSlot& slot : slots) {
        auto found = exports.find(SourceOf(slot));
        if (found != exports.end())
            table.push_back({slot.name, found->second.function, found->second.time});
    }
    return table;
}

} // namespace

std::vector<SPLuaFunctionTable> BuildScriptFunctionTables()
{
    const auto exports = CollectExports();
    return {Assemble(kGlobalObjectOrder, exports), Assemble(kGameOrder, exports),
            Assemble(kGameOrder2, exports), Assemble(kExtraOrder, exports)};
}

std::vector<std::string> FindUnplacedScriptFunctions()
{
    std::set<std::string> placed;
    for (const auto* slots : {&kGlobalObjectOrder, &kGameOrder, &kGameOrder2, &kExtraOrder})
        for (const SPSlot& slot : *slots)
            placed.insert(SourceOf(slot));
    std::vector<std::string> unplaced;
    for (const auto& entry : CollectExports())
        if (!placed.count(entry.first))
            unplaced.push_back(entry.first);
    return unplaced;
}
