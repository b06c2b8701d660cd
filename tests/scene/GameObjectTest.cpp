// The scene-graph node: matrices and bounds of a tree, look-ups, activation and its events,
// destruction, hits, picking, flames, animations and the links to physics and AI.
#include "core/PKernel.h"
#include "core/PRandom.h"
#include "scene/PGameObject.h"
#include "scene/SceneFakes.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "scene/PDamageFactor.h"
#include "scene/PLevelQuery.h"
#include "scene/PLevelShadow.h"

#include "support/VecExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The sine and cosine of 45 degrees, so the quaternion (0, 0, kHalfSqrt2, kHalfSqrt2) used below
// is a 90-degree turn about z.
const float kHalfSqrt2 = std::sqrt(0.5f);

// The returned pointer holds the node's only reference at first: the queue test expects a
// reference count of 1 for a node built here that nothing else took.
CPPtr<CPGameObject> Node(const std::string& name)
{
    return CPPtr<CPGameObject>(new CPGameObject(name));
}

// A collision box of the given half-size around the centre (in the node's frame).
CPObb Box(const Vec3& centre, float half)
{
    return CPObb(D3DXVECTOR4(centre.x, centre.y, centre.z, 1), D3DXVECTOR4(half, half, half, 0));
}

// D3DX matrices use row vectors, so the translation sits in the fourth row.
Vec3 Translation(const D3DXMATRIX& m) { return Vec3(m._41, m._42, m._43); }

// A material of its own (no effect or textures: never drawn here).
CPPtr<CPMaterial> Material()
{
    // Each call makes a distinct object, so the tests can tell two fire materials apart by pointer
    // alone.
    return CPPtr<CPMaterial>(new CPMaterial(20, CPPtr<CPEffect>(), CPPtr<CPTextureBlock>()));
}

// True only if the task is among the kernel's active tasks and runs at exactly this priority; a
// task that is active at another priority also gives false.
bool HasTask(CPKernel& kernel, const IPTask* task, int priority)
{
    for (IPTask* t : kernel.GetActiveTasks())
        if (t == task)
            return t->GetPriority() == priority;
    return false;
}

// Every test gets a fresh kernel and script manager. The nodes are never handed either of them,
// yet deleting the manager changes what Activate does, so the scene code finds them on its own.
class SceneTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // This may be null after a test has dropped the manager early; deleting null does nothing.
        delete scripts;
        delete kernel;
        // Objects whose last reference went during the test are freed only here, so none of them
        // outlives it.
        IPMMObject::DeleteReleasedObjects();
    }

    // A script without Lua state (it never runs); once started it takes commands.
    static CPPtr<CPLuaScript> Receiver(bool started = true)
    {
        CPPtr<CPLuaScript> script(new CPLuaScript);
        if (started)
            script->Start();
        return script;
    }
    // Takes every queued command, oldest first, as "command params,..." texts.
    static std::vector<std::string> Drain(CPLuaScript* script)
    {
        std::vector<std::string> out;
        // Each successful call makes the next queued command current, so this loop empties the
        // queue.
        while (script->SetNextCommand()) {
            const CPScriptCommand* c = script->GetCurrentCommand();
            std::string text = c->command;
            for (size_t i = 0; i < c->params.size(); ++i)
                text += (i ? "," : " ") + c->params[i];
            out.push_back(text);
        }
        return out;
    }
    static std::string Event(const char* command, const CPPtr<CPGameObject>& node)
    {
        // The expected text of an add or delete event that names this node.
        return std::string(command) + " " + ObjectToText(node.Get());
    }

    // Collects the log lines, which the flame test searches with Contains.
    CPLogCapture     log;
    CPKernel*        kernel = new CPKernel;
    CPScriptManager* scripts = new CPScriptManager;
};

