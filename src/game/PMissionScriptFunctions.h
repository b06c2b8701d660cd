// PMissionScriptFunctions.h - the mission functions of the first game table: the mission
// description and its checkpoints, the enemy sources near the car, where and what the next
// enemy is, the enemy-type table and the bonuses dropped where enemies die.
//
// Random draws come from the project generator (core/PRandom); a remainder by 0 or less is 0.
// SetBonus reseeds the generator from the platform's millisecond clock, as every drop did; at a
// fixed frame delta from the game's clock in milliseconds, so that such a run repeats.
// Without a level: IsEnemySourceNear false, GetEnemyType and GetPositionForEnemy place at 0, 0
// (the latter answers false). A checkpoint index outside the mission is logged: no results
// from GetCheckPointInfo, no bonus, the empty type from GetEnemyType's fall-back.
#pragma once
#include "gamedata/IPMissionWorld.h"
#include "script/PScriptFunctions.h"

extern const SPLuaFunction g_missionScriptFunctions[];    // ends with a null name

// The mission reader's view of the running game: the AI task's prototypes and the current
// level's enemy-source objects.
class CPLiveMissionWorld : public IPMissionWorld {
public:
    bool IsValidEnemyType(const std::string& type) const override;
    bool HasLevel() const override;
    bool FindSource(const std::string& name, float& x, float& y, float& z) const override;
};
