#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using ScriptTest = CPScriptFixture;

TEST_F(ScriptTest, CoroutineResumesOncePerPass)
{
    WriteScript("main", "count = 0\nwhile true do count = count + 1; Update() end\n");
    ASSERT_TRUE(LoadList("main t_system main\n"));
    CPPtr<CPLuaScript> main = Started("main");
    EXPECT_EQ(main->GetClassName(), "CPLuaScript-main");
    EXPECT_EQ(main->GetTaskType(), kScriptSystem);
    EXPECT_EQ(Number("main", "count"), 0);         // nothing runs before the first pass
    Passes(3);
    EXPECT_EQ(Number("main", "count"), 3);
}

TEST_F(ScriptTest, OnlyYieldsThatTruncateToSevenKeepAScriptAlive)
{
    const struct { const char* yield; bool alive; } cases[] = {
        {"7", true}, {"7.9", true}, {"'7'", true}, {"6.99", false}, {"8", false}, {"", false},
        {"'seven'", false},
    };
    std::string list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "y" + std::to_string(i);
        WriteScript(name, std::string("while true do coroutine.yield(") + cases[i].yield + ") end\n");
        list += name + " t_level\n";
    }
    ASSERT_TRUE(LoadList(list));
    std::vector<CPPtr<CPLuaScript>> scripts;
    for (size_t i = 0; i < std::size(cases); ++i)
        scripts.push_back(Started("y" + std::to_string(i)));
    Passes(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!scripts[i]->IsFinished(), cases[i].alive) << "yield " << cases[i].yield;
        EXPECT_TRUE(scripts[i]->IsRunning());    // finished scripts stay in the kernel
    }
}

TEST_F(ScriptTest, ScriptThatReturnsRunsOnceAndStaysListed)
{
    WriteScript("once", "runs = (runs or 0) + 1\n");
    ASSERT_TRUE(LoadList("once\n"));
    CPPtr<CPLuaScript> once = Started("once");
    Passes(3);
    EXPECT_EQ(Number("once", "runs"), 1);
    EXPECT_TRUE(once->IsFinished());
    EXPECT_EQ(kernel->GetActiveTasks().size(), 1u);
}

TEST_F(ScriptTest, ReturningSevenFailsOnTheNextResume)
{
    WriteScript("seven", "return 7\n");
    ASSERT_TRUE(LoadList("seven\n"));
    CPPtr<CPLuaScript> seven = Started("seven");
    Passes(1);
    EXPECT_FALSE(seven->IsFinished());
    Passes(2);
    EXPECT_TRUE(seven->IsFinished());
    EXPECT_TRUE(kernel->GetActiveTasks().empty()); // stopped by the logged error
    EXPECT_TRUE(log.Contains("Ошибка!"));
}

TEST_F(ScriptTest, ErrorsStopOnlyTheFailingScript)
{
    WriteScript("syntax", "while do end\n");
    WriteScript("runtime", "Update()\nlocal x = nil + 1\n");
    WriteScript("table", "error({})\n");
    WriteScript("good", "n = 0\nwhile true do n = n + 1; Update() end\n");
    ASSERT_TRUE(LoadList("syntax\nruntime\ntable\ngood\n"));
    EXPECT_TRUE(log.Contains("Ощибка\nsyntax"));  // the syntax check still loads the script
    CPPtr<CPLuaScript> syntax = Started("syntax"), runtime = Started("runtime");
    CPPtr<CPLuaScript> table = Started("table"), good = Started("good");
    Passes(4);
    EXPECT_FALSE(syntax->IsRunning());
    EXPECT_FALSE(runtime->IsRunning());
    EXPECT_TRUE(log.Contains("attempt to perform arithmetic"));
    EXPECT_TRUE(table->IsFinished());            // a non-text error: finished, not stopped
    EXPECT_TRUE(table->IsRunning());
    EXPECT_EQ(Number("good", "n"), 4);
}

TEST_F(ScriptTest, QueueTakesAHundredAndFirstCommandAndDropsTheNext)
{
    WriteScript("s", "while true do Update() end\n");
    ASSERT_TRUE(LoadList("s\n"));
    CPPtr<CPLuaScript> s = manager->GetScript("s");
    manager->SendCommand("s", "early", "");      // not started yet: lost
    EXPECT_EQ(s->GetQueueLength(), 0u);
    Started("s");
    for (int i = 0; i < 102; ++i)
        manager->SendCommand("s", "c", std::to_string(i));
    EXPECT_EQ(s->GetQueueLength(), 101u);
    s->Stop();
    manager->SendCommand("s", "late", "");       // stopped: lost
    EXPECT_EQ(s->GetQueueLength(), 101u);
}