// Worked trace: the parent turns x into y, so the child's (1, 0, 0) lands at (10, 1, 0); the
// grandchild's (0, 2, 0) becomes (1, 2, 0) in the parent's frame, and after the turn (-2, 1, 0),
// giving (8, 1, 0).
TEST_F(SceneTest, NestedMatricesFollowTheParentOnlyWhenUpdated)
{
    CPPtr<CPGameObject> parent = Node("parent"), child = Node("child"), grandchild = Node("grandchild");
    CPPtr<FakeRenderObject> mesh(new FakeRenderObject);
    CPPtr<FakeAnimatedObject> animated(new FakeAnimatedObject);
    child->SetDrawable(kDrawableMesh, mesh);
    grandchild->SetDrawable(kDrawableAnimated, animated);
    parent->AddChild(child);
    child->AddChild(grandchild);

    parent->SetRotation(D3DXQUATERNION(0, 0, kHalfSqrt2, kHalfSqrt2));   // a quarter turn about z
    parent->SetPosition(Vec3(10, 0, 0));
    child->SetPosition(Vec3(1, 0, 0));
    grandchild->SetPosition(Vec3(0, 2, 0));
    // Setting the placement alone does not touch the world matrices or ask for a vertex refresh;
    // only UpdateMatrices does.
    EXPECT_FALSE(parent->NeedsVertexRefresh());
    ExpectNear(Translation(parent->GetWorldMatrix()), Vec3(0, 0, 0), "before the update");

    parent->UpdateMatrices();
    ExpectNear(Translation(parent->GetWorldMatrix()), Vec3(10, 0, 0), "parent");
    ExpectNear(Translation(child->GetWorldMatrix()), Vec3(10, 1, 0), "child: x turned to y");
    ExpectNear(Translation(grandchild->GetWorldMatrix()), Vec3(8, 1, 0), "grandchild: y turned to -x");
    for (const CPPtr<CPGameObject>& node : {parent, child, grandchild}) {
        EXPECT_FALSE(node->IsDirty()) << node->GetName();
        EXPECT_TRUE(node->NeedsVertexRefresh()) << node->GetName();
    }
    // The update also hands each node's world matrix to its drawable, whether it is a mesh or an
    // animated object.
    EXPECT_TRUE(mesh->world == child->GetWorldMatrix());
    EXPECT_TRUE(animated->world == grandchild->GetWorldMatrix());

    // A stale child under a current parent waits for its own update.
    child->SetPosition(Vec3(3, 0, 0));
    // The parent is not dirty, so the update does not go down to the child, and the child's move
    // stays unapplied.
    parent->UpdateMatrices();
    ExpectNear(Translation(child->GetWorldMatrix()), Vec3(10, 1, 0), "parent current: child not visited");

    // A new base frame moves the whole tree at the next update.
    D3DXMATRIX lift;
    // The base frame lifts the whole tree by 5 in z. The child's (3, 0, 0) is now applied as well:
    // turned to (0, 3, 0), it gives (10, 3, 5), and the grandchild gives (8, 3, 5).
    parent->SetBaseMatrix(*D3DXMatrixTranslation(&lift, 0, 0, 5));
    parent->UpdateMatrices();
    ExpectNear(Translation(child->GetWorldMatrix()), Vec3(10, 3, 5), "child after the base moved");
    ExpectNear(Translation(grandchild->GetWorldMatrix()), Vec3(8, 3, 5), "grandchild after the base moved");
    // Two updates reached the mesh: the first one and the one after the base moved. The update in
    // between skipped the child.
    EXPECT_EQ(mesh->worldUpdates, 2);
}

