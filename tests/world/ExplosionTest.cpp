// The explosion on a code-built level: the flipbook frame table and lifetime, the glow and the
// light, the blast over what the level finds, the quiet variant, the bursts and spawns, clone
// independence and the refused lines.
#include "ShotLevelFixture.h"

#include "Render/PRender.h"
#include "world/shots/PSExplosion.h"

#include <gtest/gtest.h>

namespace {

// texture; spawns; spare; debris speed; push; damage factor; columns; rows; fps; size; layers;
// size step; height step; colour; first type; count; second type; count; centre type; sound
std::string Line(const char* spawns = "hit,boom", int columns = 4, int rows = 4, float fps = 25.0f,
                 int layers = 3)
{
    // The buffer holds the whole formatted line; the fixed fields give size 4, push 2, damage
    // factor 5, bursts of 3 and 2 trail particles, and a centre type of "trail".
    char text[240];
    std::snprintf(text, sizeof(text),
                  "explosion.tga;%s;none;6;2;5;%d;%d;%g;4;%d;0.5;0.4;0.5,0.5,1;trail;3;trail;2;trail;none",
                  spawns, columns, rows, fps, layers);
    return text;
}

// The blast radius is 6, so at 50 units along x nothing placed at the origin lies within reach of
// it.
const Vec3 kAt(50.0f, 0.0f, 1.0f);               // far from the car at the origin

class ExplosionTest : public ShotLevelFixture {
protected:
    // The render is created after the fixture's own setup, and both prototypes use the same line
    // under the two explosion kinds, so the later tests differ only in kind.
    void SetUp() override
    {
        ShotLevelFixture::SetUp();
        render = new CPRender;
        Define("boom_exp", "s_explosion", Line());
        Define("quiet_exp", "s_explosion1", Line());
    }
    // The render is released before the fixture tears down, the reverse of SetUp.
    void TearDown() override
    {
        render.Reset();
        ShotLevelFixture::TearDown();
    }
    // The cast yields null when the fired shot is not an explosion, so each test asserts on the
    // result before using it.
    CPSExplosion* Launch(const std::string& name = "boom_exp", const Vec3& at = kAt)
    {
        return dynamic_cast<CPSExplosion*>(Fire(name, at, Vec3(0, 0, 1)));
    }

    CPPtr<CPRender> render;
};

} // namespace

TEST_F(ExplosionTest, TheFrameTableRunsRowByRowAndTheFlipbookEndsAfterItsLastFrame)
{
    // With 4 columns, frame 5 is row 1, column 1, so its corners are 1/4 and 2/4 on both axes, and
    // the last frame reaches u1 = 1.
    const auto frames = CPSExplosion::FrameTable(4, 4);
    ASSERT_EQ(frames.size(), 16u);
    EXPECT_FLOAT_EQ(frames[5].u0, 0.25f);
    EXPECT_FLOAT_EQ(frames[5].v0, 0.25f);
    EXPECT_FLOAT_EQ(frames[5].u1, 0.5f);
    EXPECT_FLOAT_EQ(frames[5].v1, 0.5f);
    EXPECT_FLOAT_EQ(frames[15].u1, 1.0f);
    EXPECT_TRUE(CPSExplosion::FrameTable(0, 4).empty());

    CPSExplosion* blast = Launch();
    ASSERT_NE(blast, nullptr);
    // The sheet is 4 by 4, giving 16 frames and one sprite per layer (3).
    EXPECT_EQ(blast->GetFrameCount(), 16);
    ASSERT_EQ(blast->GetLayerSprites().size(), 3u);
    // 16 frames at 25 a second: 0.64 s; at 1/64 s a frame the 41st update reaches 0.640625 and the
    // 42nd finds the flipbook played.
    EXPECT_EQ(Run(), 42);
}

TEST_F(ExplosionTest, TheGlowAndTheLightFadeWithinAFifthOfASecondAndRespectTheLightLimit)
{
    CPSExplosion* blast = Launch();
    ASSERT_NE(blast, nullptr);
    Frame();
    ASSERT_EQ(render->GetLightCount(), 1);
    EXPECT_FLOAT_EQ(render->GetLight(0).Diffuse.b, 1.0f) << "full colour at elapsed 0";
    EXPECT_FLOAT_EQ(render->GetLight(0).Range, 12.0f);
    EXPECT_EQ(blast->GetGlowSprite()->GetColour() >> 24, 255u);
    EXPECT_TRUE(blast->GetGlowNode()->IsVisible());
    Frame(0.2f);
    // While the blast shines, each frame adds one light to this render and nothing clears them
    // between frames; once the glow is gone the count stops growing.
    EXPECT_EQ(render->GetLightCount(), 2);
    Frame(0.21f);                                 // elapsed 0.2156: still shining
    EXPECT_EQ(render->GetLightCount(), 3);
    Frame(0.01f);                                 // elapsed 0.4256: gone
    EXPECT_EQ(render->GetLightCount(), 3);
    EXPECT_FALSE(blast->GetGlowNode()->IsVisible());

    // A fresh render already full to kMaxLights shows that the blast adds no light past the limit.
    render.Reset();
    render = new CPRender;
    D3DLIGHT9 other = {};
    for (int i = 0; i < CPRender::kMaxLights; ++i)
        render->AddLight(other);
    Launch();
    Frame();
    EXPECT_EQ(render->GetLightCount(), CPRender::kMaxLights);
}

