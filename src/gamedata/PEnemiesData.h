// PEnemiesData.h - the enemy-type table: five values per enemy type, read at start-up from
// "data\enemies.dat" for the scripts.
//
// A line is the type name, a blank, and the five values separated by ";" (double quotes group
// a field; a blank outside quotes ends the data). Type names are compared exactly; a later
// line for a type replaces the earlier one. Read-only after loading, except that a look-up of
// a type the file lacks adds a default record (two 0.0, three empty texts).
#pragma once
#include "core/PHashMap.h"
#include "core/PSingleton.h"
#include "gamedata/SPEnemyData.h"

#include <string>

class CPEnemiesData : public CPSingleton<CPEnemiesData> {
public:
    CPEnemiesData();                             // an empty table
    virtual ~CPEnemiesData();

    // Reads the file into the table. 0, or E_FAIL when it cannot be read (logged; the table
    // stays empty). Bad lines are logged with their number and read as far as they go.
    int Load(const std::string& fileName);
    // Takes text (length bytes) as the contents of the file named source (for log lines).
    void Read(const char* text, int length, const std::string& source);

    // The record of type, added as a default record when the table lacks it.
    SPEnemyData& GetEnemyData(const std::string& type) { return m_types[type]; }
    const SPEnemyData* Find(const std::string& type) const { return m_types.Find(type); }
    const CPHashMap<SPEnemyData>& GetTypes() const { return m_types; }

private:
    CPHashMap<SPEnemyData> m_types;
};
