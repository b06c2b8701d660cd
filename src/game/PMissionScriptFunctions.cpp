#include "game/PMissionScriptFunctions.h"

#include "AI/AI_Task.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"
#include "platform/IPPlatform.h"
#include "platform/math/PD3DXVector.h"
#include "script/PLuaArgs.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <cmath>

namespace {

constexpr float kNearFrom = 60.0f;               // a source is near strictly between these
constexpr float kNearTo = 70.0f;
constexpr float kDespawnFactor = 1.05f;
constexpr float kBorderMargin = 20.0f;
constexpr float kMovingSpeed = 2.0f;
constexpr int   kPlaceTries = 10;

// One draw of the generator divided by k; 0 when k is 0 or less (the draw is still taken, so
// the sequence does not depend on k).
int RandMod(int k)
{
    const int r = Rand();
    return k > 0 ? r % k : 0;
}

// The seed of a bonus drop: the platform's millisecond clock; at a fixed frame delta the game's
// own clock in milliseconds instead, so that such a run repeats whatever the wall clock says.
uint32_t BonusSeed()
{
    if (CPGlobalTimer::GetFixedDelta() > 0.0)
        return static_cast<uint32_t>(std::fmod(g_totalTime * 1000.0, 4294967296.0));
    return GetPlatform().GetClock().TimeGetTime();
}

// A number cut toward zero into an int (out of range and NaN: 0).
int Cut(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? int(value) : 0;
}

// The first entry with low <= r < high; null when none.
const SPChanceEntry* Draw(const std::vector<SPChanceEntry>& list, int r)
{
    for (const SPChanceEntry& entry : list)
        if (entry.low <= r && r < entry.high)
            return &entry;
    return nullptr;
}

CPPlayer* Car()
{
    CPLevel* level = CPLevel::GetInstance();
    return level ? level->GetPlayer().Get() : nullptr;
}

// Checkpoint i of the loaded mission; null (logged with the function's name) outside it.
const SPCheckPoint* CheckPoint(int64_t i, const char* function)
{
    CPGameData* data = CPGameData::GetInstance();
    if (data && i >= 0 && uint64_t(i) < data->GetCheckPoints().size())
        return &data->GetCheckPoints()[size_t(i)];
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Game, "%s: the mission has no checkpoint %lld\n", function, static_cast<long long>(i));
    return nullptr;
}

// The sources of the group whose flag equals flag and whose distance to the car lies strictly
// between 60 and 70, in the group's order.
std::vector<const SPEnemySource*> NearSources(const std::string& group, bool flag)
{
    std::vector<const SPEnemySource*> near;
    CPGameData* data = CPGameData::GetInstance();
    const CPPlayer* car = Car();
    const std::vector<SPEnemySource>* sources = data ? data->GetEnemySources().Find(group) : nullptr;
    if (!car || !sources)
        return near;
    const Vec3& p = car->GetPosition();
    for (const SPEnemySource& source : *sources) {
        const float d = Vec3(source.x, source.y, source.z).distance(p);
        if (source.flag == flag && d > kNearFrom && d < kNearTo)
            near.push_back(&source);
    }
    return near;
}

std::string LooseArg(lua_State* L, int index)
{
    std::string text;
    LooseText(L, index, text);
    return text;
}

int LoadMissionInfo(lua_State* L)
{
    const std::string name = LooseArg(L, 1);
    CPGameData* data = CPGameData::GetInstance();
    // false: the mission cannot be played (logged); the campaign tells the player.
    lua_pushboolean(L, data && data->LoadMissionInfo(name, CPLiveMissionWorld()));
    return 1;
}

int GetCheckPointsCount(lua_State* L)
{
    CPGameData* data = CPGameData::GetInstance();
    lua_pushnumber(L, data ? double(data->GetCheckPoints().size()) : 0.0);
    return 1;
}

// (i) -> integer 1, 2, 3, value.
int GetCheckPointInfo(lua_State* L)
{
    const SPCheckPoint* point = CheckPoint(IntegerArg(L, 1), "GetCheckPointInfo");
    if (!point)
        return 0;
    lua_pushnumber(L, point->integer1);
    lua_pushnumber(L, point->integer2);
    lua_pushnumber(L, point->integer3);
    lua_pushnumber(L, point->value);
    return 4;
}

// (flag, group) -> near.
int IsEnemySourceNear(lua_State* L)
{
    const bool flag = lua_toboolean(L, 1) != 0;
    lua_pushboolean(L, !NearSources(LooseArg(L, 2), flag).empty());
    return 1;
}

// (n, flag) -> type, found, x, y: from a near source of group n when there is one, else from
// checkpoint n - 1's list at the car.
int GetEnemyType(lua_State* L)
{
    const std::string group = LooseArg(L, 1);
    const int64_t checkPoint = int64_t(IntegerArg(L, 1)) - 1;   // INT_MIN - 1 stays below
    const bool flag = lua_toboolean(L, 2) != 0;
    const std::vector<const SPEnemySource*> near = NearSources(group, flag);
    const SPChanceEntry* drawn = nullptr;
    float x = 0.0f, y = 0.0f;
    if (!near.empty()) {
        const SPEnemySource* source = near[size_t(RandMod(int(near.size())))];
        drawn = Draw(source->enemies, RandMod(100));
        x = source->x;
        y = source->y;
    } else {
        const int r = RandMod(100);
        if (const SPCheckPoint* point = CheckPoint(checkPoint, "GetEnemyType"))
            drawn = Draw(point->enemies, r);
        if (const CPPlayer* car = Car()) {
            x = car->GetPosition().x;
            y = car->GetPosition().y;
        }
    }
    const std::string type = drawn ? drawn->name : std::string();
    lua_pushlstring(L, type.data(), type.size());
    lua_pushboolean(L, !near.empty());
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 4;
}

