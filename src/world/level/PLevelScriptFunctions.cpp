// The level's script functions. Arguments follow the game tables' rules (script/PLuaArgs.h):
// numbers absent or not numeric read 0, loose texts absent read "", objects are resolved by
// handle and class; a handle that names no live object of the class is logged and the call
// does nothing.
#include "world/level/PLevelScriptFunctions.h"

#include "AI/AI_EntityList.h"
#include "AI/AI_Task.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PScreenSpace.h"
#include "base/PLog.h"
#include "gamedata/PGameData.h"
#include "platform/math/PD3DXVector.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <cmath>

namespace {

constexpr float kPickLength = 100000.0f;

// The current level; logged with the function's name when there is none and report is set.
CPLevel* Level(const char* function, bool report = false)
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level && report)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "%s: no level\n", function);
    return level;
}

// The chase camera's view of the current level; null without one.
CPPtr<CPPerspectiveCamera> ChaseView(CPLevel* level)
{
    CPPtr<CPCamera> chase = level ? level->GetCamera() : CPPtr<CPCamera>();
    return chase ? chase->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
}

// Where the view shows point, as fractions of the interface's space; false behind the eye.
bool ToSpaceFraction(const CPPerspectiveCamera& view, const CPScreenSpace& space, const D3DXVECTOR3& point,
                     D3DXVECTOR2& at)
{
    D3DXVECTOR2 window;
    if (!view.ToScreenFraction(point, window))
        return false;
    at = D3DXVECTOR2(space.WindowToSpaceFractionX(window.x), space.WindowToSpaceFractionY(window.y));
    return true;
}

// An optional object argument: nil and a null handle give null with ok set; a handle that names
// no live T is logged and clears ok.
template <class T>
T* OptionalObject(lua_State* L, int index, const char* function, bool& ok)
{
    T* object = ToObject<T>(L, index, function);
    ok = object || ToHandle(L, index) == 0;
    return object;
}

int InitLevel(lua_State* L)
{
    std::string name;
    LooseText(L, 1, name);
    const CPLevel* level = CPLevel::InitLevel(name);
    lua_pushboolean(L, level && level->GetState() == CPLevel::EPState::Loaded);
    return 1;
}

int StartLevel(lua_State* L)
{
    CPLevel* level = Level("StartLevel", true);
    lua_pushboolean(L, level && level->Start());
    return 1;
}

int StopLevel(lua_State* L)
{
    if (CPLevel* level = Level("StopLevel", true))
        level->Stop();
    return 0;
}

int DeleteLevel(lua_State* L)
{
    CPLevel::DeleteLevel();
    return 0;
}

int SetLevelTime(lua_State* L)
{
    const float seconds = FloatArg(L, 1);
    const CPGameData* data = CPGameData::GetInstance();
    if (CPLevel* level = Level("SetLevelTime"))
        level->SetTimeLeft(seconds * (data ? data->GetCoefficients().levelTime : 1.0f));
    return 0;
}

int SetCameraPos(lua_State* L)
{
    const Vec3 target(FloatArg(L, 1), FloatArg(L, 2), FloatArg(L, 3));
    CPLevel* level = Level("SetCameraPos");
    if (CPPtr<CPCamera> camera = level ? level->GetCamera() : CPPtr<CPCamera>())
        camera->SetTarget(target);
    return 0;
}

int SetCameraZAngle(lua_State* L)
{
    const float angle = FloatArg(L, 1);
    CPLevel* level = Level("SetCameraZAngle");
    if (CPPtr<CPCamera> camera = level ? level->GetCamera() : CPPtr<CPCamera>())
        camera->SetYaw(angle);
    return 0;
}

// (car, throttle, steering): the car's own operation switches the engine sounds.
int SetCarParams(lua_State* L)
{
    if (CPPlayer* car = ToObject<CPPlayer>(L, 1, "SetCarParams"))
        car->SetCarParams(FloatArg(L, 2), FloatArg(L, 3));
    return 0;
}