TEST_F(ExplosionTest, TheBlastPushesAndDamagesByDistanceAndSetsFire)
{
    // size 4: radius 6, damage factor 5, push 2
    const CPPtr<CPGameObject> centre = Crate("centre", kAt);
    const CPPtr<CPGameObject> inside = Crate("inside", kAt + Vec3(2, 0, 0));
    const CPPtr<CPGameObject> beyond = Crate("beyond", kAt + Vec3(0, 6.5f, 0));
    // The trailing -1 makes a crate with no body, which the blast must pass over.
    const CPPtr<CPGameObject> bodiless = Crate("bodiless", kAt + Vec3(-2, 0, 0), -1.0f);
    Launch();
    ASSERT_EQ(Entity(centre)->hits.size(), 1u);
    // The amount is (radius minus distance) times the factor: at the centre (6 - 0) × 5 = 30, and
    // at 2 units (6 - 2) × 5 = 20.
    EXPECT_NEAR(Entity(centre)->hits[0].amount, 30.0f, 1e-3f);
    EXPECT_EQ(Entity(centre)->hits[0].direction.length(), 0.0f);
    EXPECT_EQ(Velocity(centre).length(), 0.0f) << "no push at the centre";
    ASSERT_EQ(Entity(inside)->hits.size(), 1u);
    EXPECT_NEAR(Entity(inside)->hits[0].amount, 20.0f, 1e-3f);
    EXPECT_NEAR(Entity(inside)->hits[0].direction.x, -1.0f, 1e-4f);
    EXPECT_GT(Velocity(inside).x, 0.0f) << "pushed away";
    ASSERT_EQ(Entity(beyond)->hits.size(), 1u);
    // Just beyond the radius, at 6.5, the crate is still hit, with an amount of 0, and is drawn
    // inward instead of pushed away.
    EXPECT_EQ(Entity(beyond)->hits[0].amount, 0.0f);
    EXPECT_LT(Velocity(beyond).y, 0.0f) << "pulled toward the centre";
    EXPECT_TRUE(Entity(bodiless)->hits.empty());
    EXPECT_TRUE(Damaged(Commands(inside)));
    EXPECT_FALSE(Entity(inside)->hits[0].oilOnly);
}

TEST_F(ExplosionTest, TheQuietBlastRaisesNoEventAndHurtsOnlyAsOil)
{
    const CPPtr<CPGameObject> enemy = Enemy("enemy", kAt + Vec3(1, 0, 0));
    Launch("quiet_exp");
    ASSERT_EQ(Entity(enemy)->hits.size(), 1u);
    // The quiet kind still hits, but marks the hit oil-only and leaves no damage command behind.
    EXPECT_TRUE(Entity(enemy)->hits[0].oilOnly);
    EXPECT_FALSE(Damaged(Commands(enemy)));
}

TEST_F(ExplosionTest, BurstsAndSpawnsComeOnceEachAndClonesOwnTheirSprites)
{
    CPSExplosion* first = Launch();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TrailPositions().size(), 6u) << "3 + 2 burst particles and the centre";
    EXPECT_EQ(SpawnsOf("hit").size(), 1u);
    EXPECT_EQ(SpawnsOf("boom").size(), 1u);
    CPSExplosion* second = Launch("boom_exp", kAt + Vec3(10, 0, 0));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    for (size_t i = 0; i < first->GetLayerSprites().size(); ++i) {
        EXPECT_NE(first->GetLayerSprites()[i].Get(), second->GetLayerSprites()[i].Get());
        // Layer sprite i of the clone belongs to child i of the clone, not to the first blast's
        // nodes.
        EXPECT_EQ(second->GetLayerSprites()[i]->GetOwner(), second->GetChildren()[i].Get());
    }
    EXPECT_EQ(second->GetGlowSprite()->GetOwner(), second->GetGlowNode());
    EXPECT_NE(first->GetGlowSprite().Get(), second->GetGlowSprite().Get());
}

TEST_F(ExplosionTest, BadSheetsAreRefusedAndNoLevelEndsAtOnce)
{
    // Zero rows, zero fps or negative columns refuse the line; zero layers are allowed.
    EXPECT_FALSE(weapons->DefinePrototype("no_rows", "s_explosion", Line("hit", 4, 0)));
    EXPECT_FALSE(weapons->DefinePrototype("no_fps", "s_explosion", Line("hit", 4, 4, 0.0f)));
    EXPECT_FALSE(weapons->DefinePrototype("no_cols", "s_explosion", Line("hit", -1, 4)));
    EXPECT_TRUE(weapons->DefinePrototype("flat", "s_explosion", Line("hit", 2, 2, 10.0f, 0)));
    CPSExplosion* flat = Launch("flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->GetLayerSprites().empty());
    // Without layers, the glow takes a half size of 7 × 4 = 28.
    EXPECT_FLOAT_EQ(flat->GetGlowSprite()->GetHalfSize(), 28.0f) << "7 x size without layers";
    const CPPtr<CPGameObject> crate = Crate("crate", kAt);
    // With the level gone, a launch finds nothing to blast, and after one frame no live shot
    // remains.
    level.reset();
    Launch();
    EXPECT_TRUE(Entity(crate)->hits.empty()) << "no level: no blast";
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
}
