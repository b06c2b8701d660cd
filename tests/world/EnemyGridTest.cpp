// The enemy grid of the AI's pass: every query answers through it exactly as through the plain
// walk of the enemy list (the same objects in the same order, the same nearest hit with its
// length and plane), for enemies on and across cell borders, radius 0, and enemies added,
// removed and moved while the grid stands.
#include "LevelTestSupport.h"

#include "world/level/PEnemyGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

class EnemyGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        level.SetExtent(400, 400);
        car = new CPPlayer();
        car->SetBoundingObb(LevelBox(Vec3(), Vec3(1, 1, 1)));
        car->GetCollisionBoxes().push_back(LevelBox(Vec3(), Vec3(1, 1, 1)));
        car->SetPosition(Vec3(10, -10, 0));
        car->UpdateMatrices();
        level.SetPlayer(car);
        // Boxes whose faces lie on whole units, edge to edge, overlapping, apart, tall and flat,
        // so that many faces fall on the borders of whatever cells the grid chooses.
        const struct { const char* name; Vec3 at, half; } placements[] = {
            {"a", {0, 0, 0}, {1, 1, 1}},      {"b", {2, 0, 0}, {1, 1, 1}},     // edge to edge
            {"c", {4, 4, 0}, {2, 2, 1}},      {"d", {5, 5, 1}, {1, 1, 1}},     // overlapping
            {"e", {8, 0, 0}, {0.5f, 4, 1}},   {"f", {12, 12, 0}, {1, 1, 3}},
            {"g", {16, 3, 0}, {4, 0.5f, 1}},  {"h", {20, 20, 0}, {1, 1, 1}},
            {"i", {3, 16, 0}, {1, 1, 1}},     {"j", {24, 8, 0}, {2, 2, 2}},
            {"k", {-2, 12, 0}, {1, 1, 1}},    {"l", {11, 7, 0}, {0.25f, 0.25f, 0.25f}},
        };
        for (const auto& p : placements)
            enemies.push_back(Enemy(p.name, p.at, p.half));
    }

    CPPtr<CPGameObject> Enemy(const std::string& name, const Vec3& at, const Vec3& half)
    {
        CPPtr<CPGameObject> node = BoxNode(name, at, half);
        level.AddEnemyObject(node);
        return node;
    }

    static std::string Text(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%a", double(value));
        return text;
    }

    // Every answer of the query table, one line each, exact to the bit.
    std::vector<std::string> Answers()
    {
        std::vector<std::string> lines;
        const float radii[] = {0.0f, 0.5f, 1.0f, 2.5f, 7.0f, -1.5f};
        for (int x = -4; x <= 28; ++x) {
            for (int y = -4; y <= 24; ++y) {
                for (float radius : radii) {
                    const Vec3 centre(float(x), float(y), 0.0f);
                    CPObjectList found;
                    level.GetObjectsInRadius(&centre, radius, &found);
                    std::string line = "sphere";
                    for (const std::string& name : Names(found))
                        line += " " + name;
                    lines.push_back(line);
                }
            }
        }
        const Vec3 directions[] = {{1, 0, 0},  {0, 1, 0},         {-1, 0, 0},       {0, -1, 0},
                                   {0, 0, -1}, {0.6f, 0.8f, 0},   {-0.8f, 0.6f, 0}, {0.01f, -0.99995f, 0},
                                   {0, 0, 0},  {0.3f, 0.3f, -0.9055f}};
        const float lengths[] = {0.0f, 3.0f, 12.0f, 40.0f};
        for (int x = -4; x <= 28; x += 2) {
            for (int y = -4; y <= 24; y += 2) {
                for (const Vec3& direction : directions) {
                    for (float length : lengths) {
                        lines.push_back(Segment(Vec3(float(x), float(y), 0.5f), direction, length));
                        lines.push_back(Segment(Vec3(float(x) + 1.0f, float(y), 1.0f), direction, length));
                    }
                }
            }
        }
        return lines;
    }

    std::string Segment(const Vec3& start, const Vec3& direction, float length)
    {
        std::string line;
        for (int kind = 0; kind < 2; ++kind) {
            SPLevelQuery q;
            q.start = start;
            q.direction = direction;
            q.length = length;
            const bool hit = kind == 0 ? level.CrossRay(q, true) : level.CrossSegment(q);
            line += hit ? " hit " + (q.hitObject ? q.hitObject->GetName() : std::string("?")) : " miss";
            line += " " + Text(q.length) + " " + Text(q.hitPlane.a) + " " + Text(q.hitPlane.b) + " " +
                    Text(q.hitPlane.c) + " " + Text(q.hitPlane.d) + " " + Text(q.endPoint.x) + " " +
                    Text(q.endPoint.y) + " " + Text(q.endPoint.z);
        }
        return line;
    }

    // The answers through the grid, then through the list walk; the grid is forgotten after.
    void ExpectGridAnswersAsTheWalk(const char* what)
    {
        ASSERT_TRUE(level.AreEnemiesIndexed()) << what;
        const std::vector<std::string> indexed = Answers();
        level.ForgetEnemies();
        const std::vector<std::string> walked = Answers();
        ASSERT_EQ(indexed.size(), walked.size()) << what;
        size_t differ = 0;
        for (size_t i = 0; i < walked.size(); ++i) {
            if (indexed[i] != walked[i] && ++differ <= 5)
                ADD_FAILURE() << what << ": query " << i << "\n grid: " << indexed[i] << "\n walk: " << walked[i];
        }
        EXPECT_EQ(differ, 0u) << what;
    }

    CPLevel level;
    CPPtr<CPPlayer> car;
    std::vector<CPPtr<CPGameObject>> enemies;
};

}   // namespace

