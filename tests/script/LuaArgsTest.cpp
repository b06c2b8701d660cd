// The game tables' argument rules in a real Lua state: numbers, integers, booleans, loose and
// strict texts, and object handles that are null, live, stale or of the wrong class.
#include "scene/PGameObject.h"
#include "script/PLuaArgs.h"
#include "script/PObjectText.h"
#include "support/LogCapture.h"
#include "support/LuaTableState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Probes: each reads its first argument by one rule and answers what it read.
int Integer(lua_State* L) { lua_pushnumber(L, IntegerArg(L, 1)); return 1; }
int Float(lua_State* L) { lua_pushnumber(L, FloatArg(L, 1)); return 1; }
int Flag(lua_State* L) { lua_pushboolean(L, lua_toboolean(L, 1)); return 1; }
// Returns the text read and whether an argument was given, so a script can tell an absent argument
// from one that converted to empty.
int Loose(lua_State* L)
{
    std::string text;
    const bool given = LooseText(L, 1, text);
    lua_pushlstring(L, text.data(), text.size());
    lua_pushboolean(L, given);
    return 2;
}
int Strict(lua_State* L)
{
    const std::string text = CheckedText(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
// "Node" is the name ToObject logs under when it turns a handle down.
int Node(lua_State* L)
{
    lua_pushboolean(L, ToObject<CPGameObject>(L, 1, "Node") != nullptr);
    return 1;
}

// The null pair ends the table.
const SPLuaFunction kProbes[] = {
    {"Integer", Integer}, {"Float", Float}, {"Flag", Flag}, {"Loose", Loose},
    {"Strict", Strict},   {"Node", Node},   {nullptr, nullptr},
};

TEST(LuaArgs, TheRulesOfTheGameTables)
{
    CPLogCapture log;
    CPLuaTableState lua({kProbes});
    // gone is registered while alive. Its last reference is then dropped and released objects are
    // flushed, so Lua is left holding a stale handle.
    CPPtr<CPGameObject> node = new CPGameObject("node");
    CPPtr<CPGameObject> gone = new CPGameObject("gone");
    lua.SetObject("node", node.Get());
    lua.SetObject("gone", gone.Get());
    lua.SetObject("none", nullptr);
    gone.Reset();
    IPMMObject::DeleteReleasedObjects();
    // A live object of another class, for the class check to turn away.
    struct OtherClass : IPMMObject {
        int GetSize() const override { return sizeof(*this); }
        std::string GetClassName() const override { return "OtherClass"; }
    };
    CPPtr<IPMMObject> wrong = new OtherClass;
    lua.SetObject("wrong", wrong.Get());

    struct Case {
        const char* expression;   // evaluated as "r = <expression>"
        const char* expected;     // tostring(r), or "error" when the call raised
    };
    // Integers truncate toward zero (-2.7 gives -2). NaN and non-numeric text give 0. Values out
    // of range clamp to the 32-bit limits. Only nil and false are false flags, so 0 and '' are
    // true. Loose turns numbers into text and gives "" for nil or a table. Strict raises on
    // anything but a string.
    const Case cases[] = {
        {"Integer()", "0"},          {"Integer(-2.7)", "-2"},      {"Integer(2.7)", "2"},
        {"Integer(0/0)", "0"},       {"Integer('3')", "3"},        {"Integer('x')", "0"},
        {"Integer(nil)", "0"},       {"Integer(1e300)", "2147483647"}, {"Integer(-1e300)", "-2147483648"},
        {"Float()", "0"},            {"Float('3')", "3"},          {"Float(-2.5)", "-2.5"},
        {"Flag()", "false"},         {"Flag(nil)", "false"},       {"Flag(false)", "false"},
        {"Flag(0)", "true"},         {"Flag('')", "true"},
        {"Loose()", ""},             {"Loose(nil)", ""},           {"Loose(3)", "3"},
        {"Loose('ab')", "ab"},       {"Loose({})", ""},
        {"Strict('ab')", "ab"},      {"Strict()", "error"},        {"Strict(nil)", "error"},
        {"Strict({})", "error"},
        {"Node(node)", "true"},      {"Node(nil)", "false"},       {"Node(none)", "false"},
        {"Node(gone)", "false"},     {"Node(wrong)", "false"},     {"Node(1)", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Each probe runs under pcall, so a raised error becomes the text "error" in r instead of
        // ending the chunk. An empty answer from Run is taken as the chunk having run.
        ASSERT_EQ(lua.Run(std::string("ok, r = pcall(function() return ") + c.expression +
                          " end) r = ok and tostring(r) or 'error'"),
                  "");
        EXPECT_EQ(lua.Text("r"), c.expected);
    }
    // Only the second result, whether an argument was given, is kept.
    ASSERT_EQ(lua.Run("_, given = Loose() _, given3 = Loose(3)"), "");
    EXPECT_FALSE(lua.Flag("given"));
    EXPECT_TRUE(lua.Flag("given3"));
    EXPECT_TRUE(log.Contains("Node: ")) << "a stale handle is logged";
    EXPECT_TRUE(log.Contains("is a OtherClass, ignored"));
}

}   // namespace
