// PGameData.h - the game's rules data for a whole run: the seven car-part tables, the string
// table, the shop's preset cars, the pending and active car settings, the money, the mission,
// the four difficulty coefficients and the score table.
//
// One object, created at start-up after the configuration registry and loaded once after
// "config.cfg" has been read (the coefficients depend on its "difficulty"). The part tables,
// the strings and the shop rows never change after loading; the rest is changed by the game's
// script functions, the player's car and the level. Every file is text in the engine's common
// syntax (comments, blocks, blank and section lines skipped; lines trimmed) except the score
// file; docs/game-data.md describes each. A file that cannot be read leaves its table empty
// (and its values as they were) with one log line; bad lines are logged with their number and
// read as far as they go. Names are kept as read: a part name no table holds is logged where
// a file gives it and is worth 0 in a price.
#pragma once
#include "core/PHashMap.h"
#include "core/PSingleton.h"
#include "gamedata/IPMissionWorld.h"
#include "gamedata/PPartTable.h"
#include "gamedata/PTableText.h"
#include "gamedata/SPCarSettings.h"
#include "gamedata/SPMissionData.h"
#include "gamedata/SPPartInfo.h"
#include "gamedata/SPScoreLine.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The difficulty coefficients; all 1.0 until a file or the hard mode sets them.
struct SPDifficultyCoefficients {
    float enemyLife = 1.0f;                      // times every enemy's life at its spawn
    float bonusChance = 1.0f;                    // times a checkpoint's bonus chance
    float damage = 1.0f;                         // times the damage the player's car takes
    float levelTime = 1.0f;                      // times the level time a script sets
};

// The files of the game data, in the order Load reads them ("Data\scores.dat" aside).
enum class EPGameDataFile {
    Coefficients, Weapons, Mines, Bumpers, SuperWeapons, Equipment, Armor, Engines, Player,
    Strings, Shop,
};

class CPGameData : public CPSingleton<CPGameData> {
public:
    static constexpr int kScoreLineCount = 12;

    CPGameData();                                // the defaults: empty tables and cars, money 0,
                                                 // mission 1, the default score table
    virtual ~CPGameData();

    // Reads every file, in this order: the coefficients, the seven part tables (w, m, b, sw,
    // e, a, d), the player's car, the strings, the score table, the shop. Always 0: a file
    // that fails leaves its defaults.
    int Load();

    static const char* GetFileName(EPGameDataFile file); // the game path Load reads
    // Takes text (length bytes) as the contents of that file, as Load does after reading it:
    // the file's table is replaced, the player's car becomes the pending and active settings,
    // the coefficients take the lines that hold numbers.
    void ReadText(EPGameDataFile file, const char* text, int length);

    // The part tables.
    const CPPartTable<SPWeaponInfo>&      GetWeapons() const { return m_weapons; }
    const CPPartTable<SPMineInfo>&        GetMines() const { return m_mines; }
    const CPPartTable<SPSuperWeaponInfo>& GetSuperWeapons() const { return m_superWeapons; }
    const CPPartTable<SPBumperInfo>&      GetBumpers() const { return m_bumpers; }
    const CPPartTable<SPEquipmentInfo>&   GetEquipment() const { return m_equipment; }
    const CPPartTable<SPArmorInfo>&       GetArmor() const { return m_armor; }
    const CPPartTable<SPEngineInfo>&      GetEngines() const { return m_engines; }
    // The table a car-settings name refers to; null for the super-weapon count.
    const IPPartTable* GetTableOf(EPCarField field) const;
    // True when some line of any of the seven tables has key as its key (exact comparison).
    bool IsPartKey(const std::string& key) const;
    const SPBumperInfo* FindByNameA(const std::string& key) const { return m_bumpers.Find(key); }
    const SPArmorInfo*  FindByNameB(const std::string& key) const { return m_armor.Find(key); }
    const SPEngineInfo* FindByNameC(const std::string& key) const { return m_engines.Find(key); }

    // The string table: display texts (CP1251 bytes) by key. The scripts' look-up adds a key
    // it does not find, with an empty text.
    CPHashMap<std::string>&       GetStrings() { return m_strings; }
    const CPHashMap<std::string>& GetStrings() const { return m_strings; }

    // The shop's preset cars, three per mission, in file order.
    const std::vector<SPCarSettings>& GetShopRows() const { return m_shopRows; }

    // The pending settings (edited in the shop) and the active ones (fitted to the car).
    SPCarSettings&       GetCarSettings() { return m_carSettings; }
    const SPCarSettings& GetCarSettings() const { return m_carSettings; }
    SPCarSettings&       GetRealCarSettings() { return m_realCarSettings; }
    const SPCarSettings& GetRealCarSettings() const { return m_realCarSettings; }
    void SetCarSettings(const SPCarSettings& settings) { m_carSettings = settings; } // pending
    void ResetCarSettings() { m_realCarSettings = m_carSettings; } // pending -> active
    // The price of a configuration: the prices of its parts, the super weapon's once per
    // charge. A name its table lacks costs 0 (logged once per name).
    float CalcCarCost(const SPCarSettings& settings) const;
    // Reads "DATA\player.dat" into the pending and the active settings; a file that cannot be
    // read, or that is no text (holds a zero byte), gives the empty car.
    void LoadPlayer();
    // Hard mode with a non-zero "difficulty" setting: all four 1.0. Otherwise the lines of
    // "DATA\coeff.dat": each line that holds a number sets its coefficient, the others keep
    // theirs (logged); a file that cannot be read keeps all four.
    void LoadCoefficients();