// Worked numbers: the parent's box spans (-1, -1, 4) to (1, 1, 6). The child's collision box is
// moved by z = 2 inside the child and the child by x = 3, which gives the centre (3, 0, 2).
TEST_F(SceneTest, BoundsCoverBoxesChildrenAndTheShadow)
{
    CPPtr<CPGameObject> parent = Node("parent"), child = Node("child");
    parent->SetBoundingObb(Box(Vec3(0, 0, 5), 1));
    child->GetCollisionBoxes().push_back(Box(Vec3(0, 0, 0), 0.5f));
    D3DXMATRIX lift;
    child->GetCollisionBoxes().back().SetLocalMatrix(*D3DXMatrixTranslation(&lift, 0, 0, 2));
    child->SetBoundingObb(Box(Vec3(0, 0, 2), 0.5f));
    child->SetPosition(Vec3(3, 0, 0));
    parent->AddChild(child);

    // Light along (1, 0, 1): a point at height z falls z units towards -x on the ground.
    const D3DXVECTOR4 light(1, 0, 1, 0);
    const D3DXPLANE ground(0, 0, -1, 0);
    // The shadow matrix is global, so it is set just for this one update.
    D3DXMatrixShadow(&g_levelShadowMatrix, &light, &ground);
    parent->UpdateMatrices();
    g_levelShadowMatrix = D3DXMATRIX();

    // The collision box keeps its placement within the node: centre (3, 0, 2).
    ExpectNear(parent->GetCollisionBounds().GetMin(), Vec3(2.5f, -0.5f, 1.5f), "collision min");
    ExpectNear(parent->GetCollisionBounds().GetMax(), Vec3(3.5f, 0.5f, 2.5f), "collision max");
    // The child box's top corner at x = 2.5, z = 2.5 falls 2.5 units towards -x and lands at x = 0
    // on the ground.
    ExpectNear(child->GetBounds().GetMin(), Vec3(0, -0.5f, 0), "child's box and its shadow");
    // The parent box's corner at x = -1, z = 6 falls to x = -7.
    ExpectNear(parent->GetBounds().GetMin(), Vec3(-7, -1, 0), "with the shadow on the ground");
    ExpectNear(parent->GetBounds().GetMax(), Vec3(3.5f, 1, 6), "own box and the child's bounds");

    parent->SetShadow(false);
    child->SetShadow(false);
    // The position is unchanged, but setting it still marks the node dirty. Without that, the
    // update would be skipped and the bounds widened by the shadow would remain.
    parent->SetPosition(Vec3(0, 0, 0));                 // stale again
    parent->UpdateMatrices();
    // Without shadows the bounds are just the two boxes: from (-1, -1, 1.5) to (3.5, 1, 6), whose
    // midpoint is (1.25, 0, 3.75).
    ExpectNear(parent->GetBounds().GetMin(), Vec3(-1, -1, 1.5f), "without the shadow");
    ExpectNear(parent->GetBounds().GetCentre(), Vec3(1.25f, 0, 3.75f), "centre follows");
}

TEST_F(SceneTest, LookUpsByNameAndRootOwner)
{
    CPPtr<CPLuaScript> script = Receiver();
    CPPtr<CPGameObject> root = Node("root"), arm = Node("arm"), hand = Node("hand");
    CPPtr<CPGameObject> twin1 = Node("twin"), twin2 = Node("twin");
    root->AddChild(arm);
    arm->AddChild(hand);
    root->AddChild(twin1);
    root->AddChild(twin2);

    // FindChild searches the whole subtree, while GetChild looks only at direct children through a
    // by-name table.
    EXPECT_EQ(root->FindChild("hand"), hand);
    EXPECT_FALSE(root->GetChild("hand"));               // not a direct child
    EXPECT_FALSE(root->GetChild("hand"));               // and asking filed nothing
    EXPECT_FALSE(root->FindChild("root"));              // the own name is not compared
    EXPECT_EQ(root->GetChild("twin"), twin2);           // the later one is filed
    EXPECT_EQ(root->GetChildren().size(), 3u);          // both stay children
    EXPECT_EQ(hand->GetParent(), arm);

    std::vector<CPPtr<CPGameObject>> tree;
    root->CollectObjects(tree);
    // CollectObjects lists each node before its children, and children in the order they were
    // added.
    const std::vector<CPPtr<CPGameObject>> preOrder = {root, arm, hand, twin1, twin2};
    EXPECT_TRUE(tree == preOrder);

    // With no owner anywhere, the root owner is the top of the tree.
    EXPECT_EQ(hand->GetRootOwner(), root);              // nobody owns: the topmost node
    arm->SetOwner(script);
    EXPECT_EQ(hand->GetRootOwner(), arm);               // the nearest owner upward
    EXPECT_EQ(arm->GetRootOwner(), arm);
    EXPECT_FALSE(arm->IsStatic());
    // Giving a node an owner clears the static flag for it and its whole subtree, but not for the
    // nodes above it.
    EXPECT_FALSE(hand->IsStatic());                     // the owner's subtree is no longer static
    EXPECT_TRUE(root->IsStatic());
}