// (x, y, z, target): the car aims at the point, and at the target when one is given.
int SetWeaponPos(lua_State* L)
{
    const Vec3 aim(FloatArg(L, 1), FloatArg(L, 2), FloatArg(L, 3));
    bool ok = true;
    CPGameObject* target = OptionalObject<CPGameObject>(L, 4, "SetWeaponPos", ok);
    if (!ok)
        return 0;
    if (CPLevel* level = Level("SetWeaponPos"))
        level->SetWeaponPos(&aim, CPPtr<CPGameObject>(target));
    return 0;
}

int GetPlayerPosition(lua_State* L)
{
    CPLevel* level = Level("GetPlayerPosition");
    CPPtr<CPPlayer> car = level ? level->GetPlayer() : CPPtr<CPPlayer>();
    const Vec3 p = car ? car->GetPosition() : Vec3();
    lua_pushnumber(L, p.x);
    lua_pushnumber(L, p.y);
    return 2;
}

// (x, y, z, dx, dy, dz) -> free, vx, vy, vz: the segment against the level as the player's shots
// see it. Free: the vector itself; blocked (or no level): the unit direction. A zero vector has
// no direction: false, 0, 0, 0.
int CrossPlayerRay(lua_State* L)
{
    const Vec3 start(FloatArg(L, 1), FloatArg(L, 2), FloatArg(L, 3));
    const Vec3 v(FloatArg(L, 4), FloatArg(L, 5), FloatArg(L, 6));
    const float length = v.length();
    bool free = false;
    Vec3 result;
    if (length > 0.0f && std::isfinite(length)) {
        SPLevelQuery query;
        query.start = start;
        query.direction = v / length;
        query.length = length;
        CPLevel* level = Level("CrossPlayerRay");
        free = level && !level->CrossSegment(query);
        result = free ? query.direction * query.length : query.direction;
    }
    lua_pushboolean(L, free);
    lua_pushnumber(L, result.x);
    lua_pushnumber(L, result.y);
    lua_pushnumber(L, result.z);
    return 4;
}

// (sx, sy) -> hit, object, x, y, 0: the pick under a screen point (fractions of the
// interface's space, y downward: "mouse_move"'s measure) through the chase camera, enemies
// included; then where the pick ray meets the ground, whatever it hit. A ray parallel to the
// ground meets it nowhere: the eye's x, y.
int CrossInterfaceRay(lua_State* L)
{
    const CPScreenSpace space = CPScreenSpace::Current();
    const float sx = space.SpaceToWindowFractionX(FloatArg(L, 1));
    const float sy = space.SpaceToWindowFractionY(FloatArg(L, 2));
    CPLevel* level = Level("CrossInterfaceRay");
    CPPtr<CPPerspectiveCamera> camera = ChaseView(level);
    bool hit = false;
    CPPtr<CPGameObject> object;
    float gx = 0.0f, gy = 0.0f;
    if (camera) {
        const D3DXVECTOR4 clip(2.0f * sx - 1.0f, 1.0f - 2.0f * sy, 1.0f, 1.0f);
        D3DXVECTOR4 q;
        D3DXVec4Transform(&q, &clip, &camera->GetInverseViewProjection());
        const D3DXVECTOR3& e = camera->GetEye();
        const Vec3 eye(e.x, e.y, e.z);
        Vec3 n = q.w != 0.0f ? Vec3(q.x / q.w, q.y / q.w, q.z / q.w) - eye : Vec3();
        n = n.normalize();
        SPLevelQuery query;
        query.start = eye;
        query.direction = n;
        query.length = kPickLength;
        hit = level->CrossRay(query, true);
        if (hit)
            object = query.hitObject;
        gx = eye.x;
        gy = eye.y;
        if (n.z != 0.0f) {
            gx -= n.x * eye.z / n.z;
            gy -= n.y * eye.z / n.z;
        }
    }
    lua_pushboolean(L, hit);
    PushObject(L, object.Get());
    lua_pushnumber(L, gx);
    lua_pushnumber(L, gy);
    lua_pushnumber(L, 0.0);
    return 5;
}

