// The gauss beam on a code-built level: it pierces what it meets, one hit a frame, each object
// damaged once; the side matrix; the stop beyond 150 and the fade; the damage override; the
// distance-0 hit; no level.
#include "ShotLevelFixture.h"

#include "support/VecExpect.h"
#include "world/shots/PGauss.h"
#include "world/shots/PStreakQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// side; speed; damage; half width; texture; effect; layer; hit effect; sound
std::string BeamLine(const char* side, float speed)
{
    // The 160-byte buffer holds the whole line; the fixed fields give damage 10, which the tests
    // expect as "damage 10.000000", and half width 0.2, which makes the drawn quad 0.4 wide.
    char text[160];
    std::snprintf(text, sizeof(text), "%s;%g;10;0.2;gauss.tga;trasser.fx;23;hit;none", side, speed);
    return text;
}

// Turns a drawn vertex into a Vec3 so that quad corners can be averaged and compared with the
// beam's head and tail.
Vec3 At(const SPVertex& v) { return Vec3(v.x, v.y, v.z); }

// Every test gets three gauss prototypes: a slow player beam, a fast player beam and a fast enemy
// beam.
class GaussTest : public ShotLevelFixture {
protected:
    void SetUp() override
    {
        ShotLevelFixture::SetUp();
        Define("beam", "gauss", BeamLine("player", 64.0f));      // 1 unit a frame
        // At ten times the slow beam's speed it covers 10 units a frame, so a Run of 1000 frames
        // carries it well past the stop at 150.
        Define("fast_beam", "gauss", BeamLine("player", 640.0f));
        Define("enemy_beam", "gauss", BeamLine("enemy", 640.0f));
    }
    // A value of -1 passes no launch value; the cast holds only because every name given here is
    // defined as a gauss.
    CPGauss* FireBeam(const std::string& name, const Vec3& at, const Vec3& along, float value = -1.0f)
    {
        return static_cast<CPGauss*>(Fire(name, at, along, value));
    }
};

} // namespace

TEST_F(GaussTest, PiercesTwoObjectsDamagingEachOnceInDifferentFrames)
{
    const CPPtr<CPGameObject> crate = Crate("crate", Vec3(0, 10, 1));
    const CPPtr<CPGameObject> enemy = Enemy("enemy", Vec3(0, 20, 1));
    // The beam starts at y = 5.5 and moves 1 unit a frame: after frame 3 the head is at 8.5, so
    // frame 4 crosses the crate's face at 9.
    CPGauss* beam = FireBeam("beam", Vec3(0, 5.5f, 1), Vec3(0, 1, 0));
    ASSERT_NE(beam, nullptr);
    std::vector<int> hitFrames;
    for (int frame = 1; frame <= 30; ++frame) {
        const size_t before = SpawnsOf("hit").size();
        Frame();
        if (SpawnsOf("hit").size() > before)
            hitFrames.push_back(frame);
    }
    // After the first hit the head goes on from 9.01, so frame 13 ends at 18.01 and frame 14
    // crosses the enemy's face at 19.
    EXPECT_EQ(hitFrames, (std::vector<int>{4, 14})) << "the faces at 9 and 19, one hit a frame";
    const std::vector<SPSpawn> effects = SpawnsOf("hit");
    ASSERT_EQ(effects.size(), 2u);
    ExpectNear(effects[0].position, Vec3(0, 9.01f, 1), "first effect, 0.01 beyond the face", 1e-4f);
    ExpectNear(effects[1].position, Vec3(0, 19.01f, 1), "second effect", 1e-4f);
    for (const SPSpawn& effect : effects) {
        ExpectNear(effect.direction, Vec3(0, -1, 0), "along the face normal");
        // -1 is the value the test expects on each hit effect when the launch carried no value.
        EXPECT_EQ(effect.value, -1.0f);
    }
    for (const CPPtr<CPGameObject>& target : {crate, enemy}) {
        // The beam pierces both objects, yet each gets exactly one damage command.
        EXPECT_EQ(Commands(target), std::vector<std::string>{"damage 10.000000"}) << target->GetName();
        ASSERT_EQ(Entity(target)->hits.size(), 1u) << target->GetName();
        ExpectNear(Entity(target)->hits[0].direction, Vec3(0, -1, 0), target->GetName() + ": damage direction");
    }
    EXPECT_EQ(beam->GetState(), CPGauss::kFlying);
    // 3.5 to the first face, 9.99 from 9.01 to the second, then 16 more frames of 1 unit give
    // 29.49, well below the stop at 150.
    EXPECT_NEAR(beam->GetHeadDistance(), 29.49f, 1e-3f) << "hits add their distance, not the 0.01";
}

