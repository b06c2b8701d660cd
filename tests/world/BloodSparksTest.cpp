// Blood and sparks: the spreads of the splash trails and the spark cone, the guard against a
// spacing of 0, and the return to the pool in the first frame.
#include "ShotLevelFixture.h"

#include "world/debris/PBlood.h"
#include "world/debris/PSparks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shot fixture that also reads back the particles laid with the kTrail particle type.
class BloodSparksTest : public ShotLevelFixture {
protected:
    std::vector<SPParticle> Particles() const
    {
        std::vector<SPParticle> out;
        // An unknown trail type gives an empty list, which the tests then read as no particles.
        if (const CPPtr<CPParticleRenderObject> type = particles->FindType(kTrail))
            for (const SPParticle& particle : type->GetParticles())
                out.push_back(particle);
        return out;
    }
};

} // namespace

TEST_F(BloodSparksTest, SparksFlyInsideTheirConeAroundTheDirection)
{
    struct SPCase {
        float cone;
        Vec3  direction;
    };
    const SPCase cases[] = {
        {0.0f, Vec3(1, 0, 0)}, {0.0f, Vec3(0, 0, -3)}, {0.0f, Vec3(0, 0, 2)},
        {30.0f, Vec3(0, 1, 1)}, {180.0f, Vec3(1, 0, 0)},
    };
    int index = 0;
    for (const SPCase& c : cases) {
        const std::string name = "sparks" + std::to_string(index++);
        char line[120];
        // The cases differ only in the cone angle written into the definition line; 40 is the
        // count the size check below expects.
        std::snprintf(line, sizeof(line), "%s;40;0.2;10;%g;1;0.5;none", kTrail, c.cone);
        Define(name, "sparks", line);
        // Cleared so that only this shot's sparks are counted.
        particles->ClearParticles();
        Fire(name, Vec3(5, 6, 7), c.direction);
        const std::vector<SPParticle> sparks = Particles();
        ASSERT_EQ(sparks.size(), 40u) << name;
        // Normalised so that the unnormalised directions (0,0,-3) and (0,1,1) measure angles the
        // same way.
        const Vec3 n = c.direction.normalize();
        bool behind = false;
        for (const SPParticle& spark : sparks) {
            const float speed = spark.velocity.length();
            EXPECT_GE(speed, 10.0f - 1e-3f) << name;
            EXPECT_LE(speed, 14.0f + 1e-3f) << name;
            // Angle between spark and direction in degrees; the clamp keeps rounding past ±1 from
            // making acos answer NaN.
            const float angle = std::acos(std::clamp(spark.velocity.dot(n) / speed, -1.0f, 1.0f)) * 57.29578f;
            EXPECT_LE(angle, c.cone + 0.05f) << name;
            // Only the 180-degree cone may throw a spark more than 90 degrees off; the 0- and
            // 30-degree cones never may.
            behind = behind || angle > 90.0f;
            EXPECT_NEAR(spark.acceleration.z, -9.0f, 1e-6f);
            EXPECT_GE(spark.life, 0.5f - 1e-4f);
            EXPECT_LE(spark.life, 0.7f + 1e-4f);
            EXPECT_TRUE(spark.fade);
            // Every spark starts at the fire point, whose x is 5.
            EXPECT_NEAR(spark.position.x, 5.0f, 1e-4f);
        }
        EXPECT_EQ(behind, c.cone > 90.0f) << name << ": a full cone throws sparks backward too";
    }
}

TEST_F(BloodSparksTest, BloodTrailsRunAlongTheDirectionWithinTheSpread)
{
    // The last field is the spread: 0 for blood0, 90 for blood90.
    Define("blood0", "blood", std::string(kTrail) + ";blood;6;2;2;0");
    Define("blood90", "blood", std::string(kTrail) + ";blood;30;0.5;1;90");
    Fire("blood0", Vec3(1, 1, 0), Vec3(0, 4, 0));
    std::vector<SPParticle> spots = Particles();
    ASSERT_FALSE(spots.empty());
    for (const SPParticle& spot : spots) {
        // Fired along +y from (1,1,0): with no spread every spot keeps x = 1 and y at or past 1.
        EXPECT_NEAR(spot.position.x, 1.0f, 1e-4f) << "spread 0: every spot on the line";
        EXPECT_GE(spot.position.y, 1.0f);
        EXPECT_GE(spot.size, 1.0f - 1e-4f) << "half the size at a trail's start";
        EXPECT_LT(spot.size, 2.0f + 1e-4f);
        EXPECT_GE(spot.life, 20.0f);
        EXPECT_LE(spot.life, 25.0f);
        EXPECT_TRUE(spot.fade);
    }
    particles->ClearParticles();
    Fire("blood90", Vec3(), Vec3(1, 0, 0));
    spots = Particles();
    ASSERT_FALSE(spots.empty());
    bool left = false, right = false;
    for (const SPParticle& spot : spots) {
        // Fired along +x from the origin, so the spot's bearing is its angle from the direction; a
        // spread of 90 allows ±45 degrees.
        const float angle = std::atan2(spot.position.y, spot.position.x) * 57.29578f;
        EXPECT_LE(std::fabs(angle), 45.0f + 0.05f);
        left = left || angle > 5.0f;
        right = right || angle < -5.0f;
    }
    EXPECT_TRUE(left && right) << "the trails spread to both sides";
}

TEST_F(BloodSparksTest, NoSpacingLaysNoTrailAndBothGoBackToThePoolInTheFirstFrame)
{
    // dry has a spacing of 0, none has a spark count of 0, and wet is an ordinary splash for
    // comparison.
    Define("dry", "oil", std::string(kTrail) + ";oil;4;0;0;30");
    Define("none", "sparks", std::string(kTrail) + ";0;0.2;10;30;1;0.5;none");
    Define("wet", "alien", std::string(kTrail) + ";alien;2;0.3;0.9;30");
    for (const char* name : {"dry", "none", "wet"}) {
        Fire(name, Vec3(), Vec3(1, 0, 0));
        EXPECT_EQ(weapons->GetLiveShots().size(), 1u) << name;
        // One frame is enough for each of the three to return its shot to the pool.
        Frame();
        EXPECT_TRUE(weapons->GetLiveShots().empty()) << name << ": back in the pool";
    }
    EXPECT_FALSE(Particles().empty()) << "the wet splash lays spots";
    // With the pool empty again, dry and none fired alone must lay no particle at all.
    particles->ClearParticles();
    Fire("dry", Vec3(), Vec3(1, 0, 0));
    Fire("none", Vec3(), Vec3(1, 0, 0));
    EXPECT_TRUE(Particles().empty());
}