// (name, object, x, y, z, dx, dy, dz): the prototype of that name leaves the object's frame on
// the ground plane, flying level along the offset's horizontal part (none for a vertical one).
int Shot(lua_State* L)
{
    const std::string name = CheckedText(L, 1);
    CPGameObject* object = ToObject<CPGameObject>(L, 2, "Shot");
    CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
    if (!object || !weapons)
        return 0;
    const D3DXVECTOR3 p1(FloatArg(L, 3), FloatArg(L, 4), FloatArg(L, 5));
    const D3DXVECTOR3 p2(p1.x + FloatArg(L, 6), p1.y + FloatArg(L, 7), p1.z + FloatArg(L, 8));
    D3DXVECTOR3 w1, w2;
    D3DXVec3TransformCoord(&w1, &p1, &object->GetWorldMatrix());
    D3DXVec3TransformCoord(&w2, &p2, &object->GetWorldMatrix());
    const Vec3 position(w1.x, w1.y, 0.0f);
    const Vec3 direction = Vec3(w2.x - w1.x, w2.y - w1.y, 0.0f).normalize();
    weapons->Spawn(name, &position, &direction, -1.0f, CPPtr<CPGameObject>(), nullptr);
    return 0;
}

int ChangeCheckpointPosition(lua_State* L)
{
    const float x = FloatArg(L, 1), y = FloatArg(L, 2);
    if (CPLevel* level = Level("ChangeCheckpointPosition"))
        level->MoveCurrentCheckpoint(x, y);
    return 0;
}

int ShowCheckPoint(lua_State* L)
{
    if (CPLevel* level = Level("ShowCheckPoint"))
        level->ShowNextCheckpoint();
    return 0;
}

int PushPoint(lua_State* L, const Vec3& p)
{
    lua_pushnumber(L, p.x);
    lua_pushnumber(L, p.y);
    lua_pushnumber(L, p.z);
    return 3;
}

// () -> x, y, z of the checkpoint shown now; nil when none is shown (or no level).
int GetCheckPointPosition(lua_State* L)
{
    CPLevel* level = Level("GetCheckPointPosition");
    CPPtr<CPGameObject> shown = level ? level->GetCurrentCheckpoint() : CPPtr<CPGameObject>();
    if (!shown) {
        lua_pushnil(L);
        return 1;
    }
    return PushPoint(L, shown->GetPosition());
}

// An enemy in play: alive, with its object, neither dying nor leaving the level.
bool IsLivingEnemy(const AI_Entity* enemy)
{
    return enemy && enemy->GetGameObject() && enemy->GetLife() > 0.0f && !enemy->IsDeathReported() &&
           !enemy->IsMarkedForRemoval() && !enemy->IsVanished();
}

// () -> x, y, z of the living enemy nearest the car (on the ground plane); nil when there is
// none (or no level or car). Dying enemies and those leaving the level do not count.
int GetNearestEnemyPosition(lua_State* L)
{
    CPLevel* level = Level("GetNearestEnemyPosition");
    CPPtr<CPPlayer> car = level ? level->GetPlayer() : CPPtr<CPPlayer>();
    AI_Task* ai = AI_Task::GetInstance();
    if (!car || !ai) {
        lua_pushnil(L);
        return 1;
    }
    const Vec3 from = car->GetPosition();
    const Vec3* nearest = nullptr;
    float best = 0.0f;
    for (const CPPtr<AI_Entity>& enemy : ai->GetEntityList().GetEntities()) {
        if (!IsLivingEnemy(enemy.Get()))
            continue;
        const Vec3& p = enemy->GetGameObject()->GetPosition();
        const float d = (p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y);
        if (!nearest || d < best) {
            nearest = &p;
            best = d;
        }
    }
    if (!nearest) {
        lua_pushnil(L);
        return 1;
    }
    return PushPoint(L, *nearest);
}

// (object) -> x, y, z of the object when it is an enemy (a game object the AI drives); nil for
// anything else, null or stale. The car's gun aims there when the cursor picks an enemy.
int GetEnemyPosition(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "GetEnemyPosition");
    if (!object || !object->GetAIEntity()) {
        lua_pushnil(L);
        return 1;
    }
    return PushPoint(L, object->GetPosition());
}

