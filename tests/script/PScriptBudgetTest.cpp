// What one script may spend: instructions in one step and memory. Past either it fails with a
// log line; the other scripts and the engine go on.
#include "script/PScriptBudget.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

class PScriptBudgetTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        m_previous = SetScriptLimits({size_t(16) << 20, 2'000'000});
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

} // namespace
