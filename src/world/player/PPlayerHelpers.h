// PPlayerHelpers.h - small helpers the car's source files share: commands to the scripts, spawns
// through the weapons system, the active car settings and car-local points and vectors in world
// space.
#pragma once
#include "gamedata/PGameData.h"
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"
#include "world/PWorldCommands.h"

namespace player {

using world_commands::Send;
using world_commands::SpawnShot;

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
