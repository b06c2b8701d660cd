// The scene functions of the global-object table, called by real scripts on real nodes.
#include "scene/PGameObject.h"
#include "scene/SceneFakes.h"
#include "script/PObjectText.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Wraps a new node in a CPPtr so the test holds it for its whole length; scripts see only the raw
// pointer that SetObject stores as a global.
CPPtr<CPGameObject> Node(const std::string& name)
{
    return CPPtr<CPGameObject>(new CPGameObject(name));
}

// D3DX matrices keep the translation in the fourth row, so elements _41, _42 and _43 give the
// world position.
Vec3 Translation(const D3DXMATRIX& m) { return Vec3(m._41, m._42, m._43); }

// Scripts in a real kernel; nodes reach them as globals.
class SceneFunctionsTest : public CPScriptFixture {
protected:
    // Writes the scripts (name, body), lists them and starts them in this order.
    void Load(const std::vector<std::pair<std::string, std::string>>& scripts)
    {
        // Each script gets a list line typed t_level with no categories, so commands can reach it
        // only by name or through an owned object.
        std::string list;
        for (const auto& script : scripts) {
            WriteScript(script.first, script.second);
            list += script.first + " t_level\n";
        }
        // An ASSERT in a void helper returns from Load only: the calling test goes on and fails
        // later on the missing scripts.
        ASSERT_TRUE(LoadList(list));
        for (const auto& script : scripts)
            Started(script.first);
    }
};

// A body that yields every pass and never returns, so the script stays running and can take
// commands.
const char kIdle[] = "while true do Update() end\n";