TEST_F(SceneTest, ActivationSchedulesTheTreeAndAnnouncesChildrenFirst)
{
    CPPtr<CPLuaScript> script = Receiver(false);       // activation starts it
    CPPtr<CPGameObject> parent = Node("parent"), shown = Node("shown"), hidden = Node("hidden");
    CPPtr<FakePartAnimation> idle(new FakePartAnimation);
    CPPtr<FakeParticleSystem> shownSystem(new FakeParticleSystem), hiddenSystem(new FakeParticleSystem);
    parent->AddAnimation("idle", idle);
    shown->SetDrawable(kDrawableParticles, shownSystem);
    hidden->SetDrawable(kDrawableParticles, hiddenSystem);
    hidden->SetVisible(false);
    parent->AddChild(shown);
    parent->AddChild(hidden);
    parent->SetOwner(script);
    shown->SetOwner(script);
    const int parentRefs = parent->GetRefCount(), shownRefs = shown->GetRefCount();

    // Activation starts the stopped script and puts it, the animations and the visible particle
    // systems into the kernel at the priority given.
    parent->Activate(300);
    parent->Activate(300);                              // once per activation
    EXPECT_TRUE(HasTask(*kernel, idle.Get(), 300));
    EXPECT_TRUE(HasTask(*kernel, shownSystem.Get(), 300));
    EXPECT_FALSE(hiddenSystem->IsRunning());            // a hidden system stays out
    EXPECT_TRUE(HasTask(*kernel, script.Get(), 300));
    // A hidden node still counts as active; only its particle system is kept out of the kernel.
    EXPECT_TRUE(hidden->IsActive());
    EXPECT_EQ(Drain(script.Get()),
              (std::vector<std::string>{Event("add_object", shown), Event("add_object", parent)}));
    // Each queued add_object event comes with a reference for the script to hold.
    EXPECT_EQ(parent->GetRefCount(), parentRefs + 1);   // owned by the script now
    EXPECT_EQ(shown->GetRefCount(), shownRefs + 1);

    parent->Deactivate();
    parent->Deactivate();
    // Deactivation asks the tasks to stop rather than removing them at once.
    EXPECT_TRUE(idle->IsStopRequested());
    EXPECT_TRUE(shownSystem->IsStopRequested());
    EXPECT_TRUE(script->IsRunning());                   // the receiver keeps running
    EXPECT_FALSE(shown->IsActive());
    EXPECT_EQ(Drain(script.Get()),
              (std::vector<std::string>{Event("delete_object", shown), Event("delete_object", parent)}));
    EXPECT_EQ(parent->GetRefCount(), parentRefs + 1);   // no reference changes hands
    parent->Release();                                  // what the script would give back
    shown->Release();
}

TEST_F(SceneTest, AddObjectTakesAReferenceOnlyWhenTheCommandWasQueued)
{
    CPPtr<CPLuaScript> full = Receiver();
    // Queues kQueueLimit + 1 fillers. The check below shows they were all accepted, which leaves
    // the queue past its limit.
    for (size_t i = 0; i <= CPLuaScript::kQueueLimit; ++i)
        scripts->SendCommandToScript(full, "filler", "");
    CPPtr<CPGameObject> node = Node("node");
    node->SetOwner(full);
    const int refs = node->GetRefCount();
    // The add_object event is refused here, so Activate takes no reference for it either.
    node->Activate(10);
    EXPECT_EQ(node->GetRefCount(), refs);               // dropped: nobody would give it back
    // The refused event did not join the queue.
    EXPECT_EQ(full->GetQueueLength(), CPLuaScript::kQueueLimit + 1);

    // Setting the member to null keeps TearDown from deleting the manager a second time.
    delete scripts;                                     // no script manager: nothing is sent
    scripts = nullptr;
    CPPtr<CPLuaScript> idle = Receiver();
    CPPtr<CPGameObject> lonely = Node("lonely");
    lonely->SetOwner(idle);
    lonely->Activate(10);
    EXPECT_EQ(lonely->GetRefCount(), 1);
}

