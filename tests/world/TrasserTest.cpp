// The tracer on a code-built level: who it hits and damages by side, the push and the hit
// effect, damage override and range, the camera-facing quad and its fade.
#include "ShotLevelFixture.h"

#include "world/shots/PStreakQuad.h"
#include "world/shots/PTrasser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// side; speed; damage; half width; texture; effect; layer; hit effect; impulse; range; sound
std::string TracerLine(const char* side, float speed = 64.0f, float range = 150.0f, float damage = 10.0f)
{
    // The fields follow the order in the comment above: the half width is 0.1, the hit effect is
    // "hit" and the impulse is 2. %g writes 64, 150 and 10 without trailing zeros.
    char text[160];
    std::snprintf(text, sizeof(text), "%s;%g;%g;0.1;trasser.tga;trasser.fx;23;hit;2;%g;none", side, speed, damage, range);
    return text;
}

// Each component is compared separately, and what goes into every failure message.
void ExpectVec(const Vec3& a, const Vec3& b, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

Vec3 At(const SPVertex& v) { return Vec3(v.x, v.y, v.z); }

// The two tracers differ only by side, so each difference in the results comes from the side
// alone.
class TrasserTest : public ShotLevelFixture {
protected:
    void SetUp() override
    {
        ShotLevelFixture::SetUp();
        Define("player_tracer", "trasser", TracerLine("player"));
        Define("enemy_tracer", "trasser", TracerLine("enemy"));
    }
};

} // namespace

TEST_F(TrasserTest, EachSideHitsAndDamagesWhatItMay)
{
    // The expected effect at y 29 puts the wall's near face one unit below its centre at y 30.
    const CPPtr<CPGameObject> wall = Scenery("wall", Vec3(0, 30, 1), Vec3(10, 1, 5));
    // The tree is built from the scenery placed so far; the enemy is added after it.
    BuildTree();
    const CPPtr<CPGameObject> enemy = Enemy("enemy", Vec3(20, 0, 1));
    // The player's tracer flies through its own car and stops at the wall. The enemy's tracer
    // stops at the car and damages the player. At the enemy, only the player's tracer deals
    // damage.
    const struct {
        const char* shot;
        Vec3        start, direction;
        const char* stopsAt;     // where the hit effect comes: the face the streak ends on
        Vec3        effectAt;
        const char* damaged;     // "" for nobody
    } cases[] = {
        {"player_tracer", {0, -10, 1}, {0, 1, 0}, "wall (through the car)", {0, 29, 1}, "wall"},
        {"enemy_tracer", {0, -10, 1}, {0, 1, 0}, "the car", {0, -1, 1}, "PLAYER"},
        {"enemy_tracer", {10, 0, 1}, {1, 0, 0}, "the enemy", {19, 0, 1}, ""},
        {"player_tracer", {10, 0, 1}, {1, 0, 0}, "the enemy", {19, 0, 1}, "enemy"},
    };
    // The car is wrapped so that it can be checked for damage in the same loop as the other
    // targets.
    const std::vector<CPPtr<CPGameObject>> targets = {wall, CPPtr<CPGameObject>(car.Get()), enemy};
    for (const auto& c : cases) {
        // Clearing the spawn record means SpawnsOf only sees this shot's effect.
        spawns.clear();
        Fire(c.shot, c.start, c.direction);
        Run();
        const std::vector<SPSpawn> effects = SpawnsOf("hit");
        ASSERT_EQ(effects.size(), 1u) << c.shot << " at " << c.stopsAt;
        ExpectVec(effects[0].position, c.effectAt, std::string(c.shot) + " stops at " + c.stopsAt);
        EXPECT_EQ(effects[0].value, -1.0f);
        for (const CPPtr<CPGameObject>& target : targets) {
            const std::vector<std::string> commands = Commands(target);
            // An empty damaged name matches no target's name, so in that case every target must be
            // left undamaged.
            const bool expected = target->GetName() == c.damaged;
            EXPECT_EQ(Damaged(commands), expected) << c.shot << " -> " << target->GetName();
            if (expected) {
                // The 10 comes from the default damage of TracerLine, and the command prints it
                // with six decimals.
                EXPECT_EQ(commands, std::vector<std::string>{"damage 10.000000"}) << c.shot;
            }
        }
    }
    // The enemy's entity is hit only in the last case; in the third case the enemy's tracer stops
    // at it and records no hit.
    EXPECT_EQ(Entity(enemy)->hits.size(), 1u) << "only the player's tracer reached the enemy's entity";
}

TEST_F(TrasserTest, ALaunchValueReplacesTheDamageForLaterLaunchesToo)
{
    const CPPtr<CPGameObject> crate = Crate("crate", Vec3(0, 10, 1));
    // Launching with a value of 25 replaces the shot's damage of 10.
    CPShot* first = Fire("player_tracer", Vec3(0, 5, 1), Vec3(0, 1, 0), 25.0f);
    Run();
    // A value of -1 leaves the damage as it is, so this second launch still deals the 25 it was
    // given before.
    CPShot* second = Fire("player_tracer", Vec3(0, 5, 1), Vec3(0, 1, 0), -1.0f);
    Run();
    EXPECT_EQ(Commands(crate), (std::vector<std::string>{"damage 25.000000", "damage 25.000000"}));
    // The pool hands back the same instance, which is why the 25 carries over to this launch.
    EXPECT_EQ(second, first) << "the same instance flew again";
    // The front of the pool is the prototype, and its damage is still 10 from the line.
    EXPECT_EQ(static_cast<CPTrasser*>(weapons->FindPool("player_tracer")->front().Get())->GetDamage(), 10.0f)
        << "the prototype keeps its own";
}

