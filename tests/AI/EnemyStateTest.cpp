// The enemy's timed state machine with a perception given by the test: the transition table,
// the working ticks, a dead enemy's frozen decision and the log of an entity.
#include "AI/AI_Entity.h"
#include "core/PGlobalTimer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Replaces perception with a value the test sets and turns the per-state work into a counter. Only
// the base class's timing and transition choice remain under test.
class PerceivingEntity : public AI_Entity {
public:
    PerceivingEntity(bool canFire, bool canMelee) : AI_Entity("seer", Vec3(1, 2, 3), Vec3(0, 1, 0))
    {
        SPAIType type;
        type.speed = 6.0f;
        type.life = 10.0f;
        type.despawnRange = 30.0f;
        type.fireRange = 15.0f;
        type.evadeRange = 12.0f;
        type.canFire = canFire;
        type.canMelee = canMelee;
        type.meleeCount = 1;
        ApplyType(type);
    }
    using AI_Entity::OnStateEnd;
    SPAIPerception Perceive() const override { return seen; }
    void UpdateState(float) override { ++updates; }

    SPAIPerception seen;
    int updates = 0;
};

TEST(EnemyStateTest, TransitionTable)
{
    // Capability bits: F for fire, M for melee; their combination gives FM, and N means neither.
    enum { F = 1, M = 2, FM = 3, N = 0 };
    const struct {
        const char* name;
        int caps;
        int current;
        float d;
        bool sight, reach;
        int next;
        bool vanished;
    } cases[] = {
        {"wander at the despawn range", FM, 0, 30.0f, true, false, 1, false},
        {"wander beyond it vanishes", FM, 0, 31.0f, true, false, 4, true},
        {"evasion returns to pursuit", F, 8, 5.0f, true, false, 1, false},
        {"evasion beyond range vanishes", F, 8, 31.0f, true, false, 4, true},
        {"pursuit beyond range vanishes", F, 1, 31.0f, true, false, 4, true},
        {"pursuit at fire range - 2 stays", F, 1, 13.0f, true, false, 1, false},
        {"pursuit at fire range - 2.5 fires", F, 1, 12.5f, true, false, 2, false},
        {"pursuit with the car hidden", F, 1, 12.5f, false, false, 1, false},
        {"pursuit within the evade range evades", F, 1, 5.0f, true, false, 8, false},
        {"a striker never evades", M, 1, 5.0f, true, false, 1, false},
        {"a striker in reach strikes", M, 1, 1.0f, true, true, 3, false},
        {"a shooter-striker in reach strikes", FM, 1, 1.0f, true, true, 3, false},
        {"a type that neither fires nor strikes pursues", N, 1, 12.5f, true, false, 1, false},
        {"fire within range keeps firing", F, 2, 14.0f, true, false, 2, false},
        {"fire exactly at range keeps its state", F, 2, 15.0f, true, false, 2, false},
        {"fire beyond range pursues", F, 2, 16.0f, true, false, 1, false},
        {"fire with the car hidden pursues", F, 2, 14.0f, false, false, 1, false},
        {"fire within the evade range evades", F, 2, 5.0f, true, false, 8, false},
        {"fire: a striker in reach strikes", FM, 2, 1.0f, true, true, 3, false},
        {"5 is judged as fire", F, 5, 14.0f, true, false, 2, false},
        {"5 exactly at range stays 5", F, 5, 15.0f, true, false, 5, false},
        {"melee in reach strikes again", M, 3, 1.0f, true, true, 3, false},
        {"melee out of reach: a shooter fires", FM, 3, 4.0f, true, false, 2, false},
        {"melee out of reach: a striker pursues", M, 3, 4.0f, true, false, 1, false},
        {"6 is judged as melee", M, 6, 4.0f, true, false, 1, false},
        {"death is kept", FM, 4, 50.0f, true, false, 4, false},
        {"7 is kept", FM, 7, 50.0f, true, false, 7, false},
    };
    // A fresh entity for each case, so no time, speed or vanish flag carries over between cases.
    for (const auto& c : cases) {
        PerceivingEntity e((c.caps & F) != 0, (c.caps & M) != 0);
        e.EnterState(c.current);
        // A stored speed of 3 shows whether the decision reset it: it becomes 0 on a change of
        // state and stays 3 when the state is kept.
        e.GetVehicle()->setSpeed(3.0f);
        e.seen = SPAIPerception{c.d, c.sight, c.reach};
        e.OnStateEnd();
        EXPECT_EQ(e.GetCurrentStateId(), c.next) << c.name;
        EXPECT_EQ(e.IsVanished(), c.vanished) << c.name;
        // Every case, even one that keeps its state, restarts the state's clock.
        EXPECT_EQ(e.GetTimeInState(), 0.0f) << c.name << ": the state is entered again";
        EXPECT_EQ(e.GetVehicle()->storedSpeed(), c.next != c.current ? 0.0f : 3.0f) << c.name;
    }
}

