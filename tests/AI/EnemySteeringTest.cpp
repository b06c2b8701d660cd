// The lateral push around obstacles, by table, on the scenario level.
#include "EnemyFixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class EnemySteeringTest : public EnemyFixture {
protected:
    // An obstacle among the level's moving objects (as the enemies are): found by the radius
    // query and by the rays.
    CPPtr<CPGameObject> Obstacle(const std::string& name, const Vec3& at, bool pickable = true)
    {
        CPPtr<CPGameObject> node = new CPGameObject(name);
        const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(0.5f, 0.5f, 1.0f, 0));
        node->SetBoundingObb(box);
        node->GetCollisionBoxes().push_back(box);
        node->SetPosition(at);
        node->UpdateMatrices();
        node->SetCollision(pickable);
        level->AddEnemyObject(node);
        return node;
    }
};

TEST_F(EnemySteeringTest, AvoidanceByTable)
{
    Frame();                                     // the proxy takes the car's place
    CPPtr<SimpleVehicle> vehicle = new SimpleVehicle;
    vehicle->setMaxSpeed(2.0f);                  // lookahead 3 x 2 = 6
    vehicle->setMaxForce(2.0f);
    vehicle->setRadius(0.5f);
    vehicle->setSpeed(1.0f);
    const struct { const char* name; Vec3 at; const char* obstacle; Vec3 obstacleAt; bool pickable; int want; } cases[] = {
        {"nothing near", {60, -60, 0.8f}, nullptr, {}, true, 0},
        {"the land", {60, -60, 0.8f}, "land", {60, -57, 0.8f}, true, 0},
        {"the car", {0, -5, 0.8f}, nullptr, {}, true, 0},
        {"not pickable", {60, -60, 0.8f}, "crate", {60, -57, 0.8f}, false, 0},
        {"on the line to the car", {0, -5, 0.8f}, "crate", {0.4f, -3.5f, 0.8f}, true, 1},
        {"beside the way", {-30, -30, 0.8f}, "crate", {-28, -30.5f, 0.8f}, true, 2},
    };
    for (const auto& c : cases) {
        CPPtr<CPGameObject> obstacle = c.obstacle ? Obstacle(c.obstacle, c.obstacleAt, c.pickable) : nullptr;
        vehicle->setPosition(c.at);
        const Vec3 force = AI_Entity::AvoidObstacles(*vehicle, AI_Entity::kLookaheadFactor, 0.9f, nullptr);
        if (c.want == 0) {
            EXPECT_EQ(force, Vec3::zero) << c.name;
        } else {
            EXPECT_NEAR(force.length(), 2.5f, 1e-4f) << c.name << ": maximum force + radius";
            EXPECT_NEAR(force.z, 0.0f, 1e-5f) << c.name;
        }
        if (c.want == 1) {
            // Across the line to the car, away from the obstacle's side of it.
            EXPECT_NEAR(force.x, -2.5f, 1e-3f) << c.name;
            EXPECT_NEAR(force.y, 0.0f, 1e-3f) << c.name;
        }
        if (c.want == 2) {
            EXPECT_GT(force.dot(c.at - c.obstacleAt), 0.0f) << c.name << ": away from it";
        }
        if (obstacle)
            level->RemoveEnemyObject(obstacle);
    }
    vehicle->setSpeed(0.0f);
    vehicle->setPosition(Vec3(0, -5, 0.8f));
    CPPtr<CPGameObject> obstacle = Obstacle("crate", Vec3(0.4f, -3.5f, 0.8f));
    EXPECT_EQ(AI_Entity::AvoidObstacles(*vehicle, 3.0f, 0.9f, nullptr), Vec3::zero) << "standing: no lookahead";
    level->RemoveEnemyObject(obstacle);
}