TEST_F(TrasserTest, RangeZeroFadesAfterTheFirstStepAndANegativeRangeIs150)
{
    Define("short", "trasser", TracerLine("player", 64.0f, 0.0f));
    Define("default", "trasser", TracerLine("player", 64.0f, -5.0f));
    // The line gives a range of -5, which is read as 150.
    EXPECT_EQ(static_cast<CPTrasser*>(weapons->FindPool("default")->front().Get())->GetRange(), 150.0f);
    auto* shot = static_cast<CPTrasser*>(Fire("short", Vec3(100, 100, 1), Vec3(1, 0, 0)));
    ASSERT_NE(shot, nullptr);
    Frame();
    EXPECT_EQ(shot->GetState(), CPTrasser::kFading);
    // 0.99 - 3.2 = -2.21, so the expected fade length is 1 + 2.21 = 3.21.
    EXPECT_FLOAT_EQ(shot->GetHeadDistance(), 1.0f);
    EXPECT_FLOAT_EQ(shot->GetFadeLength(), 1.0f - (0.99f - 3.2f));
    // The range ran out with nothing struck, so no hit effect is spawned.
    EXPECT_TRUE(SpawnsOf("hit").empty());
}

TEST_F(TrasserTest, AHitPushesTheBodyAndFacesTheEffectAlongTheFace)
{
    const CPPtr<CPGameObject> rigid = Crate("rigid", Vec3(0, 10, 1));
    const CPPtr<CPGameObject> noBody = Crate("no_body", Vec3(10, 10, 1), 0.0f);
    const CPPtr<CPGameObject> noData = Crate("no_data", Vec3(20, 10, 1), -1.0f);
    CPPtr<CPGameObject> mirrored = Crate("mirrored", Vec3(30, 10, 1), -1.0f);
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
    mirrored->SetBaseMatrix(mirror);            // its faces look inward: a start inside hits at 0
    mirrored->UpdateMatrices();
    // The mirrored crate turns the start at x -30 into a point inside its box, so the hit comes at
    // distance 0. The top face gives no damage direction, and each facing is the outward normal of
    // the face hit.
    const struct {
        CPPtr<CPGameObject> target;
        Vec3 start, direction;
        Vec3 effectAt, effectFacing, damageAlong;
    } cases[] = {
        {rigid, {0, 5, 1}, {0, 1, 0}, {0, 9, 1}, {0, -1, 0}, {0, -1, 0}},
        {noBody, {10, 5, 1}, {0, 1, 0}, {10, 9, 1}, {0, -1, 0}, {0, -1, 0}},
        {noData, {20, 10, 6}, {0, 0, -1}, {20, 10, 2}, {0, 0, 1}, {0, 0, 0}},   // the top: no direction
        {mirrored, {-30, 10, 1}, {0, 1, 0}, {-30, 10, 1}, {0, -1, 0}, {0, -1, 0}},  // distance 0: -direction
    };
    for (const auto& c : cases) {
        const std::string name = c.target->GetName();
        spawns.clear();
        Fire("player_tracer", c.start, c.direction);
        Run();
        const std::vector<SPSpawn> effects = SpawnsOf("hit");
        ASSERT_EQ(effects.size(), 1u) << name;
        ExpectVec(effects[0].position, c.effectAt, name + ": effect position");
        ExpectVec(effects[0].direction, c.effectFacing, name + ": effect facing");
        ASSERT_EQ(Entity(c.target)->hits.size(), 1u) << name;
        ExpectVec(Entity(c.target)->hits[0].direction, c.damageAlong, name + ": damage direction");
    }
    // Only the rigid crate's velocity is checked: the 2 is the impulse from TracerLine, and the 3
    // is the factor the test expects.
    const Vec3 push = Velocity(rigid);
    EXPECT_NEAR(push.y, 3 * 2.0f / BodyMass(rigid), 1e-3f) << "pushed along the flight with 3 x impulse";
    EXPECT_NEAR(push.x, 0.0f, 1e-4f);
}

