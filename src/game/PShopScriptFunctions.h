// PShopScriptFunctions.h - the shop's functions of the first game table and the car-settings
// and hard-mode functions of the second.
//
// Part information: GetWeaponInfo, GetMineInfo, GetSuperWeaponInfo, GetBumperInfo,
// GetEquipmentInfo, GetArmorInfo, GetEngineInfo (key) answer the record's fields in file order,
// the name and description keys as their string-table texts (12, 11, 4, 5, 5, 5 and 9 values);
// a key the table lacks answers nothing (logged).
// Part lists: Get...Names () answer n and {key, ...}: the keys of the table's lines in file order
// whose availability mission is at most the current mission (15 in hard mode), without the parts
// fitted in the pending settings; the super-weapon list is empty while the pending count is 3 or
// more.
// IsValidGameDataName (name): true when any part table holds the key.
// GetCarInfo () / SetCarInfo (11 values): the pending settings. CommitCarSettings: pending to
// active. InitPlayer: reads "DATA\player.dat" again. GetRealCarInfo (): the active settings.
// AutoSetting: the most expensive shop row of the current mission's rows (from its last row
// back) that the money plus the pending car's value pays for becomes the pending settings.
// SetMoney (m) tells "gamemenu" "change_money"; GetMoney () the money cut toward zero.
// SmartBomb: with an active super-weapon charge, spawns "super", uses the charge and tells
// "gamemenu" "update_game_interface".
// GetCurrentMission / SetCurrentMission, SetKills (score counter).
// SetDifficulty (n) sets the "difficulty" setting; GetDifficulty () answers it as a boolean.
// SetDifficult (on) sets the game's hard mode and reloads the coefficients; GetDifficult ()
// answers the hard mode as 1 or 0.
#pragma once
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_shopScriptFunctions[];     // ends with a null name
