// The debris explosion and the EMP blast on a code-built level, with the demo models (the
// wreck pieces, the EMP's crystal and its "exp" animation) read from the built game folder:
// the debris pieces' place among the children, their trail cadence and flight; the EMP's
// damage by distance, its light, its lifetime and its placement after the launch.
#include "ShotLevelFixture.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/PRender.h"
#include "support/TempDir.h"
#include "world/shots/PEmp.h"
#include "world/shots/PGExplosion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Vec3 kAt(50.0f, 0.0f, 1.0f);               // far from the car at the origin

// pieces; then the explosion's: texture; spawns; spare; debris speed; push; damage factor;
// columns; rows; fps; size; layers; size step; height step; colour; bursts; centre; sound
std::string DebrisLine(const char* pieces, int rows = 4, float fps = 10.0f)
{
    char text[260];
    // With the default rows of 4 and fps of 10, the 4 columns by 4 rows give a 16-frame flipbook
    // lasting 1.6 s, which keeps the explosion alive past the one-second flight test; a rows value
    // of 0 is what makes a definition fail.
    std::snprintf(text, sizeof(text),
                  "%s;explosion.tga;hit;none;6;2;5;4;%d;%g;4;3;0.5;0.4;1,0.6,0.3;trail;3;trail;2;trail;none", pieces,
                  rows, fps);
    return text;
}

// Fixture for both shot kinds: it adds a trail particle type and a renderer whose light list the
// EMP tests read, then defines the two-piece "wreck" explosion and the "pulse" EMP that every test
// fires.
class DebrisEmpTest : public ShotLevelFixture {
protected:
    void SetUp() override
    {
        // Linked before the base set-up runs, so the temporary game folder already holds the built
        // game's Data, with its wreck and EMP models, when ShotLevelFixture::SetUp starts.
        CPTempDir::LinkData(game.Path(), std::string(KORSAVIA_GAME_DIR) + "/Data", {});
        ShotLevelFixture::SetUp();
        // Registers the particle type under the explosion's own trail name, so the debris cinders
        // have somewhere to go and Cinders can count them.
        const std::string types = std::string(CPGExplosion::kTrailType) + " smoke.tga particle.fx 1 1 0 0 0\n";
        particles->ReadParticleTypes(types.data(), int(types.size()), false);
        render = new CPRender;
        Define("wreck", "g_explosion", DebrisLine("jeep_wreck1,jeep_wreck2"));
        // radius 10, damage factor 5, colour (0.5, 0.5, 1), lifetime 0.5
        Define("pulse", "emp", "emp_sphere;5;0.5,0.5,1;10;0.5;none");
    }
    void TearDown() override
    {
        // Released before the base tear-down, the reverse of SetUp, where the renderer was made
        // after the base set-up.
        render.Reset();
        ShotLevelFixture::TearDown();
    }
    // Live particles of the trail type: the tests' only view of how often the debris emits
    // cinders.
    size_t Cinders() const { return particles->FindType(CPGExplosion::kTrailType)->GetParticleCount(); }

    CPTempDir       game;
    CPPtr<CPRender> render;
};

// Maps a point through the full matrix; D3DXVec3TransformCoord divides by w, which is 1 for the
// affine matrices used here.
Vec3 Transformed(const Vec3& v, const D3DXMATRIX& m)
{
    const D3DXVECTOR3 in(v.x, v.y, v.z);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &in, &m);
    return Vec3(out.x, out.y, out.z);
}

} // namespace

