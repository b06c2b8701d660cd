// The scene's script functions: commands to a node's receiver, placement, look-ups, flags,
// animations, activation and fire. Objects are checked before use; a null or unknown object makes a
// function do nothing (functions with a result still push one).
#include "scene/PSceneScriptFunctions.h"

#include "base/PLog.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGameObject.h"
#include "script/PCommandArgs.h"
#include "script/PLuaArgs.h"
#include "script/PLuaScript.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"

namespace {

// The texts are checked only for a live game object; the command goes to its receiver.
int SendCommandByObject(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SendCommandByObject");
    if (!object)
        return 0;
    const auto args = CommandTexts<2>(L, 2);
    CPPtr<CPLuaScript> receiver = object->GetOwner();
    CPScriptManager* scripts = GetScriptManager();
    if (receiver && scripts)
        FinishSend(L, scripts->SendCommandToScriptFrom(SenderBudget(L), receiver, args[0], args[1]));
    return 0;
}

// (object, x, y, z, yaw, pitch, roll): base matrix = yaw-pitch-roll rotation, then the
// translation; the subtree's matrices follow at once. Angles in radians.
int SetPTransformation(lua_State* L)
{
    const float x = FloatArg(L, 2), y = FloatArg(L, 3), z = FloatArg(L, 4);
    const float yaw = FloatArg(L, 5), pitch = FloatArg(L, 6), roll = FloatArg(L, 7);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetPTransformation");
    if (!object)
        return 0;
    D3DXMATRIX rotation, translation, base;
    D3DXMatrixRotationYawPitchRoll(&rotation, yaw, pitch, roll);
    D3DXMatrixTranslation(&translation, x, y, z);
    object->SetBaseMatrix(*D3DXMatrixMultiply(&base, &rotation, &translation));
    object->UpdateMatrices();
    return 0;
}

// (object, name): the first node of the object's tree, in CollectObjects order (the object
// first), named exactly so; nil when none. The name is checked even without an object.
int GetChildObject(lua_State* L)
{
    const std::string name = CheckedText(L, 2);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "GetChildObject");
    CPGameObject* found = nullptr;
    if (object) {
        std::vector<CPPtr<CPGameObject>> tree;
        object->CollectObjects(tree);
        for (const CPPtr<CPGameObject>& node : tree) {
            if (node->GetName() == name) {
                found = node.Get();
                break;
            }
        }
    }
    PushObject(L, found);
    return 1;
}

int SetVisible(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetVisible"))
        object->SetVisible(lua_toboolean(L, 2));
    return 0;
}

int SetCollision(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetCollision"))
        object->SetCollision(lua_toboolean(L, 2));
    return 0;
}

// (object, name, speed, cycle limit, report frame, receiver script): starts the animation on
// the object's animated drawables unless it already plays. A name that is no text is ignored.
int SetAnimation(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "SetAnimation");
    if (!object)
        return 0;
    const char* name = lua_tostring(L, 2);
    if (!name) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Scene, "SetAnimation: the animation name is no text, ignored");
        return 0;
    }
    SPAnimationRequest request;
    request.name = name;
    request.speed = FloatArg(L, 3);
    request.cycleLimit = IntegerArg(L, 4);
    request.reportFrame1 = IntegerArg(L, 5);
    request.reportFrame2 = -1;
    request.receiver = ToObject<CPLuaScript>(L, 6, "SetAnimation");
    request.startOffset = 0.0f;
    object->SetAnimation(request, false);
    return 0;
}

int GetParentObject(lua_State* L)
{
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "GetParentObject");
    PushObject(L, object ? object->GetParent().Get() : nullptr);
    return 1;
}

int ActivateObject(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "ActivateObject"))
        object->Activate(IntegerArg(L, 2));
    return 0;
}

int DeactivateObject(lua_State* L)
{
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "DeactivateObject"))
        object->Deactivate();
    return 0;
}

// (object, value): sets the object's tree alight; every node with a flame type gets its flame
// once (CPGameObject::AddFlame). value is handed on as the engine's explosions and flame
// thrower do (0 or 1.0).
int AddFlame(lua_State* L)
{
    const float value = FloatArg(L, 2);
    if (CPGameObject* object = ToObject<CPGameObject>(L, 1, "AddFlame"))
        object->AddFlame(value);
    return 0;
}

// (object, name): the object's node of that name, its own children first, then each child's
// tree (CPGameObject::FindChild); a null object when none. The name must be a string. The
// script gets no reference of its own.
int FindObject(lua_State* L)
{
    const std::string name = CheckedText(L, 2);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "FindObject");
    PushObject(L, object ? object->FindChild(name).Get() : nullptr);
    return 1;
}

// (object, name, play count, receiver script): plays the animation at speed 1.0, play count
// cut to an integer (0 or less loops), no report frames. The name must be a string.
int StartAnimation(lua_State* L)
{
    const std::string name = CheckedText(L, 2);
    CPGameObject* object = ToObject<CPGameObject>(L, 1, "StartAnimation");
    if (!object)
        return 0;
    SPAnimationRequest request;
    request.name = name;
    request.speed = 1.0f;
    request.cycleLimit = IntegerArg(L, 3);
    request.receiver = ToObject<CPLuaScript>(L, 4, "StartAnimation");
    request.reportFrame1 = -1;
    request.reportFrame2 = -1;
    request.startOffset = 0.0f;
    object->SetAnimation(request, false);
    return 0;
}

} // namespace

const SPLuaFunction g_sceneScriptFunctions[] = {
    {"SendCommandByObject", SendCommandByObject},
    {"SetPTransformation", SetPTransformation},
    {"GetChildObject", GetChildObject},
    {"SetVisible", SetVisible},
    {"SetCollision", SetCollision},
    {"SetAnimation", SetAnimation},
    {"GetParentObject", GetParentObject},
    {"ActivateObject", ActivateObject},
    {"DeactivateObject", DeactivateObject},
    {"AddFlame", AddFlame},
    {"FindObject", FindObject},
    {"StartAnimation", StartAnimation},
    {nullptr, nullptr},
};
