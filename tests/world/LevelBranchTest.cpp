// The level's box tree: how it splits, what it lists, which leaves it wakes and puts to sleep,
// what it hands to the render block, and what it picks.
#include "LevelTestSupport.h"

#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PRenderBlock.h"
#include "world/level/PLevelBranch.h"

#include <gtest/gtest.h>

namespace {

using Names_t = std::vector<std::string>;

// Every tree in these tests is made the same way: Build takes the objects, then Split(0) divides
// them. An empty list still yields a root, which the empty-tree test relies on.
CPPtr<CPLevelBranch> BuildTree(const std::vector<CPPtr<CPGameObject>>& objects)
{
    CPPtr<CPLevelBranch> root = new CPLevelBranch();
    root->Build(objects);
    root->Split(0);
    return root;
}

}   // namespace

TEST(LevelBranch, SplitsAtTheMiddleOfTheWidestSpreadOfCentres)
{
    // Objects are named by their index in centres. left and right give the names each child holds,
    // in GetObjects order. In "x widest" the spread is 10 on x, 1 on y and 0 on z, so the cut is
    // at x 5: object 1 (x 10) goes left, while 0 and 2 (x 0 and 3) go right. The larger side
    // always goes left, and a centre exactly on the middle goes right.
    const struct {
        const char* what;
        std::vector<Vec3> centres;          // objects "0", "1", ... at these places
        Names_t left, right;                // empty left: the root stays a leaf
    } cases[] = {
        {"x widest", {{0, 0, 0}, {10, 0, 0}, {3, 1, 0}}, {"1"}, {"0", "2"}},
        {"x and y tie: x", {{0, 10, 0}, {10, 0, 0}}, {"1"}, {"0"}},
        {"y and z tie: y", {{0, 0, 10}, {0, 10, 0}}, {"1"}, {"0"}},
        {"z widest", {{0, 0, 0}, {1, 1, 30}, {0, 2, 10}}, {"1"}, {"0", "2"}},
        {"on the middle: right", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {"2"}, {"0", "1"}},
        {"identical centres stay one leaf", {{1, 1, 1}, {1, 1, 1}}, {}, {}},
        {"one object: a leaf", {{4, 4, 4}}, {}, {}},
    };
    // Fresh objects are made for each case, so no tree shares nodes with another.
    for (const auto& c : cases) {
        std::vector<CPPtr<CPGameObject>> objects;
        for (size_t i = 0; i < c.centres.size(); ++i)
            objects.push_back(BoxNode(std::to_string(i), c.centres[i]));
        CPPtr<CPLevelBranch> root = BuildTree(objects);
        // With no split, the root itself keeps every object.
        if (c.left.empty()) {
            EXPECT_TRUE(root->IsLeaf()) << c.what;
            EXPECT_EQ(root->GetObjects().size(), c.centres.size()) << c.what;
            continue;
        }
        // ASSERT rather than EXPECT, so the children are read only once the root is known to have
        // split; a failure here ends the remaining cases too.
        ASSERT_FALSE(root->IsLeaf()) << c.what;
        EXPECT_EQ(Names(root->GetLeft()->GetObjects()), c.left) << c.what;
        EXPECT_EQ(Names(root->GetRight()->GetObjects()), c.right) << c.what;
    }
}

TEST(LevelBranch, EmptyTreeIsALeafThatDoesNothing)
{
    CPPtr<CPLevelBranch> root = BuildTree({});
    EXPECT_TRUE(root->IsLeaf());
    // The arguments are the window's centre x, y and its half-size. Over no leaves the call must
    // simply return.
    root->UpdateActive(0, 0, 80);
    SPLevelQuery query;
    query.direction = Vec3(1, 0, 0);
    query.length = 100;
    EXPECT_FALSE(root->Pick(query));
    CPObjectList found;
    const Vec3 centre;
    // Even a radius of 1000 round the origin finds nothing in an empty tree.
    root->CollectInSphere(&centre, 1000, &found);
    EXPECT_TRUE(found.empty());
}