TEST_F(GaussTest, EachSideHitsWhatItsQueryFinds)
{
    // The wall is scenery placed before BuildTree; the enemy is added after it.
    const CPPtr<CPGameObject> wall = Scenery("wall", Vec3(0, 30, 1), Vec3(10, 1, 5));
    BuildTree();
    const CPPtr<CPGameObject> enemy = Enemy("enemy", Vec3(0, 10, 1));
    const CPPtr<CPGameObject> player(car.Get());
    const struct {
        const char*      shot;
        std::vector<int> damaged;    // hits of car, enemy, wall
    } cases[] = {
        {"fast_beam", {0, 1, 1}},     // never the player's own car
        {"enemy_beam", {1, 1, 1}},    // the car and the other enemies alike
    };
    for (const auto& c : cases) {
        spawns.clear();
        // Fired from y = -10 along +y, the beam meets the car, then the enemy at 10, then the wall
        // at 30.
        FireBeam(c.shot, Vec3(0, -10, 1), Vec3(0, 1, 0));
        Run(1000);
        std::vector<int> damaged;
        int total = 0;
        for (const CPPtr<CPGameObject>& target : {player, enemy, wall}) {
            const std::vector<std::string> commands = Commands(target);
            damaged.push_back(int(commands.size()));
            total += int(commands.size());
            for (const std::string& command : commands)
                EXPECT_EQ(command, "damage 10.000000") << c.shot << " -> " << target->GetName();
        }
        EXPECT_EQ(damaged, c.damaged) << c.shot;
        const std::vector<SPSpawn> effects = SpawnsOf("hit");
        // A piercing beam ends with its head stopping beyond 150, so the count is every hit plus
        // that one stop effect.
        ASSERT_EQ(int(effects.size()), total + 1) << c.shot << ": one per hit and one where the head stops";
        ExpectNear(effects.back().direction, Vec3(0, 0, 1), std::string(c.shot) + ": the stop faces up");
    }
}

TEST_F(GaussTest, StopsInTheFirstFrameBeyond150AndFadesOut)
{
    // Nothing stands along this line, so after n frames the head is exactly n units out.
    CPGauss* beam = FireBeam("beam", Vec3(-100, 50, 5), Vec3(1, 0, 0));
    ASSERT_NE(beam, nullptr);
    for (int frame = 1; frame <= 150; ++frame)
        Frame();
    EXPECT_EQ(beam->GetHeadDistance(), 150.0f);
    EXPECT_EQ(beam->GetState(), CPGauss::kFlying) << "exactly 150 does not end the flight";
    EXPECT_TRUE(SpawnsOf("hit").empty());
    {
        // Vertices 1 and 2 make the head side and 0 and 3 the tail side; the checks below use this
        // order.
        const std::vector<SPVertex>& v = beam->GetQuad()->GetDrawnVertices();
        ExpectNear((At(v[1]) + At(v[2])) * 0.5f, beam->GetHead(), "head side", 1e-4f);
        ExpectNear((At(v[0]) + At(v[3])) * 0.5f, beam->GetTail(), "tail side", 1e-4f);
        EXPECT_NEAR((At(v[1]) - At(v[2])).length(), 0.4f, 1e-5f) << "twice the half width";
        const Vec3 eye = CPStreakQuad::LevelEye(beam->GetHead());
        EXPECT_NEAR((At(v[1]) - At(v[2])).dot(eye - beam->GetTail()), 0.0f, 1e-2f) << "faces the camera";
        // While the beam flies, the head end of the texture sits at u = 1.
        EXPECT_EQ(v[1].u, 1.0f);
        ExpectNear(beam->GetTail(), Vec3(-100 + 7.5f, 50, 5), "the tail at a twentieth", 1e-3f);
    }

    // Frame 151 takes the head to 151, past 150, so the beam starts fading and the stop effect
    // appears at x = -100 + 151 = 51.
    Frame();
    ASSERT_EQ(beam->GetState(), CPGauss::kFading);
    const std::vector<SPSpawn> effects = SpawnsOf("hit");
    ASSERT_EQ(effects.size(), 1u);
    ExpectNear(effects[0].position, Vec3(51, 50, 5), "at the head", 1e-3f);
    ExpectNear(effects[0].direction, Vec3(0, 0, 1), "pointing up");
    // The tail trails at a twentieth of the head distance (7.55), so the textured length is 151 -
    // 7.55 = 143.45.
    const float length = 151.0f * 0.95f;
    EXPECT_NEAR(beam->GetTextureLength(), length, 1e-3f);

    float lastU = 1.0f;
    int fading = 0;
    // The 5000 bound only keeps the loop from running forever if the beam never finishes.
    for (bool alive = true; alive && fading < 5000; ++fading) {
        g_frameDelta = kFrame;
        alive = beam->Update();
        const float u = beam->GetQuad()->GetDrawnVertices()[1].u;
        if (fading == 0) {
            // The tail advances 0.05 a fading frame, so the first frame gives u = (143.45 - 0.05)
            // / 143.45.
            EXPECT_NEAR(u, (length - 0.05f) / length, 1e-4f) << "just below 1";
            EXPECT_LT(u, 1.0f);
        }
        if (alive) {
            EXPECT_LT(u, lastU) << "fading frame " << fading;
            lastU = u;
        }
        ExpectNear(beam->GetHead(), Vec3(51, 50, 5), "the head no longer moves", 1e-3f);
    }
    // 143.45 / 0.05 = 2869 frames; the tolerance of 1 covers float rounding of that quotient.
    EXPECT_NEAR(fading, int(std::ceil(length / 0.05f)), 1) << "until the tail reached the head";
    EXPECT_LT(lastU, 0.001f);
    EXPECT_EQ(beam->GetTailDistance(), beam->GetHeadDistance());
    EXPECT_EQ(SpawnsOf("hit").size(), 1u) << "no query while fading";
}