TEST_F(SceneTest, NoEventNamesANodeThatIsBeingDestroyed)
{
    CPPtr<CPLuaScript> script = Receiver();
    CPPtr<CPGameObject> parent = Node("parent");
    CPPtr<CPGameObject> kept = Node("kept");
    // The temporary pointer goes away at once, so the parent holds the only reference to
    // "dropped".
    parent->AddChild(Node("dropped"));
    parent->AddChild(kept);
    for (const CPPtr<CPGameObject>& node : {parent, parent->GetChild("dropped"), kept})
        node->SetOwner(script);
    parent->Activate(5);
    std::vector<CPPtr<CPGameObject>> tree;
    parent->CollectObjects(tree);
    for (const CPPtr<CPGameObject>& node : tree)
        node->Release();                                // the script gives its references back
    tree.clear();
    // Throws away the add_object events.
    Drain(script.Get());

    parent.Reset();
    IPMMObject::DeleteReleasedObjects();                // the parent and "dropped" go
    // Only the node that survives is named. The destroyed ones send no delete_object, so the
    // script never receives a node that is already gone.
    EXPECT_EQ(Drain(script.Get()), std::vector<std::string>{Event("delete_object", kept)});
    EXPECT_FALSE(kept->IsActive());
    // The destroyed parent unlinks its surviving child.
    EXPECT_FALSE(kept->GetParent());
}

TEST_F(SceneTest, ANodeReleasedTooOftenLeavesItsParentClean)
{
    CPPtr<CPGameObject> parent = Node("parent");
    CPGameObject* child = new CPGameObject("child");
    parent->AddChild(child);
    child->Release();
    child->Release();                                   // both of the parent's references
    IPMMObject::DeleteReleasedObjects();
    // Once the child is freed, the parent neither lists it nor finds it by its name.
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_FALSE(parent->GetChild("child"));
}

TEST_F(SceneTest, DamageReachesReceiverAndEntity)
{
    const struct {
        bool receiver, entity, suppress;
        std::vector<std::string> events;
        float entityAmount;                             // -1: the entity gets nothing
    } cases[] = {
        {true, false, false, {"damage 12.500000"}, -1},
        {true, false, true, {}, -1},
        {false, true, false, {}, 25.0f},
        {true, true, true, {}, 25.0f},                  // suppressed events still hurt
        {true, true, false, {"damage 12.500000"}, 25.0f},
        {false, false, false, {}, -1},
    };
    CPPtr<CPLuaScript> script = Receiver();
    // The factor scales only what the AI entity gets (12.5 × 2 = 25). The damage event sent to the
    // script keeps the raw amount.
    g_damageFactor = 2.0f;
    for (const auto& c : cases) {
        CPPtr<CPGameObject> node = Node("target");
        CPPtr<FakeAIEntity> entity(new FakeAIEntity);
        if (c.receiver)
            node->SetOwner(script);
        if (c.entity)
            node->SetAIEntity(entity.Get());
        const Vec3 point(1, 2, 3), direction(0, 1, 0);
        // The 1 becomes the entity's noEffect flag, suppress becomes oilOnly, and the final 0
        // becomes weakOnly.
        node->Damage(&point, &direction, 12.5f, 1, c.suppress, 0);
        const std::string what = std::string("receiver ") + (c.receiver ? "yes" : "no") + ", entity " +
                                 (c.entity ? "yes" : "no") + ", suppress " + (c.suppress ? "yes" : "no");
        // Without an owner nothing reaches the script, so its queue drains empty.
        EXPECT_EQ(Drain(script.Get()), c.events) << what;
        // ASSERT stops the test before hits[0] would be read from an empty list.
        ASSERT_EQ(entity->hits.size(), c.entityAmount < 0 ? 0u : 1u) << what;
        if (!entity->hits.empty()) {
            const FakeAIEntity::Hit& hit = entity->hits[0];
            EXPECT_FLOAT_EQ(hit.amount, c.entityAmount) << what;
            ExpectNear(hit.point, point, what);
            EXPECT_TRUE(hit.noEffect) << what;          // a = 1
            EXPECT_EQ(hit.oilOnly, c.suppress) << what;
            EXPECT_FALSE(hit.weakOnly) << what;         // b = 0
        }
    }
    // Restores the global so the later code and tests see an unscaled factor.
    g_damageFactor = 1.0f;

    CPPtr<CPGameObject> node = Node("target");
    CPPtr<FakeAIEntity> entity(new FakeAIEntity);
    node->SetAIEntity(entity.Get());
    node->Damage(nullptr, nullptr, 1.0f, 0, false, 0);  // no vectors: read as zero
    ASSERT_EQ(entity->hits.size(), 1u);
    ExpectNear(entity->hits[0].direction, Vec3::zero, "missing direction");
}

