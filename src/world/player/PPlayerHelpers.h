// PPlayerHelpers.h - small helpers the car's source files share: commands to the scripts, spawns
// through the weapons system, the active car settings and car-local points and vectors in world
// space.
#pragma once
#include "core/PPtr.h"
#include "gamedata/PGameData.h"
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "world/shots/PWeaponsSystem.h"

#include <string>

namespace player {

inline void Send(const char* script, const char* command, const std::string& params = std::string())
{
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommand(script, command, params);
}

inline void SpawnShot(const std::string& name, const Vec3& position, const Vec3& direction, float value = -1.0f,
                      CPPtr<CPGameObject> owner = CPPtr<CPGameObject>(), const void* extra = nullptr)
{
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
        weapons->Spawn(name, &position, &direction, value, owner, extra);
}

// The active car settings (empty ones without game data).
inline const SPCarSettings& ActiveSettings()
{
    static const SPCarSettings none;
    const CPGameData* data = CPGameData::GetInstance();
    return data ? data->GetRealCarSettings() : none;
}

inline Vec3 ToWorldPoint(const Vec3& local, const D3DXMATRIX& world)
{
    D3DXVECTOR3 in = local, out;
    D3DXVec3TransformCoord(&out, &in, &world);
    return out;
}

inline Vec3 ToWorldVector(const Vec3& local, const D3DXMATRIX& world)
{
    D3DXVECTOR3 in = local, out;
    D3DXVec3TransformNormal(&out, &in, &world);
    return out;
}

} // namespace player
