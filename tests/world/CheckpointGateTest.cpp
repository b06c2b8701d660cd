// The shipped checkpoint gate shows where it counts: the ring painted on its ground is the circle
// within which the level counts the car's centre, its posts stand on that ring, and it has no
// body for the car to catch on.
#include "PlayerFixture.h"

#include "Render/objects/PRenderObject.h"
#include "physics/PPhysicData.h"
#include "world/level/PLevel.h"

#include <algorithm>
#include <cmath>

using CheckpointGateTest = PlayerFixture;

TEST_F(CheckpointGateTest, TheRingMarksTheCircleThatCountsAndNothingCatchesTheCar)
{
    CPPtr<CPGameObject> gate;
    loader->Load(gate, "checkpoint.rdf", CPLevel::kModelLayer);
    ASSERT_TRUE(gate);
    const CPPtr<CPGameObject> ring = gate->FindChild("checkpoint_ring");
    ASSERT_TRUE(ring) << "the gate has its ring";
    const CPRenderObject* mesh = dynamic_cast<const CPRenderObject*>(ring->GetDrawable().Get());
    ASSERT_TRUE(mesh);
    ASSERT_FALSE(mesh->GetSourceVertices().empty());
    float outer = 0.0f, inner = 1e9f, highest = 0.0f;
    for (const SPVertex& v : mesh->GetSourceVertices()) {
        const float r = std::hypot(v.x, v.y);
        outer = std::max(outer, r);
        inner = std::min(inner, r);
        highest = std::max(highest, std::fabs(v.z));
    }
    EXPECT_NEAR(outer, std::sqrt(CPLevel::kCheckpointRadius2), 0.005f) << "the ring's outer edge is the circle";
    EXPECT_GT(inner, 2.0f) << "a band, not a disc";
    EXPECT_LT(highest, 0.1f) << "on the ground";
    const CPPhysicData* physics = CPPhysicData::For(gate.Get());
    EXPECT_TRUE(!physics || physics->GetDesc().shapes.empty()) << "no shape for the car to catch on";
}