TEST(EnemyStateTest, FirstTickEntersPursuitAndEveryOtherTickWorks)
{
    PerceivingEntity e(false, true);
    // -1 means no state has been entered yet.
    EXPECT_EQ(e.GetCurrentStateId(), -1);
    e.Tick(0.1f);
    EXPECT_EQ(e.GetCurrentStateId(), int(AI_Entity::kPursuit));
    EXPECT_EQ(e.updates, 0);
    e.Tick(0.1f);
    EXPECT_EQ(e.updates, 0);
    e.Tick(0.1f);
    EXPECT_EQ(e.updates, 1) << "the third tick is the first working one";
    EXPECT_FLOAT_EQ(e.GetTimeInState(), 0.1f);
    // Nine ticks in all. Ticks 3, 5, 7 and 9 work, giving 4 updates.
    for (int i = 0; i < 6; ++i)
        e.Tick(0.1f);
    EXPECT_EQ(e.updates, 4);
    // Pursuit lasts 0.25 s of working-tick delta: 0.1, 0.2, 0.3, then it decides again.
    EXPECT_EQ(e.GetTimeInState(), 0.0f);
}

TEST(EnemyStateTest, ADeadEnemyKeepsItsStateWhileItsTimeGrows)
{
    PerceivingEntity e(true, false);
    e.EnterState(AI_Entity::kFire);
    // Zero life marks it dead. The far, hidden perception would otherwise move fire to pursuit or
    // make it vanish.
    e.SetLife(0.0f);
    e.seen = SPAIPerception{50.0f, false, false};
    // 200 ticks at 0.05 give 100 working ticks, or 5 s of delta, well past the state's 3 s. An
    // unchanged state after that shows the decision stays frozen.
    for (int i = 0; i < 200; ++i)
        e.Tick(0.05f);
    EXPECT_EQ(e.GetCurrentStateId(), int(AI_Entity::kFire));
    // The time grows until it reaches the state's 3 s; from then on every working tick asks
    // again, and nothing changes.
    EXPECT_NEAR(e.GetTimeInState(), 3.05f, 1e-3f);
}

TEST(EnemyStateTest, DumpInfoWritesTheEntityAndItsStateName)
{
    // The capture starts after construction, so only DumpInfo's output is searched.
    CPLogCapture log;
    PerceivingEntity e(false, true);
    e.DumpInfo();
    // Floats are written with six decimals and each field ends with a newline; life is the type's
    // 10.
    EXPECT_TRUE(log.Contains("name: seer\nposition: 1.000000, 2.000000, 3.000000\nlife: 10.000000\ndead: no\nfalling: no\n"));
    // Before any tick the state id is -1, and its name is written empty.
    EXPECT_TRUE(log.Contains("state: \n")) << "no state before the first tick";
    e.EnterState(AI_Entity::kEvasion);
    e.DumpInfo();
    EXPECT_TRUE(log.Contains("state: evasion\n"));
    // Ids 5, 6 and 7 have no name, although the table decides 5 and 6 like fire and melee.
    for (int id : {5, 6, 7})
        EXPECT_STREQ(AI_Entity::StateName(id), "");
}

} // namespace