TEST_F(SceneTest, PickFindsTheNearestBoxOfTheTree)
{
    CPPtr<CPLuaScript> script = Receiver();
    CPPtr<CPGameObject> root = Node("root"), near = Node("near"), far = Node("far"), farPart = Node("farPart");
    root->SetOwner(script);
    // The boxes' -x faces lie at x = 4, 9 and 14 along the ray from the origin.
    near->GetCollisionBoxes().push_back(Box(Vec3(5, 0, 0), 1));
    far->GetCollisionBoxes().push_back(Box(Vec3(10, 0, 0), 1));
    farPart->GetCollisionBoxes().push_back(Box(Vec3(15, 0, 0), 1));
    root->AddChild(near);
    root->AddChild(far);
    far->AddChild(farPart);
    root->UpdateMatrices();

    const struct {
        const char* name;
        CPGameObject* noCollision;
        CPGameObject* ignored;
        float length;
        CPGameObject* hit;                              // null: nothing
        float distance;
    } cases[] = {
        {"nearest first", nullptr, nullptr, 100, near.Get(), 4},
        {"near without collision", near.Get(), nullptr, 100, far.Get(), 9},
        {"near ignored", nullptr, near.Get(), 100, far.Get(), 9},
        {"far's subtree skipped", far.Get(), near.Get(), 100, nullptr, 100},
        {"segment too short", nullptr, nullptr, 3.5f, nullptr, 3.5f},
        {"root ignored", nullptr, root.Get(), 100, nullptr, 100},
    };
    for (const auto& c : cases) {
        if (c.noCollision)
            c.noCollision->SetCollision(false);
        SPLevelQuery query;
        query.ignored = c.ignored;
        query.start = Vec3(0, 0, 0);
        query.direction = Vec3(1, 0, 0);
        query.length = c.length;
        EXPECT_EQ(root->Pick(query), c.hit != nullptr) << c.name;
        EXPECT_EQ(query.hitObject.Get(), c.hit) << c.name;
        EXPECT_FLOAT_EQ(query.length, c.distance) << c.name;
        if (c.hit) {
            // Only the root has an owner, so every hit reports the root.
            EXPECT_EQ(query.hitOwner, root) << c.name;  // the nearest owner upward
            EXPECT_LT(query.hitPlane.a, 0.0f) << c.name; // the -x face
        }
        // Restores collision so that each case starts with the whole tree collidable.
        if (c.noCollision)
            c.noCollision->SetCollision(true);
    }
}

