// Every level object, the player's car and every enemy is a copy of a loaded model: a copy must
// collide exactly as its model does. The shipped models, copied as the level and the AI copy
// them, are probed with level segments at many heights and from several sides.
#include "PlayerFixture.h"

#include "scene/PLevelQuery.h"

#include <cmath>

namespace {

using ShippedCopyTest = PlayerFixture;

// The nearest hit of a level segment on the object's tree: the length, or -1 when it misses.
float Probe(CPGameObject& object, const Vec3& start, const Vec3& direction, float length)
{
    SPLevelQuery query;
    query.start = start;
    query.direction = direction;
    query.length = length;
    return object.Pick(query) ? query.length : -1.0f;
}

// The same pose for model and copy: somewhere on the level, turned about the vertical.
void Pose(CPGameObject& object, const Vec3& at, float yaw)
{
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &up, yaw);
    object.SetPosition(at);
    object.SetRotation(q);
    object.UpdateMatrices();
}

}   // namespace

TEST_F(ShippedCopyTest, ACopyCollidesExactlyAsItsModel)
{
    // The crate and the barrier stand on boxes off their origins' height, the jeep's one box
    // round its body, roll bar and gun stands above its origin, the creature's box is its
    // body's, the ruin's walls stand off its origin.
    const char* const models[] = {"crate.rdf", "barrier.rdf", "jeep.rdf", "mute.rdf", "ruin.rdf"};
    const Vec3 at(3.0f, -2.0f, 0.6f);
    for (const char* name : models) {
        CPPtr<CPGameObject> model;
        loader->Load(model, name, 20);
        ASSERT_TRUE(model) << name;
        CPPtr<CPGameObject> copy(new CPGameObject(name));
        copy->CopyFrom(model);
        int hits = 0;
        for (float yaw : {0.0f, 0.6f, 2.0f}) {
            Pose(*model, at, yaw);
            Pose(*copy, at, yaw);
            for (float z = -1.0f; z <= 4.0f; z += 0.1f)
                for (float side = 0.0f; side < 6.2f; side += 0.785f) {
                    const Vec3 towards(std::cos(side), std::sin(side), 0.0f);
                    const Vec3 start = Vec3(at.x, at.y, z) - towards * 10.0f;
                    const float expected = Probe(*model, start, towards, 20.0f);
                    hits += expected >= 0.0f;
                    EXPECT_NEAR(Probe(*copy, start, towards, 20.0f), expected, 1e-4f)
                        << name << " yaw " << yaw << " z " << z << " side " << side;
                }
        }
        EXPECT_GT(hits, 0) << name << " is hit somewhere";
    }

    // The player's car is such a copy: posed with its origin at z 0.8, a segment at 1.6 (0.8
    // above the origin) meets its one collision box, which spans 0.3 below the origin to 2.5
    // above it.
    CPPtr<CPPlayer> jeep = BuildCar(false);
    Pose(*jeep, Vec3(0.0f, 0.0f, 0.8f), 0.0f);
    EXPECT_GT(Probe(*jeep, Vec3(-10.0f, 0.0f, 1.6f), Vec3(1.0f, 0.0f, 0.0f), 20.0f), 0.0f);
}
