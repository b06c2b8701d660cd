// MissionInfoFixture.h - mission descriptions read into game data over a temporary game folder,
// with the AI's enemy types and the level's source objects as tables.
#pragma once
#include "GameDataFixture.h"

#include "platform/steer/Vec3.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The AI's types and the level's source objects as tables.
class TableWorld : public IPMissionWorld {
public:
    bool IsValidEnemyType(const std::string& type) const override { return types.count(type) > 0; }
    bool HasLevel() const override { return level; }
    bool FindSource(const std::string& name, float& x, float& y, float& z) const override
    {
        const auto it = sources.find(name);
        if (it == sources.end())
            return false;
        x = it->second.x;
        y = it->second.y;
        z = it->second.z;
        return true;
    }
    std::map<std::string, Vec3> sources{{"src_a", Vec3(1, 2, 3)}, {"north", Vec3(20, 90, 0)}};
    std::set<std::string>       types{"mute", "cybe"};
    bool                        level = true;
};

class MissionInfoTest : public CPGameDataFixture {
protected:
    void Load(const std::string& text, const std::string& name = "m.txt")
    {
        dir.Write("Data/Levels/" + name, text);
        log.Clear();
        data.LoadMissionInfo(name, world);
    }
    const std::vector<SPEnemySource>* Group(const std::string& name) { return data.GetEnemySources().Find(name); }
    int Logged(const std::string& fragment) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(fragment) != std::string::npos;
        return n;
    }

    TableWorld world;
};