// The streak runs along x from the tail at the origin to the head at 10, and the eye sits above
// its middle. The width vector W is at right angles to both, here (0, -0.5, 0) for a half width of
// 0.5.
TEST(StreakQuad, FacesTheEyeAcrossTheStreak)
{
    CPPtr<CPGameObject> owner = new CPGameObject("streak");
    CPPtr<CPRenderObject> quad = CPStreakQuad::Create(owner.Get(), CPPtr<CPMaterial>());
    CPStreakQuad::Place(*quad, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 0, 10), 0.5f);
    const std::vector<SPVertex>& v = quad->GetDrawnVertices();
    ASSERT_EQ(v.size(), 4u);
    ExpectVec(At(v[0]), Vec3(0, -0.5f, 0), "tail + W");
    ExpectVec(At(v[1]), Vec3(10, -0.5f, 0), "head + W");
    ExpectVec(At(v[2]), Vec3(10, 0.5f, 0), "head - W");
    ExpectVec(At(v[3]), Vec3(0, 0.5f, 0), "tail - W");
    // u runs 0 at the tail to 1 at the head, and v runs 0 on the +W side to 1 on the -W side.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].u, uv[i][0]);
        EXPECT_EQ(v[i].v, uv[i][1]);
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
    }
    EXPECT_EQ(quad->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FALSE(owner->NeedsVertexRefresh()) << "the node leaves the written vertices be";
    // With the eye on the line of the streak, no direction is at right angles to both, so W
    // shrinks to zero and the corners fall on the tail and head.
    CPStreakQuad::Place(*quad, Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(20, 0, 0), 0.5f);   // end-on
    ExpectVec(At(quad->GetDrawnVertices()[0]), Vec3(0, 0, 0), "seen end-on the streak is a line");
    IPMMObject::DeleteReleasedObjects();
}

TEST_F(TrasserTest, AFirstFrameHitFadesOverTheFollowingFrames)
{
    Scenery("wall", Vec3(0, 30, 1), Vec3(10, 1, 5));
    BuildTree();
    // The start is 0.5 short of the wall's face at y 29, so the first frame hits it.
    auto* shot = static_cast<CPTrasser*>(Fire("player_tracer", Vec3(0, 28.5f, 1), Vec3(0, 1, 0)));
    ASSERT_NE(shot, nullptr);
    Frame();                                     // hits the wall 0.5 ahead
    ASSERT_EQ(SpawnsOf("hit").size(), 1u);
    EXPECT_EQ(shot->GetState(), CPTrasser::kFading);
    // With a half width of 0.1, a fade length of 3.2 means k is 32.
    EXPECT_FLOAT_EQ(shot->GetFadeLength(), 3.2f) << "k x half width, the streak at launch";
    ExpectVec(shot->GetHead(), Vec3(0, 29, 1), "the head stops at the face");
    // The fade closes the gap between head and tail by moving the tail forward one step per frame.
    const float gap = shot->GetHeadDistance() - shot->GetTailDistance();
    const float step = kFrame * 64.0f * 0.99f;
    // The count is rounded up because a last partial step still needs its own frame, and the
    // update on that frame returns false.
    const int expectedFrames = int(std::ceil(gap / step));
    ASSERT_GE(expectedFrames, 3) << "a streak of 3.2 units fades over several frames";
    float lastU = 1.0f;
    for (int frame = 1; frame <= expectedFrames; ++frame) {
        g_frameDelta = kFrame;
        const bool alive = shot->Update();
        EXPECT_EQ(alive, frame < expectedFrames) << "fading frame " << frame;
        const float u = shot->GetQuad()->GetDrawnVertices()[1].u;
        if (alive) {
            // u at the head is the gap left over the fade length 3.2, so it shrinks each frame as
            // the tail closes in.
            EXPECT_NEAR(u, (gap - frame * step) / 3.2f, 1e-4f) << "fading frame " << frame;
            EXPECT_LT(u, lastU);
            lastU = u;
        }
    }
    // At the end the tail has reached the head, so the streak has no length.
    EXPECT_EQ(shot->GetTailDistance(), shot->GetHeadDistance());
}

TEST_F(TrasserTest, WithoutALevelItFinishesAtOnceAndAStillFrameOnlyTurnsTheQuad)
{
    auto* shot = static_cast<CPTrasser*>(Fire("player_tracer", Vec3(50, 50, 1), Vec3(1, 0, 0)));
    ASSERT_NE(shot, nullptr);
    // A frame delta of 0 leaves the head in place, but the quad is still turned to face the
    // camera.
    Frame(0.0f);
    ExpectVec(shot->GetHead(), Vec3(50, 50, 1), "a delta of 0 does not move it");
    const Vec3 eye = CPStreakQuad::LevelEye(shot->GetHead());
    const std::vector<SPVertex>& v = shot->GetQuad()->GetDrawnVertices();
    // v1 is head + W and v2 is head - W, so their difference is 2W, which has length 0.2 for a
    // half width of 0.1.
    const Vec3 across = At(v[1]) - At(v[2]);
    EXPECT_NEAR(across.length(), 0.2f, 1e-4f) << "twice the half width";
    // The width vector is at right angles to the line from the tail to the eye, so the quad's face
    // is turned toward the camera.
    EXPECT_NEAR(across.dot(eye - shot->GetTail()), 0.0f, 1e-3f) << "the face looks at the camera";
    // Once the level is gone, the next frame ends the shot at once.
    level.reset();
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    // The pool holds the prototype at its front and this returned shot behind it.
    EXPECT_EQ(weapons->FindPool("player_tracer")->size(), 2u) << "back in its pool";
}