    const SPDifficultyCoefficients& GetCoefficients() const { return m_coefficients; }
    void SetCoefficients(const SPDifficultyCoefficients& values) { m_coefficients = values; }

    float GetMoney() const { return m_money; }
    void  SetMoney(float money) { m_money = money; }
    int   GetCurrentMission() const { return m_currentMission; }
    void  SetCurrentMission(int mission) { m_currentMission = mission; }
    int   GetScoreCounter() const { return m_scoreCounter; }
    void  SetScoreCounter(int score) { m_scoreCounter = score; }
    bool  IsDifficult() const { return m_difficult; }    // the game's hard mode
    void  SetDifficult(bool difficult) { m_difficult = difficult; }

    // Exactly kScoreLineCount lines, best first.
    std::vector<SPScoreLine>&       GetScoreTable() { return m_scoreTable; }
    const std::vector<SPScoreLine>& GetScoreTable() const { return m_scoreTable; }

    // --- The score table's file (PGameDataScores.cpp) ---
    static const char kScoreFileName[];          // "Data\scores.dat", scrambled
    // Makes room for score: -1 when it is not above the last line (nothing moves); otherwise
    // the lines from its place down move one line down (the last drops out) and the place is
    // answered. The line at the place keeps its old content until a script writes it; a score
    // equal to a line's goes below it.
    int GetScorePosition(int32_t score);
    // Writes the table to "Data\scores.dat" through the atomic writer; false (logged) when the
    // file cannot be written, which then stays as it was.
    bool SaveScores() const;
    std::string GetScoreLineName(int line) const; // "" for a line outside the table
    // True when the last load found "Data\scores.dat" but could not read it (the default table
    // stands, and the next save replaces the file).
    bool IsScoreFileDamaged() const { return m_scoreFileDamaged; }
    // The table in the file's unscrambled bytes: kScoreLineCount records of (32-bit length,
    // name bytes, 32-bit score), little-endian, nothing else.
    static std::vector<uint8_t> ScoreBytes(const std::vector<SPScoreLine>& lines);
    // Reads unscrambled score-file bytes into lines: true only for exactly kScoreLineCount
    // whole records and no byte after them; otherwise false and lines untouched.
    static bool ReadScoreBytes(const uint8_t* data, size_t size, std::vector<SPScoreLine>& lines);

    // Money as a whole number: cut toward zero and held to the 32-bit range (NaN is 0).
    static int32_t MoneyToInt(float money);

    // The mission last loaded: its checkpoints, and its enemy sources by group name.
    std::vector<SPCheckPoint>&                 GetCheckPoints() { return m_checkPoints; }
    CPHashMap<std::vector<SPEnemySource>>&     GetEnemySources() { return m_enemySources; }
    // Reads the mission description "Data\Levels\<name>" (no extension added; docs/missions.md)
    // into the checkpoints and the enemy sources. false (logged) when the mission cannot be
    // played: a file that cannot be read leaves no checkpoint and the sources as they were,
    // memory running out while it is read (logged) leaves both as they were; an
    // empty or cut one without a single checkpoint line is read as far as it goes. Without a level no source is kept; a source
    // naming an object the level lacks lies at zero. Lists whose percentages do not add up to
    // 100, unknown enemy types and bad numbers are logged and read as far as they go.
    bool LoadMissionInfo(const std::string& name, const IPMissionWorld& world);

private:
    bool LoadFile(EPGameDataFile file);          // false (logged, table cleared) when unreadable
    void ClearFileData(EPGameDataFile file);
    void LoadScores();                           // "Data\scores.dat": the score table's file
    template <class R> void ReadPartTable(CPPartTable<R>& table, const char* text, int length,
                                          const std::string& fileName);
    void ReadStrings(const char* text, int length);
    void ReadShop(const char* text, int length);
    void ReadPlayer(const char* text, int length);
    void ReadCoefficients(const char* text, int length);
    void ApplyPlayer(const SPCarSettings& settings);
    // Logs the name that field of settings gives when its table does not hold it.
    void CheckPartName(const SPCarSettings& settings, EPCarField field, const SPDataLine& where) const;

    std::vector<SPScoreLine>              m_scoreTable;
    CPPartTable<SPWeaponInfo>             m_weapons;
    CPPartTable<SPMineInfo>               m_mines;
    CPPartTable<SPSuperWeaponInfo>        m_superWeapons;
    CPPartTable<SPBumperInfo>             m_bumpers;
    CPPartTable<SPEquipmentInfo>          m_equipment;
    CPPartTable<SPArmorInfo>              m_armor;
    CPPartTable<SPEngineInfo>             m_engines;
    SPCarSettings                         m_carSettings;         // pending
    SPCarSettings                         m_realCarSettings;     // active
    float                                 m_money = 0.0f;
    std::vector<SPCheckPoint>             m_checkPoints;
    CPHashMap<std::vector<SPEnemySource>> m_enemySources;
    CPHashMap<std::string>                m_strings;
    int                                   m_currentMission = 1;
    std::vector<SPCarSettings>            m_shopRows;
    SPDifficultyCoefficients              m_coefficients;
    int                                   m_scoreCounter = 0;
    bool                                  m_difficult = false;
    bool                                  m_scoreFileDamaged = false;
    mutable std::set<std::string>         m_unpricedReported;    // "<field>|<name>" logged
};