// (type, ignored, fixed, x, y) -> ok, x, y: a spawn point inside the level's bounds (less a
// margin of 20) at half the type's reach from the car: ahead of a moving car four times in five,
// else on the border of the square around it; with fixed only (x + 2, y + 2) is tried.
int GetPositionForEnemy(lua_State* L)
{
    const std::string type = LooseArg(L, 1);
    const bool fixed = lua_isstring(L, 3) != 0;
    const float fx = FloatArg(L, 4) + 2.0f, fy = FloatArg(L, 5) + 2.0f;
    CPLevel* level = CPLevel::GetInstance();
    const CPPlayer* car = Car();
    AI_Task* ai = AI_Task::GetInstance();
    const SPAIType* info = ai && ai->GetPrototypes().Find(type) ? ai->GetTypes().Find(type) : nullptr;
    bool ok = false;
    float cx = 0.0f, cy = 0.0f;
    if (car) {
        cx = car->GetPosition().x;
        cy = car->GetPosition().y;
    }
    if (!car || !info) {
        if (car)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Game, "GetPositionForEnemy: no enemy prototype \"%s\"\n", type.c_str());
        lua_pushboolean(L, false);
        lua_pushnumber(L, cx);
        lua_pushnumber(L, cy);
        return 3;
    }
    const float d = info->despawnRange * kDespawnFactor;
    const float bx = level->GetWidth() * 0.5f - kBorderMargin;
    const float by = level->GetDepth() * 0.5f - kBorderMargin;
    const float h = d * 0.5f;
    float x = cx, y = cy;
    for (int i = 0; i < kPlaceTries && !ok; ++i) {
        if (fixed) {
            x = fx;
            y = fy;
        } else if (level->GetCarSpeed() > kMovingSpeed && RandMod(5) != 0) {
            const float s = float(RandMod(Cut(d * 0.25f))) - d * 0.125f;
            const D3DXVECTOR3 local(s, -h, 0.0f);
            D3DXVECTOR3 v;
            D3DXVec3TransformNormal(&v, &local, &car->GetWorldMatrix());
            const Vec3 ahead = Vec3(v.x, v.y, v.z).normalize() * h;
            x = cx + ahead.x;
            y = cy + ahead.y;
        } else if (RandMod(2) == 1) {
            x = cx + float(RandMod(Cut(d))) - h;
            y = cy + (RandMod(2) == 1 ? -h : h);
        } else {
            y = cy + float(RandMod(Cut(d))) - h;
            x = cx + (RandMod(2) == 1 ? -h : h);
        }
        ok = -bx <= x && x <= bx && -by <= y && y <= by;
    }
    lua_pushboolean(L, ok);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 3;
}

// (type) -> the five values of the enemy-type table in the file's order.
int GetEnemyData(lua_State* L)
{
    const std::string type = CheckedText(L, 1);
    SPEnemyData fallback;
    CPEnemiesData* table = CPEnemiesData::GetInstance();
    const SPEnemyData& data = table ? table->GetEnemyData(type) : fallback;
    lua_pushnumber(L, data.value1);
    lua_pushlstring(L, data.text2.data(), data.text2.size());
    lua_pushnumber(L, data.value3);
    lua_pushlstring(L, data.text4.data(), data.text4.size());
    lua_pushlstring(L, data.text5.data(), data.text5.size());
    return 5;
}

// (x, y, i): a bonus of checkpoint i's list may drop at (x, y, 0).
int SetBonus(lua_State* L)
{
    const float x = FloatArg(L, 1), y = FloatArg(L, 2);
    const SPCheckPoint* point = CheckPoint(IntegerArg(L, 3), "SetBonus");
    if (!point)
        return 0;
    const CPGameData* data = CPGameData::GetInstance();
    const int chance = Cut(float(point->bonusChance) * data->GetCoefficients().bonusChance);
    SeedRand(BonusSeed());
    if (RandMod(100) > chance)
        return 0;
    const SPChanceEntry* drawn = Draw(point->bonuses, RandMod(100));
    CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
    if (drawn && weapons) {
        const Vec3 at(x, y, 0.0f);
        weapons->Spawn(drawn->name, &at, &at, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    return 0;
}

}   // namespace

bool CPLiveMissionWorld::IsValidEnemyType(const std::string& type) const
{
    const AI_Task* ai = AI_Task::GetInstance();
    return ai && ai->GetPrototypes().Find(type);
}

bool CPLiveMissionWorld::HasLevel() const
{
    return CPLevel::GetInstance() != nullptr;
}

bool CPLiveMissionWorld::FindSource(const std::string& name, float& x, float& y, float& z) const
{
    CPLevel* level = CPLevel::GetInstance();
    const Vec3* at = level ? level->GetSources().Find(name) : nullptr;
    if (!at)
        return false;
    x = at->x;
    y = at->y;
    z = at->z;
    return true;
}

const SPLuaFunction g_missionScriptFunctions[] = {
    {"GetEnemyData", GetEnemyData},
    {"GetPositionForEnemy", GetPositionForEnemy},
    {"GetEnemyType", GetEnemyType},
    {"LoadMissionInfo", LoadMissionInfo, EPCallTime::Loading},
    {"GetCheckPointInfo", GetCheckPointInfo},
    {"IsEnemySourceNear", IsEnemySourceNear},
    {"GetCheckPointsCount", GetCheckPointsCount},
    {"SetBonus", SetBonus},
    {nullptr, nullptr},
};
