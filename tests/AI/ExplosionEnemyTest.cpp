// Explosions against real enemies on the scenario level: the quiet blast hurts only the enemy that
// bleeds oil, sets nothing alight and raises no "damage"; a plain blast hurts both and sets them
// alight; a rocket that kills a bleeding enemy whose gib flag is set makes it bleed and burst.
#include "EnemyFixture.h"

#include "script/PLuaScript.h"
#include "world/shots/PSRocket.h"

namespace {

// texture; spawns; spare; debris speed; push; damage factor 5; 4 x 4 at 25; size 4 (radius 6);
// layers; size step; height step; colour; bursts; centre; sound
const char* const kBlast = "explosion.tga;puff;none;6;2;5;4;4;25;4;2;0.5;0.4;1,0.6,0.3;fire;3;smoke;2;scorch;none";

class ExplosionEnemyTest : public EnemyFixture {
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        ASSERT_TRUE(weapons->DefinePrototype("puff", CPRecordingShot::kKeyword, CPShot::kNoSound));
        ASSERT_TRUE(weapons->DefinePrototype("quiet_blast", "s_explosion1", kBlast));
        ASSERT_TRUE(weapons->DefinePrototype("loud_blast", "s_explosion", kBlast));
    }
    void TearDown() override
    {
        receivers.clear();
        EnemyFixture::TearDown();
    }
    // An enemy standing at (x, y) with a started receiver script of its own, ready to burn.
    CPPtr<AI_Entity> Standing(const std::string& type, float x, float y)
    {
        CPPtr<AI_Entity> e = Add(type, x, y);
        if (!e)
            return e;
        CPPtr<CPLuaScript> receiver = new CPLuaScript;
        receiver->Start();
        receivers.push_back(receiver);
        e->GetGameObject()->SetOwner(receiver);
        e->GetGameObject()->SetFlameType(0);
        return e;
    }
    static bool Damaged(const CPPtr<AI_Entity>& e)
    {
        CPLuaScript* script = e->GetGameObject()->GetOwner().Get();
        bool damaged = false;
        while (script && script->SetNextCommand())
            damaged |= script->GetCurrentCommand()->command == "damage";
        return damaged;
    }
    void Blast(const char* name, const Vec3& at)
    {
        const Vec3 up(0, 0, 1);
        weapons->Spawn(name, &at, &up, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }

    std::vector<CPPtr<CPLuaScript>> receivers;
};

} // namespace

TEST_F(ExplosionEnemyTest, TheQuietBlastHurtsOnlyTheOilBleederAndSetsNothingAlight)
{
    const CPPtr<AI_Entity> oiler = Standing("shooter", 30.0f, 30.0f);     // bleeds "oil1"
    const CPPtr<AI_Entity> bleeder = Standing("exploder", 33.0f, 30.0f);  // bleeds "blood1"
    ASSERT_TRUE(oiler && bleeder);
    const float oilLife = oiler->GetLife(), bloodLife = bleeder->GetLife();
    const Vec3 between(31.5f, 30.0f, oiler->GetGameObject()->GetPosition().z);
    Blast("quiet_blast", between);
    EXPECT_LT(oiler->GetLife(), oilLife) << "the oil bleeder is hurt";
    EXPECT_EQ(bleeder->GetLife(), bloodLife) << "the blood bleeder is not";
    EXPECT_EQ(Spawned("oil1"), 1);
    EXPECT_EQ(Spawned("blood1"), 0);
    for (const CPPtr<AI_Entity>& e : {oiler, bleeder}) {
        EXPECT_EQ(e->GetGameObject()->GetFlameType(), 0) << "nothing set alight";
        EXPECT_FALSE(Damaged(e)) << "no \"damage\" event";
    }

    Blast("loud_blast", between);
    EXPECT_LT(bleeder->GetLife(), bloodLife) << "the plain blast hurts both";
    EXPECT_EQ(Spawned("blood1"), 1);
    for (const CPPtr<AI_Entity>& e : {oiler, bleeder}) {
        EXPECT_EQ(e->GetGameObject()->GetFlameType(), -1) << "set alight once";
        EXPECT_TRUE(Damaged(e));
    }
}

TEST_F(ExplosionEnemyTest, ARocketKillingAFlaggedBleederThrowsGibsAndBlood)
{
    // model; side; speed 40; damage 60; explosion; trail; sizes; interval; look-ahead; sound
    ASSERT_TRUE(weapons->DefinePrototype("test_rocket", "s_rocket",
                                         "missing.rdf;player;40;60;loud_blast;smoke;0.4;1.6;0;1.5;none"));
    const CPPtr<AI_Entity> bleeder = Standing("exploder", 30.0f, 30.0f);
    ASSERT_TRUE(bleeder);
    bleeder->SetGibOnDeath(true);
    const Vec3 target = bleeder->GetGameObject()->GetPosition();
    const Vec3 from = target + Vec3(0.0f, -12.0f, 0.0f);
    const Vec3 along(0.0f, 1.0f, 0.0f);
    weapons->Spawn("test_rocket", &from, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    ASSERT_TRUE(FramesUntil(40, [&] { return bleeder->GetLife() <= 0.0f; })) << "the rocket kills it";
    EXPECT_GE(Spawned("blood1"), 1) << "it bleeds";
    const int gibs = Spawned("gib1") + Spawned("gib2");
    EXPECT_GE(gibs, 5);
    EXPECT_LE(gibs, 9);
    EXPECT_FALSE(bleeder->GetGameObject()->IsVisible()) << "burst";
    EXPECT_GE(Spawned("puff"), 1) << "the rocket's explosion went off";
}
