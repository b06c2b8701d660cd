// SPMissionData.h - the records of a mission description: its checkpoints with the enemies and
// bonuses they bring, and the enemy sources of the level grouped by checkpoint. CPGameData
// holds the mission last loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One entry of a chance list: drawn by a roll r in 0..99 when low <= r < high.
struct SPChanceEntry {
    std::string name;                            // an enemy type or a bonus prototype
    int32_t     low = 0;                         // the running percentage before the entry
    int32_t     high = 0;                        // and after it
};

struct SPCheckPoint {
    float                      value = 0.0f;     // for the scripts
    int32_t                    integer1 = 0;     // for the scripts
    int32_t                    integer2 = 0;
    int32_t                    integer3 = 0;
    std::vector<SPChanceEntry> enemies;          // the types that may appear meanwhile
    int32_t                    bonusChance = 0;  // percent, times the bonus-chance coefficient
    std::vector<SPChanceEntry> bonuses;          // bonus prototypes that may be dropped
};

struct SPEnemySource {
    float                      x = 0.0f;         // the position of the level's source object
    float                      y = 0.0f;
    float                      z = 0.0f;
    bool                       flag = false;     // the scripts select sources by it
    float                      reserved = 0.0f;  // read, used by nothing
    std::vector<SPChanceEntry> enemies;
};