TEST_F(DebrisEmpTest, DebrisPiecesComeFirstAndTrailCindersEveryFewHundredthsOfASecond)
{
    // Fired upward from kAt, far from the car, so nothing but the fixture's crates is near it.
    auto* debris = dynamic_cast<CPGExplosion*>(Fire("wreck", kAt, Vec3(0, 0, 1)));
    ASSERT_NE(debris, nullptr);
    ASSERT_EQ(debris->GetPieceCount(), 2u);
    const auto& children = debris->GetChildren();
    // Child order: pieces at 0 and 1, then the owners of the three layer sprites at 2 to 4, then
    // the glow at 5.
    ASSERT_EQ(children.size(), 2u + 3u + 1u) << "two pieces, three layers, the glow";
    EXPECT_EQ(children[0]->GetName(), "jeep_wreck1");
    EXPECT_EQ(children[1]->GetName(), "jeep_wreck2");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(debris->GetLayerSprites()[i]->GetOwner(), children[2 + i].Get());
    EXPECT_EQ(debris->GetGlowNode(), children[5].Get());
    // At launch each piece spins at most 5 per axis, starts turned at most a quarter turn (pi/2)
    // per axis, and sits at the explosion's centre.
    for (size_t i = 0; i < 2; ++i) {
        for (float rate : {debris->GetSpinRates()[i].x, debris->GetSpinRates()[i].y, debris->GetSpinRates()[i].z})
            EXPECT_LE(std::fabs(rate), 5.0f);
        for (float angle : {debris->GetSpinAngles()[i].x, debris->GetSpinAngles()[i].y, debris->GetSpinAngles()[i].z})
            EXPECT_LE(std::fabs(angle), 1.5707964f);
        EXPECT_EQ(debris->GetOffsets()[i].length(), 0.0f);
    }

    // 1/64 s a frame: the timer passes 0.04 at every third update, two cinders each time.
    std::vector<size_t> counts;
    // Trace: 3 x 1/64 = 0.046875 is the first total past 0.04, giving 2 cinders; 6 x 1/64 =
    // 0.09375 passes 0.08, giving 4.
    for (int update = 1; update <= 6; ++update) {
        Frame(1.0f / 64.0f);
        counts.push_back(Cinders());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 2, 2, 2, 4}));
    // 1/16 s a frame: every update emits.
    Frame(0.0625f);
    EXPECT_EQ(Cinders(), 6u);
    Frame(0.0625f);
    EXPECT_EQ(Cinders(), 8u);
}

TEST_F(DebrisEmpTest, DebrisPiecesFlyTheirVelocityForASecondAndCarryTheirSpin)
{
    auto* debris = dynamic_cast<CPGExplosion*>(Fire("wreck", kAt, Vec3(0, 0, 1)));
    ASSERT_NE(debris, nullptr);
    const std::vector<Vec3> rates = debris->GetSpinRates();
    const std::vector<Vec3> start = debris->GetSpinAngles();
    // 16 x 0.0625 = 1 s, so each offset should equal its velocity and each angle should equal its
    // start plus its rate.
    for (int update = 0; update < 16; ++update)
        Frame(0.0625f);                          // exactly 1 s; the flipbook runs 1.6 s
    // Still live after 1 s because the 1.6 s flipbook has not finished.
    ASSERT_EQ(weapons->GetLiveShots().size(), 1u);
    for (size_t i = 0; i < 2; ++i) {
        const Vec3 offset = debris->GetOffsets()[i];
        const Vec3 velocity = debris->GetVelocities()[i];
        EXPECT_NEAR((offset - velocity).length(), 0.0f, 1e-5f) << i;
        EXPECT_GE(velocity.length(), 2.5f - 1e-5f);
        EXPECT_LE(velocity.length(), 5.5f + 1e-5f);
        EXPECT_NEAR((debris->GetSpinAngles()[i] - (start[i] + rates[i])).length(), 0.0f, 1e-5f);
        // The piece node: its yaw-pitch-roll turn, then its offset, in the explosion's frame.
        const CPGameObject& piece = *debris->GetChildren()[i];
        D3DXMATRIX turn;
        D3DXMatrixRotationYawPitchRoll(&turn, debris->GetSpinAngles()[i].x, debris->GetSpinAngles()[i].y,
                                       debris->GetSpinAngles()[i].z);
        // Only the 3x3 turn is compared here; the translation is checked through the world matrix
        // below.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(piece.GetLocalMatrix().m[r][c], turn.m[r][c], 1e-5f) << i;
        const D3DXMATRIX& world = piece.GetWorldMatrix();
        const Vec3 expected = Transformed(offset, debris->GetWorldMatrix());
        EXPECT_NEAR((Vec3(world._41, world._42, world._43) - expected).length(), 0.0f, 1e-4f) << i;
    }
    // The last cinders lie where the pieces were before the explosion's frame moved on.
    const auto& cinders = particles->FindType(CPGExplosion::kTrailType)->GetParticles();
    // 16 updates at 1/16 s, two cinders each: 32.
    ASSERT_EQ(cinders.size(), 32u);
    for (const SPParticle& cinder : cinders) {
        EXPECT_FLOAT_EQ(cinder.size, 0.15f);
        // 5.5 is the fastest a piece may fly, so in 1 s no piece, and no cinder left where a piece
        // was, lies farther than 5.5 from kAt.
        EXPECT_LE((cinder.position - kAt).length(), 5.5f + 1e-3f);
    }
}

