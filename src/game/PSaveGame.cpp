/*
 * Saves and loads the game's state as files in the saves folder. SaveGame copies the game data
 * into an SPSaveGame, which SaveGameBytes serializes and CPFileWriter writes. LoadGame goes
 * through ReadSaveFile and ReadSaveGameBytes into a local record and applies it only once the
 * whole file has parsed. GetSaveTitles reads every slot the same way just for its title.
 * SaveGameBytes and ReadSaveGameBytes must keep the identical field order, with kCarFields driving
 * the car part of both.
 */
#include "game/PSaveGame.h"

#include "base/PByteReader.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PFileWriter.h"
#include "gamedata/PGameData.h"
#include "platform/IPPlatform.h"
#include "platform/PPathResolver.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

constexpr EPLogTag kTag = EPLogTag::SaveGame;
const char kSaveFolder[] = "DATA\\Saves";
const char kAutosaveFile[] = "save13.sav";
const char kAutosaveKey[] = "autosave";
// The longest save file read: some forty times one of the game's (under 400 bytes: a title and
// the car's part names).
constexpr uint32_t kMaxFileBytes = 16 * 1024;
// "МИССИЯ %02d" in CP1251.
const char kMissionFormat[] = "\xCC\xC8\xD1\xD1\xC8\xDF %02d";

// One form of a save's path for every open and every log line: "DATA\Saves\<name>".
std::string SavePath(const std::string& name) { return std::string(kSaveFolder) + "\\" + name; }
// Slot 3 gives "save3.sav".
std::string SlotFileName(int slot) { return "save" + std::to_string(slot) + ".sav"; }

bool MakeSaveFolder()
{
    std::string path;
    // The relative folder is first turned into a writable path; failing that, nothing is saved.
    if (!ResolveWritePath(kSaveFolder, path))
        return false;
    std::error_code error;
    // The error_code overload does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(path, error);
    if (error) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: the folder [%s] cannot be made: %s", GetLogTagName(kTag), kSaveFolder, error.message().c_str());
        return false;
    }
    return true;
}

// The save file's bytes when it loads and reads whole; false (damage logged) otherwise.
bool ReadSaveFile(const std::string& path, SPSaveGame& save)
{
    CPFile file(path, true);
    file.SetMaxLength(kMaxFileBytes);
    // A missing file fails here without a log line; only a file that loads but does not parse is
    // logged below.
    if (FAILED(file.Load()))
        return false;
    if (ReadSaveGameBytes(reinterpret_cast<const uint8_t*>(file.GetData()), file.GetLength(), save))
        return true;
    GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] is damaged (not sixteen whole fields); it is not loaded", GetLogTagName(kTag), path.c_str());
    return false;
}

} // namespace

std::vector<uint8_t> SaveGameBytes(const SPSaveGame& save)
{
    // With an empty path, the writer serves only as a byte buffer, which GetBuffer hands back.
    CPFileWriter writer(std::string(), true);
    writer.WriteString(save.title);
    writer.WriteInt(save.money);
    writer.WriteInt(save.mission);
    // This field walk mirrors the one in ReadSaveGameBytes; changing either one alone breaks every
    // existing file.
    for (const SPRecordField<SPCarSettings>& field : kCarFields) {
        if (field.text)
            writer.WriteString(save.car.*field.text);
        else
            writer.WriteInt(save.car.*field.integer);
    }
    writer.WriteInt(save.score);
    writer.WriteInt(save.difficult);
    return writer.GetBuffer();
}

bool ReadSaveGameBytes(const uint8_t* data, size_t size, SPSaveGame& save)
{
    CPByteReader reader(data, size);
    // Parsing into a local copy keeps the caller's save unchanged when any read fails.
    SPSaveGame read;
    read.title = reader.ReadString();
    read.money = reader.ReadInt();
    read.mission = reader.ReadInt();
    for (const SPRecordField<SPCarSettings>& field : kCarFields) {
        if (field.text)
            read.car.*field.text = reader.ReadString();
        else
            read.car.*field.integer = reader.ReadInt();
    }
    read.score = reader.ReadInt();
    read.difficult = reader.ReadInt();
    // Both a short file and leftover bytes are refused. For example, a file with one extra int has
    // four bytes remaining.
    if (reader.HasFailed() || reader.GetRemaining() != 0)
        return false;
    save = std::move(read);
    return true;
}

