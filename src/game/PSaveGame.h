// PSaveGame.h - the thirteen save slots: writing, reading and listing save files.
//
// A save file "DATA\Saves\<name>" holds, little-endian and scrambled as a whole by the data-file
// writer, sixteen fields: the title (string), the money (int, cut toward zero and held to the
// 32-bit range), the mission (int), the eleven values of the active car settings in their
// members' order (strings, the super-weapon count an int), the score counter (int) and the hard
// mode (int, 1 when set). A string is a 32-bit length and its bytes (CP1251), no terminator.
// docs/save-games.md describes the file.
//
// Slot k (1 to 13) is "save<k>.sav"; "save13.sav" is the autosave, titled with the string-table
// text of "autosave". Other saves are titled "МИССИЯ <mission> - hh:mm, dd/mm/yyyy" from the
// platform clock's local time.
//
// Names are bare file names: an empty name, "." or "..", or one holding "\", "/" or ":" is
// refused with a log line. Loading reads all sixteen fields first and takes them only from a
// whole file with no byte left over; otherwise nothing changes and one log line names the file.
#pragma once
#include "gamedata/SPCarSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPGameData;
struct SPLocalTime;

struct SPSaveGame {
    std::string   title;
    int32_t       money = 0;
    int32_t       mission = 0;
    SPCarSettings car;                           // the active settings
    int32_t       score = 0;                     // the score counter
    int32_t       difficult = 0;                 // 1: hard mode
};

constexpr int kSaveSlotCount = 13;               // slot 13 is the autosave

// The unscrambled bytes of a save file.
std::vector<uint8_t> SaveGameBytes(const SPSaveGame& save);
// Reads unscrambled save-file bytes: true only for all sixteen fields whole and no byte after
// them; save is then filled, otherwise untouched.
bool ReadSaveGameBytes(const uint8_t* data, size_t size, SPSaveGame& save);

// True for a bare file name; logs and answers false otherwise (function names the caller).
bool IsSaveFileName(const std::string& name, const char* function);
// The title a save under that file name gets now.
std::string MakeSaveTitle(const std::string& fileName, CPGameData& gameData, const SPLocalTime& now);

// Writes the game data's state to "DATA\Saves\<name>" (the folder made when missing); false
// (logged) when the name is refused or the file cannot be written, which then stays as it was.
bool SaveGame(CPGameData& gameData, const std::string& name);
// Reads "DATA\Saves\<name>" into the money, mission, active settings, score counter and hard
// mode, then reloads the coefficients. false when the name is refused, the file is missing
// (silent) or damaged (logged), or memory runs out while it loads (logged); nothing changes
// then. The pending settings are never touched.
bool LoadGame(CPGameData& gameData, const std::string& name);
// The titles of slots 1 to 13; "" for a slot that LoadGame would refuse.
std::vector<std::string> GetSaveTitles();
