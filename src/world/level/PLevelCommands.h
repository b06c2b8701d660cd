// PLevelCommands.h - what the level and its checkpoint route tell the others: commands to one
// script or to a category of scripts, and an effect of the weapons system at a point with the
// world's up as its direction. Each does nothing when the receiver is absent.
#pragma once
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "world/shots/PWeaponsSystem.h"

#include <string>

namespace level_commands {

inline void Send(const char* script, const char* command, const std::string& params)
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommand(script, command, params);
}

inline void SendToCategory(const char* category, const char* command, const std::string& params)
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory(category, command, params);
}

// The prototype spawned at position, pointing up, with value -1, no owner and no extra.
inline void SpawnUp(const char* name, const Vec3& position)
{
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        const Vec3 up(0.0f, 0.0f, 1.0f);
        weapons->Spawn(name, &position, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
}

}   // namespace level_commands