// In a crowd the nearest hit still wins, though most of the crowd is never picked: a long box
// whose centre lies beyond the others but whose face comes nearest, and a tie between two
// obstacles as near, which goes to the one listed first; with the enemy grid and without.
TEST_F(EnemySteeringTest, TheNearestObstacleOfACrowdWinsTiesToTheFirstListed)
{
    Frame();
    CPPtr<SimpleVehicle> vehicle = new SimpleVehicle;
    vehicle->setMaxSpeed(10.0f);                 // lookahead 30
    vehicle->setMaxForce(2.0f);
    vehicle->setRadius(0.5f);
    vehicle->setSpeed(1.0f);
    const Vec3 at(-30, -30, 0.8f);
    vehicle->setPosition(at);
    std::vector<CPPtr<CPGameObject>> crowd;
    for (int i = -6; i <= 6; ++i) {
        for (int j = -6; j <= 6; ++j) {
            if (std::abs(i) >= 2 || std::abs(j) >= 2)
                crowd.push_back(Obstacle("crowd", at + Vec3(4.0f * float(i), 4.0f * float(j), 0.0f)));
        }
    }
    // A child box (offset in the node, half-size) makes a node's boxes come nearer than its pick.
    struct SPPlaced { const char* name; Vec3 offset, half; Vec3 childAt = Vec3(), childHalf = Vec3(); };
    const struct { const char* what; std::vector<SPPlaced> placed; float wantX, wantY; } cases[] = {
        {"the one nearest", {{"south", {0, -3, 0}, {0.5f, 0.5f, 1}}}, 0.0f, 2.5f},
        {"a long face nearer than a near centre",
         {{"south", {0, -3, 0}, {0.5f, 0.5f, 1}}, {"wall", {6.5f, 0, 0}, {4.5f, 0.5f, 1}}}, -2.5f, 0.0f},
        {"a tie: east listed first", {{"east", {3, 0, 0}, {0.5f, 0.5f, 1}}, {"west", {-3, 0, 0}, {0.5f, 0.5f, 1}}}, -2.5f, 0.0f},
        {"a tie: west listed first", {{"west", {-3, 0, 0}, {0.5f, 0.5f, 1}}, {"east", {3, 0, 0}, {0.5f, 0.5f, 1}}}, 2.5f, 0.0f},
        // Mirror images hit as near; the second's stray child box comes nearer than either hit,
        // so it is picked first, and still the first listed wins.
        {"a tie: the first listed against one whose boxes come nearer",
         {{"east-north", {3, 1.5f, 0}, {0.5f, 2, 1}},
          {"north-east", {1.5f, 3, 0}, {2, 0.5f, 1}, {-3.0f, -1.0f, 0}, {0.3f, 0.3f, 1}}},
         -1.7678f, 1.7678f},                      // across the line to the car, away from east-north
    };
    for (bool indexed : {false, true}) {
        for (const auto& c : cases) {
            std::vector<CPPtr<CPGameObject>> placed;
            for (const SPPlaced& p : c.placed) {
                CPPtr<CPGameObject> node = new CPGameObject(p.name);
                const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(p.half.x, p.half.y, p.half.z, 0));
                node->SetBoundingObb(box);
                node->GetCollisionBoxes().push_back(box);
                node->SetPosition(at + p.offset);
                if (p.childHalf.x > 0.0f) {
                    CPPtr<CPGameObject> child = new CPGameObject("stray");
                    child->GetCollisionBoxes().push_back(
                        CPObb(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(p.childHalf.x, p.childHalf.y, p.childHalf.z, 0)));
                    child->SetPosition(p.childAt);
                    node->AddChild(child);
                }
                node->UpdateMatrices();
                level->AddEnemyObject(node);
                placed.push_back(node);
            }
            if (indexed)
                level->IndexEnemies();
            const Vec3 force = AI_Entity::AvoidObstacles(*vehicle, AI_Entity::kLookaheadFactor, 0.9f, nullptr);
            level->ForgetEnemies();
            EXPECT_NEAR(force.x, c.wantX, 2e-3f) << c.what << (indexed ? ", through the grid" : "");
            EXPECT_NEAR(force.y, c.wantY, 2e-3f) << c.what << (indexed ? ", through the grid" : "");
            for (const CPPtr<CPGameObject>& node : placed)
                level->RemoveEnemyObject(node);
        }
    }
    for (const CPPtr<CPGameObject>& node : crowd)
        level->RemoveEnemyObject(node);
}

TEST_F(EnemySteeringTest, EvasionFromAStandingCarSteersStraightAway)
{
    CPPtr<AI_Entity> shooter = Add("shooter", 2, -2.5f);   // within the evade range (3.6)
    bool evaded = false;
    float farthest = 0.0f;
    for (int frame = 0; frame < 32 * 3; ++frame) {
        Frame();
        evaded = evaded || shooter->GetCurrentStateId() == AI_Entity::kEvasion;
        const Vec3 at = shooter->GetGameObject()->GetPosition();
        farthest = std::max(farthest, Vec3(at.x, at.y, 0).length());
    }
    EXPECT_TRUE(evaded);
    EXPECT_GT(farthest, 3.6f) << "it ran out of the evade range";
}

} // namespace
