// The flying piece: its lifetime by the timer and, for a model without physics data, a life
// without body or push.
#include "ShotLevelFixture.h"

#include "world/PGib.h"

#include <gtest/gtest.h>

TEST_F(ShotLevelFixture, AGibLivesOutItsLifetimeAndAModelWithoutPhysicsSkipsTheBody)
{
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
    EXPECT_EQ(BodyMass(CPPtr<CPGameObject>(piece)), 0.0f);
}