bool IsSaveFileName(const std::string& name, const char* function)
{
    const bool refused = name.empty() || name == "." || name == ".." ||
                         name.find_first_of(std::string("\\/:\0", 4)) != std::string::npos;
    if (refused)
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: the save name \"%s\" is no bare file name; refused", function, name.c_str());
    return !refused;
}

std::string MakeSaveTitle(const std::string& fileName, CPGameData& gameData, const SPLocalTime& now)
{
    // Only the exact autosave name gets the string-table title; operator[] adds the key if it is
    // missing.
    if (fileName == kAutosaveFile)
        return gameData.GetStrings()[kAutosaveKey];
    char mission[64];
    // Missions are padded to at least two digits, so mission 7 prints as "07".
    std::snprintf(mission, sizeof(mission), kMissionFormat, gameData.GetCurrentMission());
    char title[160];
    // Hour 9 and minute 5 print as "09:05"; the year is printed in full.
    std::snprintf(title, sizeof(title), "%s - %02d:%02d, %02d/%02d/%d", mission, now.hour, now.minute,
                  now.day, now.month, now.year);
    return title;
}

bool SaveGame(CPGameData& gameData, const std::string& name)
{
    // The name is checked first, so a refused name never creates the folder.
    if (!IsSaveFileName(name, "SaveGame") || !MakeSaveFolder())
        return false;
    SPSaveGame save;
    save.title = MakeSaveTitle(name, gameData, GetPlatform().GetClock().GetLocalTime());
    // The money is converted to an int by MoneyToInt before being stored.
    save.money = CPGameData::MoneyToInt(gameData.GetMoney());
    save.mission = gameData.GetCurrentMission();
    save.car = gameData.GetRealCarSettings();
    save.score = gameData.GetScoreCounter();
    save.difficult = gameData.IsDifficult() ? 1 : 0;
    const std::vector<uint8_t> bytes = SaveGameBytes(save);
    // Writing to the real path happens only here, after all fields are already serialized.
    CPFileWriter writer(SavePath(name), true);
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    if (FAILED(writer.Save())) {
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be written; the previous save stays", GetLogTagName(kTag), SavePath(name).c_str());
        return false;
    }
    return true;
}

bool LoadGame(CPGameData& gameData, const std::string& name)
{
    // What may run out of memory comes first: the file and the coefficients of its difficulty.
    // Should it, the difficulty and its coefficients are put back and nothing else was touched.
    const bool difficult = gameData.IsDifficult();
    // The copies are taken before the try block so that the catch can put them back.
    const SPDifficultyCoefficients coefficients = gameData.GetCoefficients();
    SPSaveGame save;
    try {
        if (!IsSaveFileName(name, "LoadGame") || !ReadSaveFile(SavePath(name), save))
            return false;
        // Only exactly 1 selects hard mode; any other stored value means normal mode.
        gameData.SetDifficult(save.difficult == 1);
        // This must follow SetDifficult so that the coefficients of the new difficulty are the
        // ones loaded.
        gameData.LoadCoefficients();
    } catch (const std::bad_alloc&) {
        gameData.SetDifficult(difficult);
        gameData.SetCoefficients(coefficients);
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: \"%s\" ran out of memory while it loaded; the game stays as it was", GetLogTagName(kTag),
                        name.c_str());
        return false;
    }
    // Taken whole, without allocating.
    gameData.SetMoney(static_cast<float>(save.money));
    gameData.SetCurrentMission(save.mission);
    // The save is discarded afterwards, so its car strings are moved rather than copied.
    gameData.GetRealCarSettings() = std::move(save.car);
    gameData.SetScoreCounter(save.score);
    return true;
}

std::vector<std::string> GetSaveTitles()
{
    std::vector<std::string> titles;
    // Slot k lands in titles[k - 1], giving positions 0 to 12.
    for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
        SPSaveGame save;
        // An empty title keeps a missing or damaged slot in its place, so later slots do not
        // shift.
        titles.push_back(ReadSaveFile(SavePath(SlotFileName(slot)), save) ? save.title : std::string());
    }
    return titles;
}
