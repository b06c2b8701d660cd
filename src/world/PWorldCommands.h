// PWorldCommands.h - what the level, the car and its pickups tell the others: commands to one
// script or to a category of scripts, and a prototype of the weapons system launched at a point.
// Each does nothing when the receiver is absent.
#pragma once
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "world/shots/PWeaponsSystem.h"

#include <string>

namespace world_commands {

inline void Send(const char* script, const char* command, const std::string& params = std::string())
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommand(script, command, params);
}

inline void SendToCategory(const char* category, const char* command, const std::string& params)
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory(category, command, params);
}

// The prototype launched at position along direction with value, owner and extra.
inline void SpawnShot(const std::string& name, const Vec3& position, const Vec3& direction, float value = -1.0f,
                      CPPtr<CPGameObject> owner = CPPtr<CPGameObject>(), const void* extra = nullptr)
{
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
        weapons->Spawn(name, &position, &direction, value, owner, extra);
}

// The prototype launched at position, pointing up, with value -1, no owner and no extra.
inline void SpawnUp(const char* name, const Vec3& position)
{
    SpawnShot(name, position, Vec3(0.0f, 0.0f, 1.0f));
}

}   // namespace world_commands