TEST(LevelBranch, ListsStaticMeshesAndOtherNodesOfEveryBranchButNotGroups)
{
    CPPtr<CPMaterial> material = KeyMaterial(20);
    CPPtr<CPGameObject> house = MeshNode("house", Vec3(-50, 0, 0), material);
    CPPtr<CPGameObject> door = MeshNode("door", Vec3(), material, false);   // animated: not static
    CPPtr<CPGameObject> group = BoxNode("group", Vec3(50, 0, 0));           // kind 5
    CPPtr<CPGameObject> post = MeshNode("post", Vec3(), material);
    house->AddChild(door);
    group->AddChild(post);
    house->UpdateMatrices();
    group->UpdateMatrices();

    // Only the two top nodes are handed to the tree, and their children are reached through them.
    // group at x 50 has the larger centre, so it lands in the left child, which lists post but not
    // group itself.
    CPPtr<CPLevelBranch> root = BuildTree({house, group});
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(Names(root->GetStaticMeshes()), (Names_t{"house", "post"}));
    EXPECT_EQ(Names(root->GetOtherObjects()), (Names_t{"door"}));
    EXPECT_EQ(Names(root->GetLeft()->GetStaticMeshes()), (Names_t{"post"}));
    EXPECT_TRUE(root->GetLeft()->GetOtherObjects().empty());

    house->Activate(200);
    door->Activate(200);
    group->Activate(200);
    // Only the other-objects list is put to sleep, so the animated door sleeps while the static
    // house and the unlisted group keep the flag that Activate gave them.
    root->DeactivateObjects();
    EXPECT_FALSE(door->IsActive());
    EXPECT_TRUE(house->IsActive()) << "static meshes stay";
    EXPECT_TRUE(group->IsActive()) << "groups are in neither list";
}

TEST(LevelBranch, LeavesKeepTheirBonusesWithWorldPositions)
{
    const struct { const char* param; bool bonus; } cases[] = {
        {"bonus_big", true}, {"bonus", true}, {"bonus_", true},
        {"bonusx", false}, {"big_bonus", false}, {"Bonus_big", false}, {"", false},
    };
    // A param counts as a bonus only when it starts with exactly "bonus", followed by its end or
    // by "_". The check is case-sensitive, so "Bonus_big" fails, and "bonusx" fails on the x.
    for (const auto& c : cases)
        EXPECT_EQ(CPLevelBranch::IsBonusParam(c.param), c.bonus) << c.param;

    CPPtr<CPGameObject> health = BoxNode("health", Vec3(-20, 3, 1)), crate = BoxNode("crate", Vec3(20, 0, 0));
    health->SetParam("bonus_health");
    crate->SetParam("crate_bonus");
    // The cut falls at x 0: crate (x 20) goes left and health (x -20) goes right. The crate's
    // "crate_bonus" does not start with "bonus", so the left leaf keeps no bonus.
    CPPtr<CPLevelBranch> root = BuildTree({health, crate});
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_TRUE(root->GetBonusObjects().empty()) << "inner branches keep none";
    const CPLevelBranch& leaf = *root->GetRight();
    ASSERT_EQ(Names(leaf.GetBonusObjects()), (Names_t{"health"}));
    // The stored position is the node's world centre.
    EXPECT_EQ(leaf.GetBonusPositions()[0], Vec3(-20, 3, 1));
    EXPECT_TRUE(root->GetLeft()->GetBonusObjects().empty());
}

TEST(LevelBranch, WakesLeavesInTheSquareWindowAndAgainOnReentry)
{
    // Half-size 25 reaches into the window of 80 round the origin (80 + 25 > 100); 20 does not.
    const struct { float half; bool woken; } cases[] = {{25, true}, {20, false}};
    for (const auto& c : cases) {
        // The box's near face is at x 100 - half. With half 20 it sits exactly on the window's
        // edge at 80, which counts as outside, so the overlap test is strict.
        CPPtr<CPGameObject> object = BoxNode("object", Vec3(100, 0, 0), Vec3(c.half, 25, 5));
        CPPtr<CPLevelBranch> root = BuildTree({object});
        root->UpdateActive(0, 0, 80);
        EXPECT_EQ(object->IsActive(), c.woken) << c.half;
        // The root's own flag follows whether any leaf under it woke.
        EXPECT_EQ(root->IsActive(), c.woken) << c.half;
    }

    CPPtr<CPGameObject> west = BoxNode("west", Vec3(-300, 0, 0)), east = BoxNode("east", Vec3(300, 0, 0));
    CPPtr<CPLevelBranch> root = BuildTree({west, east});
    // A window of half-size 80 round x -300 reaches only west; east is 600 away.
    root->UpdateActive(-300, 0, 80);
    EXPECT_TRUE(west->IsActive());
    EXPECT_FALSE(east->IsActive());
    root->UpdateActive(300, 0, 80);
    EXPECT_FALSE(west->IsActive()) << "left the window";
    EXPECT_TRUE(east->IsActive());
    root->UpdateActive(2000, 2000, 80);
    EXPECT_FALSE(east->IsActive()) << "the whole tree left: every leaf sleeps";
    EXPECT_FALSE(root->IsActive());
    root->UpdateActive(-300, 0, 80);
    EXPECT_TRUE(west->IsActive()) << "re-entry wakes again";

    west->Deactivate();                 // woken objects change only with the leaf's flag
    // The leaf is still flagged active from the call before, so this pass does not wake west
    // again.
    root->UpdateActive(-300, 0, 80);
    EXPECT_FALSE(west->IsActive());
}