TEST_F(SceneFunctionsTest, SendCommandByObjectReachesTheObjectsReceiver)
{
    Load({{"r", kIdle}, {"s", R"LUA(
        SendCommandByObject(node, "hello", "1,2")
        SendCommandByObject(orphan, "lost", "")
        SendCommandByObject(nil, {}, {})          -- no object: the texts are not checked
        SendCommandByObject(globalObject, "wrong", "")
        badText = pcall(SendCommandByObject, node, {}, "")
        while true do Update() end)LUA"}});
    // The owner and the globals are set before the first pass, because that pass runs s's whole
    // first step.
    CPPtr<CPGameObject> node = Node("node"), orphan = Node("orphan");
    node->SetOwner(Script("r"));
    SetObject("s", "node", node.Get());
    SetObject("s", "orphan", orphan.Get());
    Passes(1);

    // Only "hello" arrives: the orphan has no owner, nil is skipped, and globalObject is a script,
    // which is logged and ignored.
    CPPtr<CPLuaScript> r = Script("r");
    ASSERT_EQ(r->GetQueueLength(), 1u);
    // SetNextCommand makes the oldest queued command current; the "1,2" text comes back split at
    // the comma.
    ASSERT_TRUE(r->SetNextCommand());
    EXPECT_EQ(r->GetCurrentCommand()->command, "hello");
    EXPECT_EQ(r->GetCurrentCommand()->params, (std::vector<std::string>{"1", "2"}));
    // badText holds pcall's first result: with an object given, a table as the command text raises
    // an argument error.
    EXPECT_FALSE(Flag("s", "badText"));               // a table is no text: argument error
    EXPECT_TRUE(log.Contains("SendCommandByObject: " + ObjectToText(Script("s").Get()) +
                             " is a CPLuaScript-s, ignored"));
}

TEST_F(SceneFunctionsTest, SetPTransformationMovesTheSubtreeAtOnce)
{
    Load({{"s", R"LUA(
        SetPTransformation(node, 1, 2, 3, math.pi / 2, 0, 0)
        SetPTransformation(nil, 7, 7, 7, 0, 0, 0)
        while true do Update() end)LUA"}});
    CPPtr<CPGameObject> node = Node("node"), child = Node("child");
    node->AddChild(child);
    child->SetPosition(Vec3(1, 0, 0));
    // Updating first clears the dirty state from setup, so a clean child afterwards shows the
    // script call itself recomputed the subtree.
    node->UpdateMatrices();
    SetObject("s", "node", node.Get());
    Passes(1);

    // Yaw turns about y: the child's x axis becomes -z; then the translation.
    const Vec3 nodeAt = Translation(node->GetWorldMatrix()), childAt = Translation(child->GetWorldMatrix());
    EXPECT_NEAR(nodeAt.x, 1, 1e-5f);
    EXPECT_NEAR(nodeAt.y, 2, 1e-5f);
    EXPECT_NEAR(nodeAt.z, 3, 1e-5f);
    // The child's local (1,0,0) yawed by pi/2 becomes (0,0,-1); added to the node's (1,2,3) it
    // gives (1,2,2).
    EXPECT_NEAR(childAt.x, 1, 1e-5f);
    EXPECT_NEAR(childAt.y, 2, 1e-5f);
    EXPECT_NEAR(childAt.z, 2, 1e-5f);
    EXPECT_FALSE(child->IsDirty());
}

TEST_F(SceneFunctionsTest, ChildAndParentLookUps)
{
    Load({{"s", R"LUA(
        itself = GetChildObject(root, "root") == root
        firstWheel = GetChildObject(root, "wheel") == wheel1
        null = StringToPointer("0")
        none = GetChildObject(root, "nothing") == null
        nilObject = GetChildObject(nil, "root") == null
        nameChecked = pcall(GetChildObject, nil, {})
        parent = GetParentObject(wheel1) == axle
        noParent = GetParentObject(root) == null
        while true do Update() end)LUA"}});
    // root -> axle -> wheel (1); root -> wheel (2): the pre-order finds the deeper one first.
    CPPtr<CPGameObject> root = Node("root"), axle = Node("axle"), wheel1 = Node("wheel"), wheel2 = Node("wheel");
    // wheel1 hangs under axle, which is added before wheel2, so a depth-first pre-order reaches
    // root, axle and wheel1 before wheel2.
    root->AddChild(axle);
    axle->AddChild(wheel1);
    root->AddChild(wheel2);
    SetObject("s", "root", root.Get());
    SetObject("s", "axle", axle.Get());
    SetObject("s", "wheel1", wheel1.Get());
    Passes(1);

    for (const char* flag : {"itself", "firstWheel", "none", "nilObject", "parent", "noParent"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    // Unlike SendCommandByObject, a nil object does not spare the name from its check: a table as
    // the name raises.
    EXPECT_FALSE(Flag("s", "nameChecked"));
    // The node's own FindChild answers wheel2, the direct child, so the two searches visit in
    // different orders.
    EXPECT_EQ(root->FindChild("wheel"), wheel2);          // unlike the node's own FindChild
}

TEST_F(SceneFunctionsTest, VisibleAndCollisionFlags)
{
    // Every value but nil, false and a missing one counts as true.
    const struct { const char* call; bool before, visible, collision; } cases[] = {
        {"SetVisible(n)", true, false, true},
        {"SetVisible(n, 0)", false, true, false},
        {"SetVisible(n, false)", true, false, true},
        {"SetCollision(n, nil)", true, true, false},
        {"SetCollision(n, 'yes')", false, false, true},
    };
    // Each call runs in its own do block with a local n bound to its own node global, so it
    // touches only that node.
    std::string body;
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "do local n = node" + std::to_string(i) + "; " + cases[i].call + " end\n";
    Load({{"s", body + kIdle}});
    std::vector<CPPtr<CPGameObject>> nodes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        nodes.push_back(Node("n"));
        // Both flags start at before and each call changes one, so the other keeps it:
        // SetVisible(n, 0) on a hidden node shows it (0 is true in Lua) and leaves collision
        // false.
        nodes[i]->SetVisible(cases[i].before);
        nodes[i]->SetCollision(cases[i].before);
        SetObject("s", ("node" + std::to_string(i)).c_str(), nodes[i].Get());
    }
    Passes(1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(nodes[i]->IsVisible(), cases[i].visible) << cases[i].call;
        EXPECT_EQ(nodes[i]->HasCollision(), cases[i].collision) << cases[i].call;
    }
}

TEST_F(SceneFunctionsTest, SetAnimationBuildsTheRequest)
{
    Load({{"s", R"LUA(
        SetAnimation(body, "walk", 2, 3.9, 5, globalObject)
        SetAnimation(body, "walk", 9, 0, 0, globalObject)   -- already playing: nothing
        SetAnimation(body, {}, 1, 0, 0, nil)                -- no name: ignored
        SetAnimation(body, "run")                           -- absent numbers read as 0
        SetAnimation(body, "walk", 1, 0, 0, body)           -- a node cannot receive reports
        while true do Update() end)LUA"}});
    CPPtr<CPGameObject> body = Node("body");
    // The fake knows only "walk" and "run" and records each start as a request and a restart flag.
    CPPtr<FakeAnimatedObject> animated(new FakeAnimatedObject({"walk", "run"}));
    body->SetDrawable(kDrawableAnimated, animated);
    SetObject("s", "body", body.Get());
    Passes(1);

    // Calls 1, 4 and 5 start: the repeat of "walk" comes while it plays and the table name is
    // refused; after "run", "walk" starts again with its receiver dropped.
    ASSERT_EQ(animated->starts.size(), 3u);
    const SPAnimationRequest& walk = animated->starts[0].first;
    EXPECT_EQ(walk.name, "walk");
    EXPECT_FLOAT_EQ(walk.speed, 2.0f);
    // 3.9 cycles are truncated to 3; with one report frame given, the second stays -1.
    EXPECT_EQ(walk.cycleLimit, 3);
    EXPECT_EQ(walk.reportFrame1, 5);
    EXPECT_EQ(walk.reportFrame2, -1);
    EXPECT_FLOAT_EQ(walk.startOffset, 0.0f);
    EXPECT_EQ(walk.receiver, Script("s"));
    EXPECT_FALSE(animated->starts[0].second);             // never a restart
    const SPAnimationRequest& run = animated->starts[1].first;
    EXPECT_EQ(run.name, "run");
    EXPECT_FLOAT_EQ(run.speed, 0.0f);
    EXPECT_FALSE(run.receiver);
    EXPECT_FALSE(animated->starts[2].first.receiver);
    EXPECT_TRUE(log.Contains("SetAnimation: the animation name is no text"));
    EXPECT_TRUE(log.Contains("is a CPGameObject - body, ignored"));
}

TEST_F(SceneFunctionsTest, ActivationEventsRoundTripThroughAReceiverScript)
{
    // The receiver turns the addresses back into objects and gives back the reference that
    // "add_object" handed it.
    Load({{"r", R"LUA(
        got = ""
        while true do
            while SetNextCommand(globalObject) do
                local command = GetCurrentCommand(globalObject)
                if command == "add_object" or command == "delete_object" then
                    local object = StringToPointer(GetCurrentParams(globalObject))
                    got = got .. command .. "=" .. PointerToString(object) .. ";"
                    if command == "add_object" then Release(object) end
                end
            end
            Update()
        end)LUA"},
          {"s", R"LUA(
        ActivateObject(node, 250.9)
        Update()
        DeactivateObject(node)
        while true do Update() end)LUA"}});
    CPPtr<CPGameObject> node = Node("node");
    node->SetOwner(Script("r"));
    SetObject("s", "node", node.Get());

    // In the first pass s activates the node and r, listed first, has run its step already, so the
    // add_object command waits in r's queue.
    Passes(1);
    EXPECT_TRUE(node->IsActive());
    // The activation's 250.9 is truncated to the receiver's priority of 250.
    EXPECT_EQ(Script("r")->GetPriority(), 250);          // the receiver takes the priority
    EXPECT_EQ(node->GetRefCount(), 2);                    // one more, owned by the receiver
    // In pass two r reads add_object and releases, then s deactivates; in pass three r reads
    // delete_object.
    Passes(2);
    EXPECT_FALSE(node->IsActive());
    const std::string address = ObjectToText(node.Get());
    EXPECT_EQ(Text("r", "got"), "add_object=" + address + ";delete_object=" + address + ";");
    // The receiver's Release gave back the reference that came with add_object, leaving the test's
    // own.
    EXPECT_EQ(node->GetRefCount(), 1);
}

TEST_F(SceneFunctionsTest, WrongAndDanglingObjectsAreIgnored)
{
    Load({{"s", R"LUA(
        SetVisible(globalObject, false)
        SetVisible(StringToPointer("987654321"), false)
        SetVisible(StringToPointer(dead), false)
        SetCollision(StringToPointer(dead), false)
        ActivateObject(StringToPointer(dead), 5)
        DeactivateObject(globalObject)
        SetPTransformation(globalObject, 1, 1, 1, 0, 0, 0)
        lookUp = GetChildObject(StringToPointer(dead), "x")
        parent = GetParentObject(globalObject)
        nulls = lookUp ~= nil and lookUp == StringToPointer("0") and parent == lookUp
        survived = true
        while true do Update() end)LUA"}});
    // The address is kept as text, then the node is released and deleted, so "dead" names memory
    // that holds no object.
    CPGameObject* gone = new CPGameObject("gone");
    SetText("s", "dead", ObjectToText(gone));
    gone->Release();
    IPMMObject::DeleteReleasedObjects();
    Passes(1);

    EXPECT_TRUE(Flag("s", "survived"));
    EXPECT_TRUE(Flag("s", "nulls"));             // nothing found: a null light userdata, not nil
    EXPECT_TRUE(log.Contains("SetVisible: 987654321 names no existing object, ignored"));
    EXPECT_TRUE(log.Contains("ActivateObject: " + Text("s", "dead") + " names no existing object"));
    EXPECT_TRUE(log.Contains("DeactivateObject: " + ObjectToText(Script("s").Get()) + " is a CPLuaScript-s"));
    // Every bad call was logged and skipped; none raised, so the script went on to set survived
    // and kept running.
    EXPECT_TRUE(Script("s")->IsRunning());
}

} // namespace