TEST_F(ScriptTest, CommandsByNameCategoryAndPointer)
{
    const char* body = "while true do Update() end\n";
    WriteScript("a", body);
    WriteScript("b", body);
    WriteScript("c", body);
    ASSERT_TRUE(LoadList("A t_interface UI listen\nb t_interface ui\nc t_level other\n"));
    EXPECT_FALSE(manager->GetScript("A"));       // registered lower case
    CPPtr<CPLuaScript> a = Started("a"), b = Started("b"), c = Started("c");

    manager->SendCommand("A", "x", "");          // names are looked up as given
    EXPECT_EQ(a->GetQueueLength(), 0u);
    manager->SendCommand("a", "x", "");
    EXPECT_EQ(a->GetQueueLength(), 1u);

    for (int i = 0; i < 100; ++i)
        manager->SendCommand("a", "fill", "");   // a now holds 101: full
    manager->SendCommandToCategory("ui", "broadcast", "");
    EXPECT_EQ(a->GetQueueLength(), 101u);
    EXPECT_EQ(b->GetQueueLength(), 1u);
    EXPECT_EQ(c->GetQueueLength(), 0u);
    manager->SendCommandToCategory("UI", "broadcast", "");   // categories too
    EXPECT_EQ(b->GetQueueLength(), 1u);

    manager->SendCommandToScript(c, "direct", "");
    manager->SendCommandToScript(CPPtr<CPLuaScript>(), "direct", "");
    EXPECT_EQ(c->GetQueueLength(), 1u);
}

TEST_F(ScriptTest, ParametersSplitAtCommas)
{
    const struct { const char* text; std::vector<std::string> params; } cases[] = {
        {"", {}},
        {"1,2", {"1", "2"}},
        {"a,,b", {"a", "", "b"}},
        {"\"x,y\",z", {"x,y", "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPScriptManager::MakeCommand("cmd", c.text).params, c.params) << c.text;
}

TEST_F(ScriptTest, ScriptTakesCommandsOldestFirst)
{
    WriteScript("s", R"LUA(
        log = ""
        while true do
            while SetNextCommand(globalObject) do
                log = log .. GetCurrentCommand(globalObject) .. "(" ..
                      table.concat({GetCurrentParams(globalObject)}, "|") .. ")"
            end
            Update()
        end)LUA");
    ASSERT_TRUE(LoadList("s\n"));
    CPPtr<CPLuaScript> s = Started("s");
    manager->SendCommand("s", "A", "1,2");
    manager->SendCommand("s", "B", "");
    Passes(1);
    EXPECT_EQ(Text("s", "log"), "A(1|2)B()");
    EXPECT_EQ(s->GetQueueLength(), 0u);
}

TEST_F(ScriptTest, HostFunctionsFromAScript)
{
    WriteScript("s", R"LUA(
        p = PointerToString(globalObject)
        same = StringToPointer(p) == globalObject
        nothing = SetNextCommand(StringToPointer("987654321"))
        ok, err = pcall(SendCommandByName, {}, "x", "")
        parts = table.concat({SplitString("a;b;;c", ";")}, "|")
        t = ToInt(-2.7) .. "," .. ToInt("3.9")
        checked = CheckString(5)
        delta = GetDeltaTime()
        while true do Update() end)LUA");
    ASSERT_TRUE(LoadList("s\n"));
    CPPtr<CPLuaScript> s = Started("s");
    Passes(1);
    EXPECT_TRUE(Flag("s", "same"));
    EXPECT_FALSE(Flag("s", "nothing"));          // a handle of nothing is ignored
    EXPECT_FALSE(Flag("s", "ok"));               // a table is no text: argument error
    EXPECT_EQ(Text("s", "parts"), "a|b||c");
    EXPECT_EQ(Text("s", "t"), "-2,3");
    EXPECT_EQ(Text("s", "checked"), "5");
    EXPECT_TRUE(log.Contains("SetNextCommand: 987654321 names no existing object"));
}

TEST_F(ScriptTest, ReleaseAllReachesRunningAndWaitingScripts)
{
    const char* body = R"LUA(
        got = ""
        while true do
            while SetNextCommand(globalObject) do got = got .. GetCurrentCommand(globalObject) end
            Update()
        end)LUA";
    WriteScript("running", body);
    WriteScript("waiting", body);
    ASSERT_TRUE(LoadList("running\nwaiting\n"));
    CPPtr<CPLuaScript> running = Started("running");
    CPPtr<CPLuaScript> waiting = manager->GetScript("waiting");
    Passes(1);
    delete manager;
    manager = nullptr;
    EXPECT_EQ(Text(running, "got"), "release_all");
    EXPECT_EQ(Text(waiting, "got"), "<nil>");  // never started: no step runs
    EXPECT_EQ(waiting->GetQueueLength(), 1u);
}

// The farewell at shut-down is a farewell only: a script hears "release_all" after the command
// it holds, and nothing that was still waiting when the game closed (a button pressed in the
// last frame must not open a screen or load a level then); a script whose first step never
// came runs none.
TEST_F(ScriptTest, TheFarewellActsOnNothingThatWaitedAndStartsNoScript)
{
    const char* drains = R"LUA(
        got = "started"
        while true do
            while SetNextCommand(globalObject) do got = got .. "," .. GetCurrentCommand(globalObject) end
            Update()
        end)LUA";
    const char* holds = R"LUA(
        Update()
        SetNextCommand(globalObject)
        Update()
        got = GetCurrentCommand(globalObject)
        while SetNextCommand(globalObject) do got = got .. "," .. GetCurrentCommand(globalObject) end
        Update()
        )LUA";
    WriteScript("drains", drains);
    WriteScript("holds", holds);
    WriteScript("unrun", drains);
    ASSERT_TRUE(LoadList("drains\nholds\nunrun\n"));
    CPPtr<CPLuaScript> drainer = Started("drains"), holder = Started("holds");
    Passes(1);
    manager->SendCommand("holds", "taken", "");
    manager->SendCommand("holds", "waiting", "");
    Passes(1);                                   // "holds" takes the first and keeps it
    manager->SendCommand("drains", "waiting", "");
    CPPtr<CPLuaScript> unrun = Started("unrun");
    delete manager;
    manager = nullptr;
    EXPECT_EQ(Text(drainer, "got"), "started,release_all");
    EXPECT_EQ(Text(holder, "got"), "taken,release_all");
    EXPECT_EQ(Text(unrun, "got"), "<nil>");
}

