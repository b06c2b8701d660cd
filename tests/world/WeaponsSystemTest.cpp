// The weapons system's pools, spawns and frame walk, with a fake shot kind: cloning and reuse,
// duplicate names, the level stop, undefined names, a missing file, effects spawned in the walk.
#include "WeaponsFakeShot.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kFake = "fake";            // keyword of the fake kind
constexpr int kFakeParams = 2;                   // one own parameter and the sound

class CPWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        weapons = new CPRecordingWeapons;
        RegisterFakeShot(weapons->GetFactory(), kFake, kFakeParams, &counts);
    }
    void TearDown() override
    {
        weapons.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    // Defines name as a fake prototype living life frames after each launch.
    CPFakeShot* Define(const std::string& name, int life)
    {
        EXPECT_TRUE(weapons->DefinePrototype(name, kFake, "x;none"));
        const CPWeaponsSystem::ShotPool* pool = weapons->FindPool(name);
        auto* prototype = static_cast<CPFakeShot*>(pool->back().Get());
        prototype->life = life;
        return prototype;
    }
    void Spawn(const std::string& name)
    {
        const Vec3 at(1, 2, 3), along(0, -1, 0);
        weapons->Spawn(name, &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    CPShot* LastLive() const { return weapons->GetLiveShots().back().Get(); }
    size_t PoolSize(const std::string& name) const
    {
        const CPWeaponsSystem::ShotPool* pool = weapons->FindPool(name);
        return pool ? pool->size() : 0;
    }

    CPLogCapture               log;
    SPFakeShotCounts           counts;
    CPPtr<CPRecordingWeapons>  weapons;
};

} // namespace

TEST_F(CPWeaponsTest, FirstSpawnClonesAndAFinishedInstanceIsReused)
{
    CPFakeShot* prototype = Define("bolt", 1);
    Spawn("bolt");
    ASSERT_EQ(weapons->GetLiveShots().size(), 1u);
    CPShot* first = LastLive();
    EXPECT_NE(first, prototype);
    EXPECT_EQ(counts.clones, 1);
    EXPECT_EQ(first->GetPrototypeName(), "bolt");

    weapons->Execute();                          // finishes at once
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_TRUE(weapons->drawn.empty());
    EXPECT_EQ(PoolSize("bolt"), 2u);

    Spawn("bolt");
    EXPECT_EQ(LastLive(), first);
    EXPECT_EQ(counts.clones, 1);
    EXPECT_EQ(counts.launches, 2);
    EXPECT_EQ(PoolSize("bolt"), 1u);
}

TEST_F(CPWeaponsTest, ThreeFinishedInstancesAreReusedNewestFirst)
{
    Define("bolt", 1);
    for (int i = 0; i < 3; ++i)
        Spawn("bolt");
    std::vector<CPShot*> launched;
    for (const CPPtr<CPShot>& shot : weapons->GetLiveShots())
        launched.push_back(shot.Get());
    weapons->Execute();
    ASSERT_EQ(PoolSize("bolt"), 4u);              // the prototype and the three

    for (int i = 2; i >= 0; --i) {
        Spawn("bolt");
        EXPECT_EQ(LastLive(), launched[i]) << "spawn " << 2 - i;
    }
    EXPECT_EQ(counts.clones, 3);
    EXPECT_EQ(PoolSize("bolt"), 1u);
}

TEST_F(CPWeaponsTest, ASecondLineOfOneNameIsHandedOutItself)
{
    Define("bolt", -1);
    CPFakeShot* second = Define("bolt", 1);
    EXPECT_TRUE(log.Contains("[bolt] defined twice"));
    ASSERT_EQ(PoolSize("bolt"), 2u);

    Spawn("bolt");
    EXPECT_EQ(LastLive(), second);
    EXPECT_EQ(counts.clones, 0);
    weapons->Execute();                          // its own life: one frame
    EXPECT_EQ(PoolSize("bolt"), 2u);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
}

TEST_F(CPWeaponsTest, ClearShotsReleasesLiveShotsAndTheNextSpawnClones)
{
    Define("bolt", -1);
    Spawn("bolt");
    Spawn("bolt");
    const uint64_t handle = LastLive()->GetHandle();
    weapons->ClearShots();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(PoolSize("bolt"), 1u);             // not returned to the pool
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(IPMMObject::FromHandle(handle), nullptr);

    Spawn("bolt");
    EXPECT_EQ(counts.clones, 3);
}

TEST_F(CPWeaponsTest, AnUndefinedNameSpawnsNothingAndAddsNoPool)
{
    Define("bolt", -1);
    Spawn("Bolt");                               // names are case-sensitive
    Spawn("nothing");
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(weapons->GetPoolCount(), 1u);
    EXPECT_EQ(weapons->FindPool("nothing"), nullptr);
    EXPECT_EQ(counts.clones + counts.launches, 0);
}

TEST_F(CPWeaponsTest, WithoutTheFileTheTaskDoesNotStartAndSpawnsNothing)
{
    CPTempDir game;
    EXPECT_FALSE(weapons->Load());
    EXPECT_FALSE(weapons->IsRunning());
    EXPECT_TRUE(log.Contains("cannot read \"Data\\weapons.dat\""));
    Spawn("bolt");
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(weapons->GetPoolCount(), 0u);
}

TEST_F(CPWeaponsTest, EffectsSpawnedDuringTheWalkAreUpdatedInTheSameFrame)
{
    Define("flash", -1);
    Define("spark", 1);                          // finishes at its first update
    CPFakeShot* bolt = Define("bolt", -1);
    bolt->onUpdate = [this](CPFakeShot& shot) {
        if (shot.framesLived == 1) {
            Spawn("flash");
            Spawn("spark");
        }
    };
    Spawn("bolt");
    CPShot* flying = LastLive();
    weapons->Execute();

    ASSERT_EQ(weapons->GetLiveShots().size(), 2u);
    auto* flash = static_cast<CPFakeShot*>(LastLive());
    EXPECT_EQ(flash->GetPrototypeName(), "flash");
    EXPECT_EQ(flash->framesLived, 1);
    EXPECT_EQ(weapons->drawn, (std::vector<CPShot*>{flying, flash}));   // the spark is not drawn
    ASSERT_EQ(PoolSize("spark"), 2u);
    EXPECT_EQ(static_cast<CPFakeShot*>(weapons->FindPool("spark")->back().Get())->framesLived, 1);
    EXPECT_EQ(counts.updates, 3);
}

TEST_F(CPWeaponsTest, ClearShotsFromInsideTheWalkEndsItSafely)
{
    Define("quiet", -1);
    CPFakeShot* stopper = Define("stopper", -1);
    stopper->onUpdate = [this](CPFakeShot&) { weapons->ClearShots(); };
    Spawn("stopper");
    Spawn("quiet");
    weapons->Execute();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(counts.updates, 1);                // the walk ended with the clear
    EXPECT_TRUE(weapons->drawn.empty());
    Spawn("quiet");
    weapons->Execute();
    EXPECT_EQ(weapons->drawn.size(), 1u);
}

TEST_F(CPWeaponsTest, SpawnPassesTheLaunchArgumentsAndKeepsNoOwner)
{
    Define("bolt", -1);
    CPPtr<CPGameObject> owner(new CPGameObject("gun"));
    const int ownerRefs = owner->GetRefCount();
    const Vec3 at(4, 5, 6), along(0, 2, 0);
    weapons->Spawn("bolt", &at, &along, 25.0f, owner, nullptr);
    const CPShot* shot = LastLive();
    EXPECT_EQ(shot->GetStartPosition(), at);
    EXPECT_EQ(shot->GetDirection(), along);      // not normalised
    EXPECT_EQ(shot->GetLaunchValue(), 25.0f);
    EXPECT_EQ(owner->GetRefCount(), ownerRefs);
}