TEST_F(EnemyGridTest, FindsWhatTheWalkFindsForEveryPlacement)
{
    level.IndexEnemies();
    ExpectGridAnswersAsTheWalk("as placed");
    EXPECT_FALSE(level.AreEnemiesIndexed());

    // A grid of its own over the same list answers a small question itself, with a few
    // candidates round the point (the level's answers above did not come from walking the list).
    CPEnemyGrid grid;
    grid.Build(level.GetEnemyObjects());
    const std::vector<CPEnemyGrid::SPCandidate>* near = grid.NearSphere(Vec3(2, 0, 0), 0.0f);
    ASSERT_NE(near, nullptr);
    std::vector<std::string> names;
    for (const CPEnemyGrid::SPCandidate& candidate : *near)
        names.push_back(candidate.object->GetName());
    EXPECT_NE(std::find(names.begin(), names.end(), "b"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "h"), names.end()) << "20 units away";
    EXPECT_LT(names.size(), enemies.size());
}

TEST_F(EnemyGridTest, StaysTrueWhileEnemiesComeGoAndMoveDuringThePass)
{
    level.IndexEnemies();
    level.RemoveEnemyObject(enemies[1]);                         // "b" dies
    level.RemoveEnemyObject(enemies[6]);                         // "g" vanishes
    level.AddEnemyObject(BoxNode("m", Vec3(6, 6, 0)));           // spawned amid the others
    level.AddEnemyObject(enemies[0]);                            // listed twice: found twice
    CPPtr<CPGameObject> shapeless = new CPGameObject("n");       // no boxes: bounds empty
    level.AddEnemyObject(shapeless);
    CPPtr<CPGameObject> far = BoxNode("o", Vec3(300, -300, 0)); // beyond the grid's corner
    level.AddEnemyObject(far);
    level.AddEnemyObject(BoxNode("p", Vec3(-30, 30, 0)));       // beyond its edges, and stays
    // A corpse sinks and turns while the pass runs: moved, then refiled.
    enemies[7]->SetPosition(Vec3(14, 15, -0.5f));
    enemies[7]->UpdateMatrices();
    level.RefileEnemyObject(enemies[7]);
    far->SetPosition(Vec3(18, 18, 0));
    far->UpdateMatrices();
    level.RefileEnemyObject(far);
    enemies[9]->SetPosition(Vec3(25.5f, 8, -0.5f));             // a short slide within its cells
    enemies[9]->UpdateMatrices();
    level.RefileEnemyObject(enemies[9]);
    ExpectGridAnswersAsTheWalk("after deaths, spawns and moves");

    // Removing an object listed twice takes both entries, as the list's erase does.
    level.IndexEnemies();
    level.RemoveEnemyObject(enemies[0]);
    ExpectGridAnswersAsTheWalk("after a double entry left");
}

TEST_F(EnemyGridTest, BoundsThatAreNotFiniteAreAskedEveryTime)
{
    CPPtr<CPGameObject> lost = BoxNode("lost", Vec3(5, 5, 0));
    lost->SetPosition(Vec3(std::numeric_limits<float>::quiet_NaN(), 5, 0));
    lost->UpdateMatrices();
    level.AddEnemyObject(lost);
    level.IndexEnemies();
    ExpectGridAnswersAsTheWalk("with a body thrown out of the world");
}

// An enemy turns its parts after its body was placed (as the AI's model turn does): the body's
// bounds, which the level's tests and the grid's copy hold, lag behind the turned part. A ray
// that meets the part but not the stale bounds, or that ends at the part while a nearer enemy
// lies in the list after it, is answered as the walk answers it.
TEST_F(EnemyGridTest, AnswersAsTheWalkWhenATurnedPartLeftItsBodysBounds)
{
    CPPtr<CPGameObject> body = Enemy("turning", Vec3(14, 2, 0), Vec3(0.5f, 0.5f, 0.5f));
    CPPtr<CPGameObject> arm = BoxNode("arm", Vec3(2, 0, 0), Vec3(2, 0.25f, 0.25f));
    body->AddChild(arm);
    body->SetPosition(Vec3(14, 2.5f, 0));
    body->UpdateMatrices();                                      // bounds hold the arm along x
    D3DXQUATERNION quarter;
    const D3DXVECTOR3 vertical(0.0f, 0.0f, 1.0f);
    D3DXQuaternionRotationAxis(&quarter, &vertical, 1.5707964f);
    arm->SetRotation(quarter);
    arm->UpdateMatrices();                                       // now along y; the body's bounds lag
    Enemy("behind", Vec3(15, 1, 0), Vec3(0.5f, 0.5f, 0.5f));     // listed after, nearer some rays
    level.IndexEnemies();
    ExpectGridAnswersAsTheWalk("with a turned part");
}
