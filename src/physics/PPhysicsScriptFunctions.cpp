/*
 * Script-callable physics functions: each resolves its first argument to a game object and,
 * through its physic data, to a rigid body, which may be absent.
 */
#include "physics/PPhysicsScriptFunctions.h"

#include "physics/PPhysicData.h"
#include "scene/PGameObject.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"

namespace {

CPPhysicsBody* RigidBodyOf(lua_State* L, int index, const char* function)
{
    CPGameObject* object = ToObject<CPGameObject>(L, index, function);
    CPPhysicData* data = CPPhysicData::Of(object);
    return data ? data->GetRigidBody() : nullptr;
}

int IsRigid(lua_State* L)
{
    lua_pushboolean(L, RigidBodyOf(L, 1, "IsRigid") != nullptr);
    return 1;
}

int Jump(lua_State* L)
{
    // Arguments 2 to 4 are scaled before the body is looked up. For example, (0, 2, 0) becomes the
    // impulse (0, 6, 0), applied at the body's own position.
    const Vec3 impulse(kJumpImpulseScale * FloatArg(L, 2), kJumpImpulseScale * FloatArg(L, 3),
                       kJumpImpulseScale * FloatArg(L, 4));
    if (CPPhysicsBody* body = RigidBodyOf(L, 1, "Jump"))
        body->ApplyImpulse(impulse, body->GetPos());
    return 0;
}

} // namespace

const SPLuaFunction g_physicsScriptFunctions[] = {
    {"IsRigid", IsRigid},
    {"Jump", Jump},
    {nullptr, nullptr},
};