TEST_F(GaussTest, ALaunchValueReplacesTheDamageForLaterLaunchesToo)
{
    const CPPtr<CPGameObject> crate = Crate("crate", Vec3(0, 10, 1));
    // The first launch carries 20, which replaces the beam's damage of 10.
    CPGauss* first = FireBeam("fast_beam", Vec3(0, 5.5f, 1), Vec3(0, 1, 0), 20.0f);
    Run(1000);
    CPGauss* second = FireBeam("fast_beam", Vec3(0, 5.5f, 1), Vec3(0, 1, 0), -1.0f);
    Run(1000);
    // The fast beam has finished by now, so the pool hands out the same object again; its -1
    // launch keeps the 20 it already holds.
    EXPECT_EQ(second, first) << "the same instance flew again";
    EXPECT_EQ(Commands(crate), (std::vector<std::string>{"damage 20.000000", "damage 20.000000"}));
    EXPECT_EQ(static_cast<CPGauss*>(weapons->FindPool("fast_beam")->front().Get())->GetDamage(), 10.0f)
        << "the prototype keeps its own";
}

TEST_F(GaussTest, AHitAtDistanceZeroFacesBackAlongTheBeam)
{
    CPPtr<CPGameObject> mirrored = Crate("mirrored", Vec3(30, 10, 1), -1.0f);
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
    mirrored->SetBaseMatrix(mirror);            // faces look inward: a start inside hits at 0
    mirrored->UpdateMatrices();
    CPGauss* beam = FireBeam("beam", Vec3(-30, 10, 1), Vec3(0, 1, 0));
    ASSERT_NE(beam, nullptr);
    Frame();
    const std::vector<SPSpawn> effects = SpawnsOf("hit");
    ASSERT_EQ(effects.size(), 1u);
    ExpectNear(effects[0].position, Vec3(-30, 10.01f, 1), "0.01 on", 1e-4f);
    ExpectNear(effects[0].direction, Vec3(0, -1, 0), "-direction for a zero plane");
    ASSERT_EQ(Entity(mirrored)->hits.size(), 1u);
    ExpectNear(Entity(mirrored)->hits[0].direction, Vec3(0, -1, 0), "damage along -direction");
}

TEST_F(GaussTest, WithoutALevelItFinishesAtOnce)
{
    ASSERT_NE(FireBeam("beam", Vec3(50, 50, 1), Vec3(1, 0, 0)), nullptr);
    // The beam was fired into a level, and the level is gone before its first update.
    level.reset();
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_EQ(weapons->FindPool("beam")->size(), 2u) << "back in its pool";
}
