// The flying piece: its lifetime by the timer and, for a model without physics data, a life
// without body or push.
#include "ShotLevelFixture.h"

#include "physics/PPhysicData.h"
#include "world/debris/PGib.h"

#include <gtest/gtest.h>

TEST_F(ShotLevelFixture, AGibLivesOutItsLifetimeAndAModelWithoutPhysicsSkipsTheBody)
{
    // There is no missing.rdf, so the piece has no physics data; the timer trace below ends at the
    // last field's 2.
    Define("piece", "gib", "missing.rdf;0.03;;2");
    CPGib* piece = dynamic_cast<CPGib*>(Fire("piece", Vec3(3, 0, 1), Vec3(0, 0, 5)));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetType(), "gib");
    // Updates at timer 0, 0.5, 1.0, 1.5 and 2.0 live on; the sixth finds the lifetime passed.
    for (int update = 1; update <= 5; ++update) {
        Frame(0.5f);
        EXPECT_EQ(weapons->GetLiveShots().size(), 1u) << update;
    }
    Frame(0.5f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    // Zero mass means no physics body was made for the piece.
    EXPECT_EQ(BodyMass(CPPtr<CPGameObject>(piece)), 0.0f);
}

TEST_F(ShotLevelFixture, AGib1StartsAboveTheGroundAndLaysASpotEveryInterval)
{
    // spare; spot type; size; spot life; interval 0.1; frame count 0 (counts as 1); lifetime 10
    Define("bleeder", "gib1", std::string("missing.rdf;0;") + kTrail + ";0.4;8;0.1;0;10");
    // It is fired from below the ground (z = -3) with no velocity.
    CPShot* piece = Fire("bleeder", Vec3(3, 0, -3), Vec3());
    ASSERT_NE(piece, nullptr);
    EXPECT_GT(piece->GetPosition().z, 0.0f) << "raised out of the ground";
    std::vector<size_t> counts;
    for (int update = 1; update <= 6; ++update) {
        // At 0.04 s a frame against the interval of 0.1, the spots appear in the third and sixth
        // frames.
        Frame(0.04f);
        counts.push_back(TrailPositions().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 1, 1, 1, 2}));
    for (const SPParticle& spot : particles->FindType(kTrail)->GetParticles()) {
        EXPECT_EQ(spot.velocity.x, 0.0f) << "the only frame";
        EXPECT_GE(spot.life, 8.0f);
        // Each spot's life falls between the spot life of 8 and 1.2 times it, 9.6.
        EXPECT_LE(spot.life, 9.6f + 1e-4f);
    }
}

TEST_F(ShotLevelFixture, AGibCloneFliesAsARigidParticleAndThePrototypeStaysBodiless)
{
    CPPtr<CPGib> prototype(new CPGib("piece"));
    ASSERT_TRUE(prototype->Init({"missing.rdf", "0.03", "", "2"}));
    SPPhysicsDesc desc;
    SPShapeRecord box;
    box.size[0] = box.size[1] = box.size[2] = 0.4f;
    desc.shapes.push_back(box);
    desc.inertiaX = desc.inertiaHeight = desc.inertiaY = 0.4f;
    desc.mass = 2.0f;
    // The description is set on the prototype only; the clone builds its physic data from it, and
    // the prototype itself stays without any.
    prototype->SetPhysicsDesc(desc);
    weapons->AddPrototype("piece", CPPtr<CPShot>(prototype.Get()));

    CPShot* piece = Fire("piece", Vec3(3, 0, 1), Vec3(0, 0, 5));
    ASSERT_NE(piece, nullptr);
    const auto* data = dynamic_cast<CPPhysicData*>(piece->GetPhysicData().Get());
    ASSERT_NE(data, nullptr) << "the clone's physic data is made from its description";
    EXPECT_TRUE(data->IsParticle());
    EXPECT_GT(BodyMass(CPPtr<CPGameObject>(piece)), 0.0f) << "thrown as a body";
    EXPECT_EQ(prototype->GetPhysicData().Get(), nullptr);
}