TEST_F(ScriptTest, ScriptListLines)
{
    const char* body = "while true do Update() end\n";
    WriteScript("one", body);
    WriteScript("extra", body);
    EXPECT_TRUE(LoadList("// a comment\none t_system cat\n[extra]\none t_level cat\n"));
    CPPtr<CPLuaScript> one = manager->GetScript("one");
    EXPECT_EQ(one->GetTaskType(), kScriptLevel);  // the second line replaced the first
    EXPECT_TRUE(manager->GetScript("extra"));     // a section line names a script
    delete manager;
    manager = nullptr;

    WriteScript("two", body);
    log.Clear();
    EXPECT_FALSE(LoadList("two\nmissing t_system main\none\n"));
    EXPECT_TRUE(manager->GetScript("two"));
    EXPECT_TRUE(manager->GetScript("one"));      // a missing file stops nothing after it
    EXPECT_FALSE(manager->GetScript("missing"));
    EXPECT_TRUE(log.Contains("[Data\\Scripts\\list.dat] line 2 names the script \"missing\", whose file "
                             "Data\\Scripts\\missing.lua cannot be read: it is not loaded"));
}

// Only a space parts the fields of a list line. A tab inside a field (as an editor that aligns
// columns writes) makes it one field with the next: in the name the script is not found, in the
// type word the categories after it are lost. The log names the line and the tab; a tab beside
// a space is trimmed away and changes nothing.
TEST_F(ScriptTest, ATabInsideAFieldOfTheScriptListIsNamedInTheLog)
{
    const struct {
        const char* line;
        bool        loaded;                      // the script "counter" is registered
        bool        inCategory;                  // and in the category "campaign"
        const char* said;                        // in the log; "" nothing of a tab
    } cases[] = {
        {"counter\tt_system campaign", false, false,
         "line 1: \"counter<tab>t_system\" holds a tab, which parts no fields (only a space does): "
         "it is read as one field"},
        {"counter t_system\tcampaign", true, false, "line 1: \"t_system<tab>campaign\" holds a tab"},
        {"counter \tt_system\t campaign", true, true, ""},
        {"counter t_system campaign", true, true, ""},
    };
    WriteScript("counter", "while true do Update() end\n");
    WriteScript("next", "while true do Update() end\n");
    for (const auto& c : cases) {
        log.Clear();
        LoadList(std::string(c.line) + "\nnext t_system\n");
        EXPECT_EQ(bool(manager->GetScript("counter")), c.loaded) << c.line;
        EXPECT_TRUE(manager->GetScript("next")) << c.line;   // the lines after it load
        if (c.loaded) {
            CPPtr<CPLuaScript> counter = Started("counter");
            manager->SendCommandToCategory("campaign", "screen", "level");
            EXPECT_EQ(counter->GetQueueLength(), c.inCategory ? 1u : 0u) << c.line;
        }
        if (*c.said) {
            EXPECT_TRUE(log.Contains(c.said)) << c.line;
        } else {
            EXPECT_FALSE(log.Contains(" holds a tab")) << c.line;
        }
        if (!c.loaded) {
            EXPECT_TRUE(log.Contains("line 1 names the script \"counter<tab>t_system\", whose file "
                                     "Data\\Scripts\\counter<tab>t_system.lua cannot be read"))
                << c.line;
        }
    }
}

TEST_F(ScriptTest, RepeatedNamesStayInTheirCategories)
{
    WriteScript("dup", "while true do Update() end\n");
    ASSERT_TRUE(LoadList("dup t_system cat\ndup t_system cat\n"));
    CPPtr<CPLuaScript> second = Started("dup");
    manager->SendCommandToCategory("cat", "x", "");
    EXPECT_EQ(second->GetQueueLength(), 1u);      // the first copy never started: dropped there
}

TEST_F(ScriptTest, MissingListLoadsNothing)
{
    manager = new CPScriptManager;
    EXPECT_FALSE(manager->LoadAll());
    EXPECT_FALSE(manager->GetScript("main"));
}

} // namespace
