// PGameScriptHelpers.h - what the game's script functions share: the string table's texts, the
// eleven values of a car configuration, and commands to the menu script.
#pragma once
#include "gamedata/SPCarSettings.h"

#include <string>

class CPGameData;
struct lua_State;

// The text of key in the string table; a key the table lacks is added with an empty text.
const std::string& TableText(CPGameData& gameData, const std::string& key);

// Pushes the eleven values of settings in their members' order; answers 11.
int PushCarSettings(lua_State* L, const SPCarSettings& settings);
// Reads eleven values from index first on: names as loose texts (absent: empty), the count cut
// to an integer (absent: 0).
SPCarSettings CarSettingsArgs(lua_State* L, int first);

// Sends command with params to the script "gamemenu" (nothing without a script manager).
void SendToGameMenu(const std::string& command, const std::string& params);
// Sends "change_money" with the money written by "%f" to "gamemenu".
void ReportMoney(float money);