// (x, y, z) -> sx, sy: where the chase camera shows the world point, as fractions of the
// interface's space (y downward, the measure CrossInterfaceRay takes; times 1024 and 768, the
// interface's units); nil when the point is behind the eye or there is no camera. Points off
// the space answer fractions outside 0..1.
int GetScreenPosition(lua_State* L)
{
    const D3DXVECTOR3 point(FloatArg(L, 1), FloatArg(L, 2), FloatArg(L, 3));
    CPPtr<CPPerspectiveCamera> camera = ChaseView(Level("GetScreenPosition"));
    D3DXVECTOR2 at;
    if (!camera || !ToSpaceFraction(*camera, CPScreenSpace::Current(), point, at)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, at.x);
    lua_pushnumber(L, at.y);
    return 2;
}

// () -> {object, sx, sy, size, ...}: each living enemy the chase camera shows, as the picture
// has it: its game object, its body's middle as fractions of the interface's space
// (GetScreenPosition's measure) and its size, twice the height of that point over its foot on
// the screen, as a fraction of the space's height. Enemies off the space or behind the eye are left out; an empty table without
// a level or camera.
int GetEnemiesOnScreen(lua_State* L)
{
    lua_newtable(L);
    CPLevel* level = Level("GetEnemiesOnScreen");
    CPPtr<CPPerspectiveCamera> camera = ChaseView(level);
    AI_Task* ai = AI_Task::GetInstance();
    if (!camera || !ai)
        return 1;
    const CPScreenSpace space = CPScreenSpace::Current();
    int n = 0;
    for (const CPPtr<AI_Entity>& enemy : ai->GetEntityList().GetEntities()) {
        if (!IsLivingEnemy(enemy.Get()))
            continue;
        const Vec3& p = enemy->GetGameObject()->GetPosition();
        D3DXVECTOR2 body, foot;
        if (!ToSpaceFraction(*camera, space, D3DXVECTOR3(p.x, p.y, p.z), body) ||
            !ToSpaceFraction(*camera, space, D3DXVECTOR3(p.x, p.y, 0.0f), foot))
            continue;
        if (body.x < 0.0f || body.x > 1.0f || body.y < 0.0f || body.y > 1.0f)
            continue;
        PushObject(L, enemy->GetGameObject().Get());
        lua_rawseti(L, -2, ++n);
        for (float value : {body.x, body.y, 2.0f * std::fabs(body.y - foot.y)}) {
            lua_pushnumber(L, value);
            lua_rawseti(L, -2, ++n);
        }
    }
    return 1;
}

}   // namespace

const SPLuaFunction g_levelScriptFunctions[] = {
    {"Shot", Shot},
    {"CrossPlayerRay", CrossPlayerRay},
    {"InitLevel", InitLevel, EPCallTime::Loading},
    {"StartLevel", StartLevel, EPCallTime::Loading},
    {"StopLevel", StopLevel, EPCallTime::Loading},
    {"DeleteLevel", DeleteLevel, EPCallTime::Loading},
    {"SetCameraPos", SetCameraPos},
    {"SetCameraZAngle", SetCameraZAngle},
    {"SetCarParams", SetCarParams},
    {"SetWeaponPos", SetWeaponPos},
    {"CrossInterfaceRay", CrossInterfaceRay},
    {"GetPlayerPosition", GetPlayerPosition},
    {"SetLevelTime", SetLevelTime},
    {"ChangeCheckpointPosition", ChangeCheckpointPosition},
    {"ShowCheckPoint", ShowCheckPoint},
    {"GetCheckPointPosition", GetCheckPointPosition},
    {"GetNearestEnemyPosition", GetNearestEnemyPosition},
    {"GetScreenPosition", GetScreenPosition},
    {"GetEnemyPosition", GetEnemyPosition},
    {"GetEnemiesOnScreen", GetEnemiesOnScreen},
    {nullptr, nullptr},
};
