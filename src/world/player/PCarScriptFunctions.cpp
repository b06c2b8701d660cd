/*
 * Implements the car functions handed to the scripts and the heading helpers behind two of them.
 * Each wrapper reads its Lua arguments, looks up the current level and pushes its results,
 * returning how many it pushed. A function that takes a car first passes it through LevelCar,
 * which yields the level's player car or null. Headings follow the convention that heading h
 * points along (sin h, -cos h), so 0 is -y and pi/2 is +x, and WrapHeading brings results into [0,
 * 2 pi].
 */
#include "world/player/PCarScriptFunctions.h"

#include "base/PLog.h"
#include "platform/math/PD3DXMath.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <cmath>

namespace {

// In radians: RotateDirection returns 0 for any angle of smaller magnitude, so nearly straight
// headings give no steering.
constexpr float kDeadAngle = 0.01f;              // smaller steering angles are 0

// The car at the index when it is the current level's player car. nil or a null object gives
// null silently; any other object is logged and refused.
CPPlayer* LevelCar(lua_State* L, int index, const char* function)
{
    CPGameObject* object = ToObject<CPGameObject>(L, index, function);
    if (!object)
        return nullptr;
    CPLevel* level = CPLevel::GetInstance();
    CPPlayer* car = level ? level->GetPlayer().Get() : nullptr;
    // A pointer comparison: with no level or no player car, car is null, and every non-null object
    // is refused and logged.
    if (object != car) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Player, "%s: the object %s is not the level's player car; ignored", function,
                        object->GetName().c_str());
        return nullptr;
    }
    return car;
}

// (x, y, 0) made unit; zero stays zero.
void Unit(int x, int y, float& ux, float& uy)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float length = std::sqrt(fx * fx + fy * fy);
    // A zero vector gives (0, 0) instead of a division by zero.
    ux = length > 0.0f ? fx / length : 0.0f;
    uy = length > 0.0f ? fy / length : 0.0f;
}

// Rounding can push a dot product of unit vectors just past 1 or -1, where acos returns NaN; the
// clamp keeps the angle defined.
float ClampedAcos(float value) { return std::acos(std::clamp(value, -1.0f, 1.0f)); }

float LevelHeading()
{
    CPLevel* level = CPLevel::GetInstance();
    return level ? level->GetHeading() : 0.0f;
}

int PlayerShot(lua_State*)
{
    // Only flags the request; the level decides when the shot happens.
    if (CPLevel* level = CPLevel::GetInstance())
        level->SetFireRequest(true);
    return 0;
}

int GetPlayerDirection(lua_State* L)
{
    CPLevel* level = CPLevel::GetInstance();
    lua_pushnumber(L, level ? WrapHeading(level->GetHeading()) : 0.0f);
    return 1;
}

int GetMoveDirection(lua_State* L)
{
    lua_pushnumber(L, MoveDirection(IntegerArg(L, 1), IntegerArg(L, 2)));
    return 1;
}

// The level's player car's health and its maximum; nil without a level or car.
int GetPlayerHealth(lua_State* L)
{
    CPLevel* level = CPLevel::GetInstance();
    CPPlayer* car = level ? level->GetPlayer().Get() : nullptr;
    // Returning no values lets the script see nil.
    if (!car)
        return 0;
    lua_pushnumber(L, car->GetHealth());
    lua_pushnumber(L, car->GetMaxHealth());
    return 2;
}

int GetRotateDirection(lua_State* L)
{
    bool reversed = false;
    // Arguments 1 and 2 are never read; the target comes from arguments 3 and 4.
    const float angle = RotateDirection(LevelHeading(), IntegerArg(L, 3), IntegerArg(L, 4), reversed);
    lua_pushnumber(L, angle);
    lua_pushboolean(L, reversed);
    return 2;
}

int DamagePlayer(lua_State* L)
{
    const float amount = FloatArg(L, 2);
    CPPlayer* car = LevelCar(L, 1, "DamagePlayer");
    // Without an accepted car the answer is true, as if the car had survived.
    lua_pushboolean(L, car ? car->Damage(amount) : true);
    return 1;
}

int KillPlayer(lua_State* L)
{
    if (CPPlayer* car = LevelCar(L, 1, "KillPlayer"))
        car->Kill();
    return 0;
}

