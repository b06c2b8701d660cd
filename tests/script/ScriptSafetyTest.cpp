// What a script cannot do to the engine: free what it does not own, reach a destroyed object
// through a kept handle, run programs or touch files outside the game folder.
#include "scene/PGameObject.h"
#include "script/PObjectText.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <new>
#include <string>

namespace {

class ScriptSafetyTest : public CPScriptFixture {};

TEST_F(ScriptSafetyTest, AScriptReleasesOnlyTheReferencesItTook)
{
    CPPtr<CPGameObject> node(new CPGameObject("node"));
    CPPtr<CPLuaScript> s = RunScript(R"LUA(
        for i = 1, 10 do Release(globalObject) end
        AddRef(node) AddRef(node)
        Release(node) Release(node) Release(node)
        AddRef(node)
        while true do Update() end)LUA");
    SetObject("s", "node", node.Get());
    Passes(3);                                   // the sweep runs after every pass
    EXPECT_TRUE(s->IsRunning());
    EXPECT_EQ(s->GetRefCount(), 3);              // the list's, the kernel's and ours: untouched
    EXPECT_EQ(node->GetRefCount(), 2);           // ours and the one the script still holds
    EXPECT_EQ(s->CountOwnedReferences(node.Get()), 1);
    EXPECT_TRUE(log.Contains("Release: s holds no reference to " + ObjectToText(s.Get()) + ", ignored"));
    EXPECT_TRUE(log.Contains("Release: s holds no reference to " + ObjectToText(node.Get()) + ", ignored"));
}

TEST_F(ScriptSafetyTest, AnEndingScriptGivesItsReferencesBack)
{
    CPPtr<CPGameObject> node(new CPGameObject("node"));
    CPPtr<CPLuaScript> s = RunScript(R"LUA(
        Update()
        AddRef(node) AddRef(node)
        Update())LUA");
    SetObject("s", "node", node.Get());
    Passes(2);
    EXPECT_EQ(node->GetRefCount(), 3);
    Passes(1);                                   // the main chunk returns
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(s->CountOwnedReferences(node.Get()), 0);
}

TEST_F(ScriptSafetyTest, AHandleOfADestroyedObjectNamesNothingEvenAtTheSameAddress)
{
    alignas(CPGameObject) unsigned char storage[sizeof(CPGameObject)];
    auto* first = new (storage) CPGameObject("first");
    const std::string stale = ObjectToText(first);
    first->~CPGameObject();
    auto* second = new (storage) CPGameObject("second");   // the same memory, a new object
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    EXPECT_NE(ObjectToText(second), stale);
    EXPECT_EQ(IPMMObject::FromHandle(TextToHandle(stale.c_str())), nullptr);

    RunScript(R"LUA(
        SetVisible(StringToPointer(stale), false)
        while true do Update() end)LUA");
    SetText("s", "stale", stale);
    Passes(1);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_TRUE(log.Contains("SetVisible: " + stale + " names no existing object, ignored"));
    second->~CPGameObject();
}

TEST_F(ScriptSafetyTest, TheSandboxKeepsScriptsInTheGameFolder)
{
    game.Write("Data/Notes/Inside.txt", "inside");
    RunScript(R"LUA(
        gone = os.execute == nil and io.popen == nil and os.exit == nil and os.remove == nil
               and os.rename == nil and os.tmpname == nil and loadlib == nil
        local f, message = io.open("../x", "w")
        outsideRefused = f == nil and message ~= nil
        rootRefused = io.open("/etc/passwd") == nil
        dofileRefused = not pcall(dofile, "/etc/passwd")
        loadfileRefused = not pcall(loadfile, "../x.lua")
        linesRefused = not pcall(io.lines, "/etc/passwd")
        local inside = io.open("data\\notes\\INSIDE.TXT")
        read = inside and inside:read("*a")
        if inside then inside:close() end
        local written = io.open("Data/Notes/new.txt", "w")
        if written then written:write("made") written:close() end
        while true do Update() end)LUA");
    Passes(1);
    for (const char* flag : {"gone", "outsideRefused", "rootRefused", "dofileRefused", "loadfileRefused",
                             "linesRefused"})
        EXPECT_TRUE(Flag("s", flag)) << flag;
    EXPECT_EQ(Text("s", "read"), "inside");      // game names, any letter case
    EXPECT_EQ(game.Read("Data/Notes/new.txt"), "made");
}

TEST_F(ScriptSafetyTest, AnErrorInsideAnEngineFunctionLeaksNothing)
{
    // SplitString into more pieces than a script can take raises an error after the pieces
    // were built: they must be freed all the same. The twenty calls take 0.1 to 0.15 s of the
    // step's own time here, more than its second on a machine four times slower under the
    // sanitizers.
    GiveStepsAnHour();
    RunScript(R"LUA(
        local many = string.rep("a piece of text longer than a short string,", 9000)
        failures = 0
        for i = 1, 20 do
            if not pcall(SplitString, many, ",") then failures = failures + 1 end
        end
        while true do Update() end)LUA");
    const size_t before = mallinfo2().uordblks;
    Passes(1);
    const size_t after = mallinfo2().uordblks;
    EXPECT_EQ(Number("s", "failures"), 20);
    EXPECT_LT(after, before + (size_t(2) << 20)) << "grew by " << (after - before);
}

TEST_F(ScriptSafetyTest, ACommandWithMoreParametersThanAScriptTakesDoesNotKillIt)
{
    CPPtr<CPLuaScript> s = RunScript(R"LUA(
        while true do
            while SetNextCommand(globalObject) do
                last = GetCurrentCommand(globalObject)
                count = select("#", GetCurrentParams(globalObject))
            end
            Update()
        end)LUA");
    std::string params = "0";
    for (int i = 1; i < 9000; ++i)
        params += "," + std::to_string(i);
    manager->SendCommand("s", "huge", params);
    manager->SendCommand("s", "small", "a,b");
    Passes(2);
    EXPECT_TRUE(s->IsRunning());
    EXPECT_EQ(Text("s", "last"), "small");
    EXPECT_EQ(Number("s", "count"), 2);
    EXPECT_TRUE(log.Contains("command \"huge\" for s: 9000 parameters"));
}

} // namespace
