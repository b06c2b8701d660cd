// IPMissionWorld.h - what reading a mission description needs from the layers above the game
// data: the enemy types the AI task knows and the enemy-source objects of the loaded level.
// The mission functions (game/PMissionScriptFunctions.cpp) answer from the AI task and the
// current level; tests answer from tables.
#pragma once
#include <string>

class IPMissionWorld {
public:
    virtual ~IPMissionWorld() = default;
    // True when the AI task has a prototype of the type (exact, case-sensitive).
    virtual bool IsValidEnemyType(const std::string& type) const = 0;
    // True while a level is loaded.
    virtual bool HasLevel() const = 0;
    // The position of the level's enemy-source object of that name; false when it has none.
    virtual bool FindSource(const std::string& name, float& x, float& y, float& z) const = 0;
};