TEST_F(SceneTest, AddFlameBurnsEachNodeOnceAndRefusesUnknownFlames)
{
    CPPtr<CPGameObject> root = Node("root"), branch = Node("branch");
    root->AddChild(branch);
    root->SetPosition(Vec3(4, 0, 0));
    root->SetFlameType(1);
    branch->SetFlameType(2);                            // only flames 0 and 1 exist

    root->AddFlame(1.0f);                               // no flame list yet: refused
    EXPECT_EQ(root->GetChildren().size(), 1u);
    // Even a refused request clears the node's flame type to -1 and adds no child.
    EXPECT_EQ(root->GetFlameType(), -1);
    EXPECT_TRUE(log.Contains("flame type 1, but 0 flames exist"));

    FakeFlameList flames(2);
    // Set again, because the refused call above cleared the root's type.
    root->SetFlameType(1);
    branch->SetFlameType(2);
    root->AddFlame(1.0f);
    // The first call cleared the type to -1, so the second one finds nothing to burn.
    root->AddFlame(1.0f);                               // burns once
    EXPECT_EQ(flames.requested, std::vector<int>{1});   // index 2 never reaches the list
    EXPECT_TRUE(log.Contains("\"branch\" has flame type 2, but 2 flames exist"));
    EXPECT_EQ(branch->GetFlameType(), -1);
    EXPECT_EQ(branch->GetChildren().size(), 0u);

    CPPtr<CPGameObject> flame = root->GetChild("flame");
    ASSERT_TRUE(flame);
    EXPECT_EQ(flame->GetDrawableKind(), kDrawableParticles);
    // The flame is a child named "flame" whose particle system is owned by the flame node and runs
    // at kFlamePriority.
    auto* system = dynamic_cast<CPParticleSystem*>(flame->GetDrawableTask());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetOwner(), flame.Get());
    EXPECT_TRUE(HasTask(*kernel, system, CPGameObject::kFlamePriority));
    // UpdateMatrices is never called here, so AddFlame itself places the flame at the node's
    // position, (4, 0, 0).
    ExpectNear(Translation(flame->GetWorldMatrix()), Vec3(4, 0, 0), "the flame sits on the node");
    EXPECT_EQ(root->GetFlameType(), -1);
}

TEST_F(SceneTest, SetAnimationStartsOnlyWhatIsNotPlaying)
{
    CPPtr<CPLuaScript> script = Receiver();
    CPPtr<CPGameObject> body = Node("body"), mesh = Node("mesh"), legs = Node("legs");
    CPPtr<FakeAnimatedObject> bodyAnim(new FakeAnimatedObject({"walk", "run"}));
    CPPtr<FakeAnimatedObject> legsAnim(new FakeAnimatedObject({"walk"}));
    body->SetDrawable(kDrawableAnimated, bodyAnim);
    mesh->SetDrawable(kDrawableMesh, CPPtr<FakeRenderObject>(new FakeRenderObject));
    legs->SetDrawable(kDrawableAnimated, legsAnim);
    body->AddChild(mesh);
    mesh->AddChild(legs);                               // reached through a node of another kind

    SPAnimationRequest walk;
    walk.name = "walk";
    walk.speed = 2.0f;
    walk.receiver = script;
    // The request goes down through every node, whatever kind its drawable is, and starts the
    // animation on each animated object that knows the name. The pair's second value is the
    // restart flag.
    body->SetAnimation(walk, false);
    ASSERT_EQ(bodyAnim->starts.size(), 1u);
    EXPECT_EQ(legsAnim->starts.size(), 1u);
    EXPECT_EQ(bodyAnim->starts[0].first.receiver, script);
    EXPECT_FALSE(bodyAnim->starts[0].second);

    walk.speed = 5.0f;
    // A playing animation is only restarted when the flag asks for it.
    body->SetAnimation(walk, false);                    // already playing: nothing, not even the speed
    EXPECT_EQ(bodyAnim->starts.size(), 1u);
    body->SetAnimation(walk, true);                     // restart
    EXPECT_EQ(bodyAnim->starts.size(), 2u);
    EXPECT_TRUE(bodyAnim->starts[1].second);

    SPAnimationRequest run;
    run.name = "run";
    body->SetAnimation(run, false);
    EXPECT_EQ(bodyAnim->current, "run");
    // An object that lacks the requested name keeps its current animation.
    EXPECT_EQ(legsAnim->current, "walk");               // unknown there: unchanged
}

TEST_F(SceneTest, IdleAnimationBecomesCurrentAndLoops)
{
    CPPtr<CPGameObject> node = Node("node");
    CPPtr<FakePartAnimation> wave(new FakePartAnimation), idle(new FakePartAnimation);
    node->AddAnimation("wave", wave);
    // Adding any animation makes the node non-static, but only the one named "idle" becomes
    // current and loops.
    EXPECT_FALSE(node->IsStatic());
    EXPECT_FALSE(node->GetCurrentAnimation());
    node->AddAnimation("idle", idle);
    EXPECT_EQ(node->GetCurrentAnimation(), idle);
    EXPECT_TRUE(idle->IsLooping());
    EXPECT_FALSE(wave->IsLooping());
}

