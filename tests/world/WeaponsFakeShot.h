// WeaponsFakeShot.h - a shot kind for tests of the weapons system: counts its clones, launches
// and updates, lives a scripted number of frames and may run a step at each update (to spawn
// an effect from inside the frame walk).
#pragma once
#include "world/shots/PShot.h"
#include "world/shots/PWeaponsSystem.h"

#include <functional>
#include <string>
#include <vector>

struct SPFakeShotCounts {
    int clones = 0;
    int launches = 0;
    int updates = 0;
};

class CPFakeShot : public CPShot {
public:
    CPFakeShot(const std::string& prototypeName, SPFakeShotCounts* counts)
        : CPShot(prototypeName), m_counts(counts) {}

    CPPtr<CPShot> Clone() override
    {
        ++m_counts->clones;
        CPPtr<CPFakeShot> shot = CloneAs<CPFakeShot>(m_counts);
        shot->life = life;
        shot->onUpdate = onUpdate;
        shot->params = params;
        return shot;
    }
    // false at the life-th update after a launch; a negative life never ends.
    bool Update() override
    {
        ++m_counts->updates;
        ++framesLived;
        if (onUpdate)
            onUpdate(*this);
        return life < 0 || framesLived < life;
    }
    bool Init(const std::vector<std::string>& list) override
    {
        params = list;
        return CPShot::Init(list);
    }
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override
    {
        ++m_counts->launches;
        framesLived = 0;
        CPShot::Launch(position, direction, value, owner, extra);
    }

    int                               life = -1;
    int                               framesLived = 0;
    std::function<void(CPFakeShot&)>  onUpdate;   // copied to clones
    std::vector<std::string>          params;     // as Init received them

private:
    SPFakeShotCounts* m_counts;
};

// The weapons system recording the shots it hands to the renderer, frame by frame.
class CPRecordingWeapons : public CPWeaponsSystem {
public:
    std::vector<CPShot*> drawn;                 // cleared by the test

protected:
    void DrawShot(CPRenderBlock*, CPShot* shot) override { drawn.push_back(shot); }
};

// Registers the fake kind under keyword with the given full parameter count.
inline void RegisterFakeShot(CPShotFactory& factory, const std::string& keyword, int paramCount,
                             SPFakeShotCounts* counts)
{
    factory.Register(keyword, paramCount, [counts](const std::string& name) {
        return CPPtr<CPShot>(new CPFakeShot(name, counts));
    });
}
