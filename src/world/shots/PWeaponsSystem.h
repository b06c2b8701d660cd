// PWeaponsSystem.h - the weapons system: shot prototypes, pools and live shots.
//
// One task (a singleton, priority 390 in the shell) owns every shot and effect of the game. At
// start it reads "Data\weapons.dat": one prototype per line, built by the kind registry
// (PShotFactory.h) from the line's keyword. Spawn hands out a launched instance by prototype
// name, reusing the most recently finished instance of that name or cloning the prototype;
// Execute updates every live shot once a frame, queues the survivors for drawing and puts the
// finished ones back into their pools. ClearShots drops the shots in flight at a level stop.
//
// A weapons.dat line: the prototype name, a blank, the keyword, a blank, then the parameters
// separated by ";" (docs/weapons.md). Names are byte-exact and case-sensitive. A name on two
// lines puts both prototypes into one pool (logged); the second is then handed out itself.
//
// Ownership: the pools and the live list hold counted pointers; an instance is in exactly one of
// them, a prototype always first in its pool. Pools only grow while the task lives.
// Spawn may be called from inside a shot's Update during Execute: the new shot is appended to
// the live list and updated in the same walk.
#pragma once
#include "core/IPTask.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "world/shots/PShot.h"
#include "world/shots/PShotFactory.h"

#include <list>
#include <set>
#include <string>
#include <vector>

class CPRenderBlock;

class CPWeaponsSystem : public IPTask, public CPSingleton<CPWeaponsSystem> {
public:
    static constexpr const char* kFileName = "Data\\weapons.dat";
    static constexpr int kPoolBuckets = 100;
    // Most shots one spawn may set off through its chain of spawns, itself included.
    static constexpr long kMaxChainLaunches = 1000;

    using ShotPool = std::vector<CPPtr<CPShot>>;      // [0] the prototype, then finished instances
    using ShotList = std::list<CPPtr<CPShot>>;        // live shots in launch order

    // Empty pools, the built-in kinds registered; default priority.
    CPWeaponsSystem();
    ~CPWeaponsSystem() override;                // releases every pooled and live shot

    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPWeaponsSystem"; }
    int  GetTaskType() const override { return kTaskTypeLevel; }

    // The task's start: Load.
    bool Start() override { return Load(); }
    // Reads "Data\weapons.dat" (LoadFile), then starts the task. false, task not started, when
    // the file cannot be read; Spawn still works then and finds nothing.
    bool Load();
    // Adds the prototypes of a weapons.dat file / text to the pools. false when the file cannot
    // be read (nothing logged beyond the file reader's own line). Each keyword no kind is
    // registered for is logged once per system; short lines are logged by the factory.
    bool LoadFile(const std::string& fileName);
    // Then refuses the prototypes whose spawns never end or fan out past kMaxChainLaunches
    // (RefuseRunawaySpawns).
    void LoadText(const char* text, int length);
    // Builds one line's prototype through the factory and adds it (AddPrototype); false when
    // nothing was built (unknown keyword: logged once; short line: logged).
    bool DefinePrototype(const std::string& name, const std::string& keyword,
                         const std::string& parameterString);
    // Appends an already initialised prototype to the pool of name (made on first use); a name
    // that already has a pool is logged as a duplicate.
    void AddPrototype(const std::string& name, CPPtr<CPShot> prototype);

    // Launches one instance of the named prototype (value -1 and no owner unless meant
    // otherwise). An undefined name spawns nothing and adds no pool.
    void Spawn(const std::string& name, const Vec3* position, const Vec3* direction, float value,
               CPPtr<CPGameObject> owner, const void* extra);
    // One frame: every live shot's Update in launch order, shots spawned meanwhile included;
    // survivors go to the render block (when there is a renderer), finished ones to their pools.
    void Execute() override;
    // Releases every live shot (they do not go back to their pools); the pools stay.
    void ClearShots();

    // The kind registry this system builds its prototypes with.
    CPShotFactory& GetFactory() { return m_factory; }
    const ShotList& GetLiveShots() const { return m_live; }
    // The pool of name; null when no line defined it.
    const ShotPool* FindPool(const std::string& name) const { return m_pools.Find(name); }
    size_t GetPoolCount() const { return m_pools.size(); }
    const CPHashMap<ShotPool>& GetPools() const { return m_pools; }

protected:
    // Queues a surviving shot for this frame's drawing (AddObjectTree); block is null without
    // a renderer. A seam for tests.
    virtual void DrawShot(CPRenderBlock* block, CPShot* shot);

private:
    void ReturnToPool(const CPPtr<CPShot>& shot);
    // Drops the pools of prototypes that spawn themselves (directly or through a chain) and of
    // those that set off more than kMaxChainLaunches shots at once; logs each by name.
    void RefuseRunawaySpawns();

    CPShotFactory         m_factory;
    ShotList              m_live;
    CPHashMap<ShotPool>   m_pools{kPoolBuckets};
    std::set<std::string> m_unknownKeywords;     // already logged
    bool                  m_walking = false;     // Execute is walking the live list
    bool                  m_clearedInWalk = false; // ClearShots came during the walk
    ShotList              m_dropped;             // shots it dropped, released after the walk
};