int SetCurrentWeapon(lua_State* L)
{
    // The name is read before the car is checked, so CheckedText handles a non-string name even
    // when the car would be refused.
    const std::string name = CheckedText(L, 2);
    if (CPPlayer* car = LevelCar(L, 1, "SetCurrentWeapon"))
        car->SetWeaponNode(car->FindChild(name));
    return 0;
}

int SetPrevWeapon(lua_State* L)
{
    if (CPPlayer* car = LevelCar(L, 1, "SetPrevWeapon"))
        car->PrevWeapon();
    return 0;
}

int SetNextWeapon(lua_State* L)
{
    if (CPPlayer* car = LevelCar(L, 1, "SetNextWeapon"))
        car->NextWeapon();
    return 0;
}

int SetShot(lua_State* L)
{
    // lua_toboolean makes every value but nil and false true.
    if (CPPlayer* car = LevelCar(L, 1, "SetShot"))
        car->SetShot(lua_toboolean(L, 2));
    return 0;
}

int SetMineShot(lua_State* L)
{
    if (CPPlayer* car = LevelCar(L, 1, "SetMineShot"))
        car->SetMineShot(lua_toboolean(L, 2));
    return 0;
}

} // namespace

float WrapHeading(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod is used only beyond 4 turns, so the loops below run just a few times. fmod keeps the
    // sign: 100 becomes about 5.75, and -100 becomes about -5.75, then 0.53.
    if (std::fabs(angle) > 4.0f * radians::kTwoPi)        // far out: no long loop, the same place
        angle = std::fmod(angle, radians::kTwoPi);
    while (angle < 0.0f)
        angle += radians::kTwoPi;
    // The strict comparisons leave 0 and exactly 2 pi as they are.
    while (angle > radians::kTwoPi)
        angle -= radians::kTwoPi;
    return angle;
}

float MoveDirection(int x, int y)
{
    float ux, uy;
    Unit(x, y, ux, uy);
    // Solves (sin h, -cos h) = (ux, uy): cos h = -uy, and the sign of ux picks the side. (1, 0)
    // gives pi/2, (0, 1) gives pi, (-1, 0) gives -pi/2, wrapped to 3 pi/2, and (0, 0) gives pi/2.
    float angle = ClampedAcos(-uy);
    if (ux < 0.0f)
        angle = -angle;
    return WrapHeading(angle);
}

float RotateDirection(float heading, int x, int y, bool& reversed)
{
    float tx, ty;
    Unit(x, y, tx, ty);
    // The car's forward direction under the same heading convention.
    const float fx = std::sin(heading), fy = -std::cos(heading);
    float angle = ClampedAcos(fx * tx + fy * ty);
    // The sign comes from a 2D cross product of target and forward. A car at heading 0 (facing -y)
    // with a target along +x gets -pi/2.
    if (fy * tx - fx * ty < 0.0f)
        angle = -angle;
    reversed = false;
    if (std::fabs(angle) > radians::kHalfPi) {
        reversed = true;
        // Beyond a quarter turn the target is behind, and the angle is folded to the car's back:
        // 2.0 becomes pi - 2.0, about 1.14, and -2.0 becomes about -1.14, with reversed true.
        angle = angle > 0.0f ? radians::kPi - angle : -radians::kPi - angle;
    }
    return std::fabs(angle) < kDeadAngle ? 0.0f : angle;
}

// The null entry ends the table.
const SPLuaFunction g_carScriptFunctions[] = {
    {"PlayerShot", PlayerShot},
    {"GetPlayerDirection", GetPlayerDirection},
    {"GetMoveDirection", GetMoveDirection},
    {"GetRotateDirection", GetRotateDirection},
    {"GetPlayerHealth", GetPlayerHealth},
    {"DamagePlayer", DamagePlayer},
    {"KillPlayer", KillPlayer},
    {"SetCurrentWeapon", SetCurrentWeapon},
    {"SetPrevWeapon", SetPrevWeapon},
    {"SetNextWeapon", SetNextWeapon},
    {"SetShot", SetShot},
    {"SetMineShot", SetMineShot},
    {nullptr, nullptr},
};