TEST_F(DebrisEmpTest, ADebrisCloneOwnsItsPiecesAndBadLinesAndNoLevelBehave)
{
    auto* first = dynamic_cast<CPGExplosion*>(Fire("wreck", kAt, Vec3(0, 0, 1)));
    auto* second = dynamic_cast<CPGExplosion*>(Fire("wreck", kAt + Vec3(10, 0, 0), Vec3(0, 0, 1)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // Each launch builds its own piece and sprite nodes instead of sharing one set between the two
    // explosions.
    EXPECT_NE(first->GetChildren()[0].Get(), second->GetChildren()[0].Get());
    EXPECT_NE(first->GetLayerSprites()[0].Get(), second->GetLayerSprites()[0].Get());
    // The "hit" spawn list holds one entry for each of the two launches.
    EXPECT_EQ(SpawnsOf("hit").size(), 2u) << "the explosion's spawn list, once per launch";

    EXPECT_FALSE(weapons->DefinePrototype("flat_wreck", "g_explosion", DebrisLine("jeep_wreck1", 0)));
    // An empty pieces field is accepted: no pieces, so only 3 layers and the glow remain, 4
    // children.
    Define("bare", "g_explosion", DebrisLine(""));
    auto* bare = dynamic_cast<CPGExplosion*>(Fire("bare", kAt, Vec3(0, 0, 1)));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetPieceCount(), 0u);
    EXPECT_EQ(bare->GetChildren().size(), 4u) << "the layers and the glow only";

    const CPPtr<CPGameObject> crate = Crate("crate", kAt);
    // With no level, the launch does no blast, and the shot is gone after one frame.
    level.reset();
    Fire("wreck", kAt, Vec3(0, 0, 1));
    EXPECT_TRUE(Entity(crate)->hits.empty()) << "no level: no blast";
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
}

TEST_F(DebrisEmpTest, TheEmpDamagesEverythingFoundByDistanceAndPushesNothing)
{
    const CPPtr<CPGameObject> centre = Crate("centre", kAt);
    const CPPtr<CPGameObject> inside = Crate("inside", kAt + Vec3(4, 0, 0));
    const CPPtr<CPGameObject> beyond = Crate("beyond", kAt + Vec3(0, 10.5f, 0));
    const CPPtr<CPGameObject> above = Crate("above", kAt + Vec3(0, 0, 3), -1.0f);
    // Radius 10, damage factor 5: the centre crate takes 10 x 5 = 50, the crate 4 off takes (10 -
    // 4) x 5 = 30 with its direction pointing back toward the centre, and the crate 10.5 off takes
    // 0 yet is still hit.
    Fire("pulse", kAt, Vec3(0, 0, 2));
    ASSERT_EQ(Entity(centre)->hits.size(), 1u);
    EXPECT_NEAR(Entity(centre)->hits[0].amount, 50.0f, 1e-4f);
    EXPECT_EQ(Entity(centre)->hits[0].direction.length(), 0.0f);
    ASSERT_EQ(Entity(inside)->hits.size(), 1u);
    EXPECT_NEAR(Entity(inside)->hits[0].amount, 30.0f, 1e-4f);
    EXPECT_NEAR(Entity(inside)->hits[0].direction.x, -1.0f, 1e-5f);
    EXPECT_EQ(Velocity(inside).length(), 0.0f) << "the EMP pushes nothing";
    ASSERT_EQ(Entity(beyond)->hits.size(), 1u) << "its box reaches into the radius";
    EXPECT_EQ(Entity(beyond)->hits[0].amount, 0.0f);
    ASSERT_EQ(Entity(above)->hits.size(), 1u) << "hit without physics";
    EXPECT_EQ(Entity(above)->hits[0].direction.length(), 0.0f);
    for (const CPPtr<CPGameObject>& node : {centre, inside, beyond, above}) {
        EXPECT_TRUE(Damaged(Commands(node))) << node->GetName();
        EXPECT_FALSE(Entity(node)->hits[0].oilOnly);
    }
}

TEST_F(DebrisEmpTest, TheEmpShinesUndimmedForItsLifetimeAndPlaysItsAnimation)
{
    // Direction (0, 0, 2): the light ends up half of it, 1 unit, above kAt.
    auto* emp = dynamic_cast<CPEmp*>(Fire("pulse", kAt, Vec3(0, 0, 2)));
    ASSERT_NE(emp, nullptr);
    // Placed where it was launched, its matrices current after the base launch turned it.
    EXPECT_FALSE(emp->IsDirty());
    EXPECT_FLOAT_EQ(emp->GetWorldMatrix()._41, kAt.x);
    EXPECT_FLOAT_EQ(emp->GetWorldMatrix()._43, kAt.z);
    const auto* drawable = dynamic_cast<CPAnimatedObject*>(emp->GetDrawable().Get());
    ASSERT_NE(drawable, nullptr) << "the demo EMP is an animated model";
    EXPECT_EQ(drawable->GetCurrentAnimationName(), "exp");

    // Timer 0.125 .. 0.5 live on; the fifth update passes the lifetime of 0.5.
    for (int update = 1; update <= 4; ++update) {
        Frame(0.125f);
        EXPECT_EQ(weapons->GetLiveShots().size(), 1u) << update;
    }
    Frame(0.125f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    // One point light per update, five in all; index 4 is the last one, lit at full strength.
    ASSERT_EQ(render->GetLightCount(), 5);
    const D3DLIGHT9& light = render->GetLight(4);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 10.0f) << "undimmed at the end";
    EXPECT_FLOAT_EQ(light.Diffuse.g, 10.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.b, 20.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(light.Specular.b, 20.0f);
    EXPECT_FLOAT_EQ(light.Range, 300.0f);
    EXPECT_FLOAT_EQ(light.Attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(light.Attenuation1, 0.5f);
    EXPECT_FLOAT_EQ(light.Position.z, kAt.z + 1.0f) << "half the direction beyond the point";

    // Lifetime 0 lights once and finishes after one update; the renderer is swapped out so the
    // count starts at 0.
    Define("flash", "emp", "emp_sphere;5;0.5,0.5,1;10;0;none");
    render.Reset();
    render = new CPRender;
    Fire("flash", kAt, Vec3());
    Frame(0.125f);
    EXPECT_EQ(render->GetLightCount(), 1) << "lifetime 0 lights once";
    EXPECT_TRUE(weapons->GetLiveShots().empty());

    D3DLIGHT9 other = {};
    // The flash's light plus kMaxLights - 1 others fill the list, so the pulse's update finds no
    // room to add its light.
    for (int i = 1; i < CPRender::kMaxLights; ++i)
        render->AddLight(other);
    Fire("pulse", kAt, Vec3());
    Frame(0.125f);
    EXPECT_EQ(render->GetLightCount(), CPRender::kMaxLights) << "none added to a full list";
}

TEST_F(DebrisEmpTest, WithoutALevelTheEmpSkipsItsBlastAndFinishesAtOnce)
{
    const CPPtr<CPGameObject> crate = Crate("crate", kAt);
    // With no level, the EMP does no blast, adds no light, and leaves no live shot after one
    // frame.
    level.reset();
    Fire("pulse", kAt, Vec3());
    EXPECT_TRUE(Entity(crate)->hits.empty());
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(render->GetLightCount(), 0);
}
