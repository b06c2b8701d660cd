#include "RecordingWorld.h"

std::vector<SPSpawn>*     CPRecordingShot::s_spawns = nullptr;
std::vector<std::string>* CPRecordingShot::s_journal = nullptr;

void CPRecordingShot::Launch(const Vec3* position, const Vec3* direction, float value,
                             CPPtr<CPGameObject> owner, const void* extra)
{
    SPSpawn spawn;
    spawn.name = GetPrototypeName();
    spawn.position = position ? *position : Vec3();
    spawn.direction = direction ? *direction : Vec3();
    spawn.value = value;
    spawn.owner = bool(owner);
    spawn.extra = extra;
    if (s_spawns)
        s_spawns->push_back(spawn);
    if (s_journal)
        s_journal->push_back("spawn:" + spawn.name);
    CPShot::Launch(position, direction, value, owner, extra);
}
