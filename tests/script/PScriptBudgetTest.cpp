// What one script may spend: instructions in one step and memory. Past either it fails with a
// log line; the other scripts and the engine go on.
#include "script/PScriptBudget.h"

#include "app/PScriptTables.h"
#include "scene/PGameObject.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <new>

namespace {

class PScriptBudgetTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        m_previous = SetScriptLimits({size_t(16) << 20, 2'000'000, 5, 3, 256});
    }
    void TearDown() override
    {
        CPScriptFixture::TearDown();
        SetScriptLimits(m_previous);
    }

    // Loads the scripts of the table ("name", text) and a well-behaved "t" counting its steps,
    // starts them all and runs passes.
    void RunBeside(const std::vector<std::pair<std::string, std::string>>& scripts, int passes)
    {
        std::string list = "t t_system\n";
        WriteScript("t", "steps = 0 while true do steps = steps + 1 Update() end");
        for (const auto& [name, text] : scripts) {
            WriteScript(name, text);
            list += name + " t_system\n";
        }
        ASSERT_TRUE(LoadList(list));
        Started("t");
        for (const auto& script : scripts)
            Started(script.first);
        Passes(passes);
    }

private:
    SPScriptLimits m_previous;
};

TEST_F(PScriptBudgetTest, AScriptThatNeverYieldsFailsAndTheGameGoesOn)
{
    RunBeside({
        {"plain", "while true do end"},
        {"caught", "while true do pcall(function() while true do end end) end"},
        {"handled", "while true do xpcall(function() while true do end end, function() while true do end end) end"},
        {"nested", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
        {"busy", "for i = 1, 1000 do local x = i * 2 end done = true while true do Update() end"},
    }, 3);
    for (const char* name : {"plain", "caught", "handled", "nested"})
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
    EXPECT_TRUE(log.Contains("[string \"plain\"]:1: instruction budget spent (more than 2000000 instructions"));
    EXPECT_TRUE(Flag("busy", "done"));
    EXPECT_TRUE(Script("busy")->IsRunning());
    EXPECT_EQ(Number("t", "steps"), 3);
}

TEST_F(PScriptBudgetTest, TheBudgetIsPerStep)
{
    // 10 steps of a million instructions each: twenty million in all, half the budget a step.
    RunBeside({{"long", "while true do for i = 1, 300000 do end Update() end"}}, 10);
    EXPECT_TRUE(Script("long")->IsRunning());
    EXPECT_FALSE(log.Contains("instruction budget spent"));
}

TEST_F(PScriptBudgetTest, AScriptPastItsMemoryFailsAndTheGameGoesOn)
{
    RunBeside({
        {"hoard", "t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end"},
        {"stopped", "collectgarbage('stop') while true do local s = string.rep('y', 100000) .. math.random() end"},
    }, 3);
    for (const char* name : {"hoard", "stopped"}) {
        EXPECT_FALSE(Script(name)->IsRunning()) << name;
        EXPECT_LE(Script(name)->GetMemoryUsed(), size_t(16) << 20) << name;
    }
    EXPECT_TRUE(log.Contains("not enough memory"));
    EXPECT_EQ(Number("t", "steps"), 3);
}

int ThrowsOutOfMemory(lua_State*)
{
    throw std::bad_alloc();
}

TEST_F(PScriptBudgetTest, AnEngineFunctionOutOfMemoryFailsTheCallingScriptOnly)
{
    std::vector<SPLuaFunctionTable> tables = BuildScriptFunctionTables();
    tables.push_back({{"Exhaust", ThrowsOutOfMemory}});
    SetScriptFunctionTables(tables);
    RunBeside({{"caller", "ok, message = pcall(Exhaust) after = true Exhaust()"}}, 2);
    EXPECT_FALSE(Flag("caller", "ok"));
    EXPECT_EQ(Text("caller", "message"), "not enough memory");
    EXPECT_TRUE(Flag("caller", "after"));
    EXPECT_FALSE(Script("caller")->IsRunning());
    EXPECT_EQ(Number("t", "steps"), 2);
}

TEST_F(PScriptBudgetTest, AScriptHoldsAtMostItsReferencesAndInterfaces)
{
    CPPtr<CPGameObject> node(new CPGameObject("node"));
    RunBeside({{"holder", R"LUA(
        for i = 1, 10 do AddRef(node) end
        made = 0
        for i = 1, 5 do
            local menu = CreateInterface("none", 0)
            if PointerToString(menu) ~= "0" then made = made + 1 end
        end
        while true do Update() end)LUA"}}, 0);
    SetObject("holder", "node", node.Get());
    Passes(1);
    EXPECT_EQ(Script("holder")->CountOwnedReferences(node.Get()), 5);
    EXPECT_EQ(node->GetRefCount(), 6);
    EXPECT_EQ(Number("holder", "made"), 3);
    EXPECT_TRUE(log.Contains("AddRef: holder holds 5 references, the most a script may, refused"));
    EXPECT_TRUE(log.Contains("CreateInterface: holder made 3 interfaces, the most a script may, refused"));
}

} // namespace