TEST(LevelBranch, DrawsOnlyTheBranchesTheCameraSeesWithShadowsOfStaticMeshes)
{
    CPPtr<CPMaterial> ahead = KeyMaterial(20), behind = KeyMaterial(21), moving = KeyMaterial(22);
    CPPtr<CPMaterial> shadow = KeyMaterial(16), noShadow = KeyMaterial(23);
    std::vector<CPPtr<CPGameObject>> objects;
    for (int i = 0; i < 8; ++i) {
        // The ahead meshes lie at x 20 to 230 in front of the camera; the behind meshes mirror
        // them at x -20 to -230.
        objects.push_back(MeshNode("ahead" + std::to_string(i), Vec3(20.0f + 30.0f * float(i), 0, 0), ahead));
        objects.back()->SetShadowMaterial(CPPtr<IPMaterial>(shadow));
        objects.push_back(MeshNode("behind" + std::to_string(i), Vec3(-20.0f - 30.0f * float(i), 0, 0), behind));
    }
    // animated and flat sit at x 40 within view. Each is filed once under its own material, but
    // neither adds a shadow: one is not static, the other has its shadow flag off.
    CPPtr<CPGameObject> animated = MeshNode("animated", Vec3(40, 10, 0), moving, false);
    animated->SetShadowMaterial(CPPtr<IPMaterial>(shadow));
    CPPtr<CPGameObject> flat = MeshNode("flat", Vec3(40, -10, 0), noShadow);
    flat->SetShadow(false);
    flat->SetShadowMaterial(CPPtr<IPMaterial>(shadow));
    objects.push_back(animated);
    objects.push_back(flat);
    CPPtr<CPLevelBranch> root = BuildTree(objects);

    CPPtr<CPPerspectiveCamera> camera = new CPPerspectiveCamera();
    camera->SetEye(D3DXVECTOR3(0, 0, 5));
    camera->SetTarget(D3DXVECTOR3(100, 0, 0));
    camera->SetUp(D3DXVECTOR3(0, 0, 1));
    camera->SetFieldOfView(1.0f);
    camera->SetNear(1.0f);
    camera->SetFar(500.0f);
    camera->Update();

    CPPtr<CPRenderBlock> block = new CPRenderBlock();
    root->Draw(*camera, *block);
    // This counts the drawables filed under one material, and gives 0 when the block never saw
    // that material.
    auto filed = [&](const CPPtr<CPMaterial>& m) {
        CPIVBlock* found = block->FindBlock(m.Get());
        return found ? found->GetDrawables().size() : size_t(0);
    };
    EXPECT_EQ(filed(ahead), 8u);
    EXPECT_EQ(filed(behind), 0u) << "branches behind the camera are culled";
    EXPECT_EQ(filed(moving), 1u);
    EXPECT_EQ(filed(noShadow), 1u);
    EXPECT_EQ(filed(shadow), 8u) << "shadows of the static meshes with the shadow flag only";
    block->EndFrame();
}

TEST(LevelBranch, PicksTheNearestObjectAcrossBranches)
{
    std::vector<CPPtr<CPGameObject>> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(BoxNode("wall" + std::to_string(i), Vec3(10.0f * float(i + 1), 0, 0)));
    CPPtr<CPLevelBranch> root = BuildTree(objects);

    SPLevelQuery query;
    query.start = Vec3(55, 0, 0);
    query.direction = Vec3(1, 0, 0);
    query.length = 100;
    // Pick shortens query.length to the hit distance and sets hitObject. The cut of the spread 10
    // to 100 is at 55, so wall5 (x 60) is in the left branch and wall4 (x 50) in the right.
    ASSERT_TRUE(root->Pick(query));
    EXPECT_EQ(query.hitObject->GetName(), "wall5");
    // The hit is at x 59, one unit short of wall5's centre at 60: 59 - 55 = 4.
    EXPECT_NEAR(query.length, 4.0f, 1e-4f);

    query.direction = Vec3(-1, 0, 0);
    // The length must be reset because the previous Pick shortened it to 4.
    query.length = 100;
    ASSERT_TRUE(root->Pick(query));
    EXPECT_EQ(query.hitObject->GetName(), "wall4");
    EXPECT_NEAR(query.length, 4.0f, 1e-4f);
}