TEST_F(SceneTest, FireMaterialReachesMeshAndAnimatedParts)
{
    CPPtr<CPGameObject> root = Node("root"), hull = Node("hull"), crew = Node("crew"), plain = Node("plain");
    CPPtr<FakeRenderObject> hullMesh(new FakeRenderObject), plainMesh(new FakeRenderObject);
    CPPtr<FakeAnimatedObject> crewAnim(new FakeAnimatedObject);
    CPPtr<CPMaterial> burnt = Material(), charred = Material();
    hull->SetDrawable(kDrawableMesh, hullMesh);
    crew->SetDrawable(kDrawableAnimated, crewAnim);
    plain->SetDrawable(kDrawableMesh, plainMesh);
    hull->SetFireMaterial(burnt);
    crew->SetFireMaterial(charred);
    root->AddChild(hull);
    hull->AddChild(crew);
    root->AddChild(plain);

    // ApplyRenderPart goes down the tree and gives each mesh or animated drawable its node's fire
    // material. A node without one leaves its drawable's material unset.
    root->ApplyRenderPart();                            // the root has none; its children do
    EXPECT_EQ(hullMesh->material, burnt);
    EXPECT_EQ(crewAnim->material, charred);
    EXPECT_FALSE(plainMesh->material);
}

TEST_F(SceneTest, PlacementReachesThePhysicData)
{
    CPPtr<CPGameObject> node = Node("node");
    CPPtr<FakePhysicData> physics(new FakePhysicData(node.Get()));
    node->SetPhysicData(physics);
    // Clears the dirty flag first, so the checks below show what SetPosition and SetRotation
    // change.
    node->UpdateMatrices();
    const D3DXQUATERNION turned(0, 0, kHalfSqrt2, kHalfSqrt2);
    node->SetPosition(Vec3(1, 2, 3));
    node->SetRotation(turned);
    EXPECT_TRUE(node->IsDirty());
    EXPECT_FALSE(node->NeedsVertexRefresh());
    // Each setter passes its value to the physic data straight away, once per call. The matrices
    // wait for the next update.
    ASSERT_EQ(physics->positions.size(), 1u);
    ExpectNear(physics->positions[0], Vec3(1, 2, 3), "position");
    ASSERT_EQ(physics->rotations.size(), 1u);
    EXPECT_TRUE(physics->rotations[0] == turned);
    EXPECT_TRUE(node->GetRotation() == turned);
}

TEST_F(SceneTest, AIHooksReachTheEntity)
{
    CPPtr<CPGameObject> node = Node("enemy"), plain = Node("plain");
    CPPtr<FakeAIEntity> entity(new FakeAIEntity);
    node->SetAIEntity(entity.Get());
    node->NotifyAIAnimationEnd();
    node->NotifyAIReport(1.5f);
    node->NotifyAIReport2(2.0f);
    // Each hook reaches the entity once and in the order called; amounts arrive printed with %f.
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"end", "attack1 1.500000", "attack2 2.000000"}));

    // One draw per alert with an entity; the flag follows only the odd draws.
    SeedRand(7);
    std::vector<bool> odd;
    for (int i = 0; i < 8; ++i)
        odd.push_back(Rand() & 1);
    SeedRand(7);
    // With no entity, no random number is drawn. If one were, the recorded sequence would shift
    // and the checks below would fail.
    plain->AlertAIEntity(true);                         // no entity: no draw
    for (int i = 0; i < 8; ++i) {
        entity->SetGibOnDeath(false);
        node->AlertAIEntity(true);
        // Each alert draws one number and sets gib-on-death exactly when that number is odd.
        EXPECT_EQ(entity->IsGibOnDeath(), odd[i]) << "draw " << i;
    }
}

} // namespace
