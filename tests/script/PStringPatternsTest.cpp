// The scripts' string.find, match, gmatch and gsub answer what Lua 5.1's library answers: the
// same results and the same errors, for a table of cases and for random patterns.
#include "script/PLuaSandbox.h"

#include "core/PRandom.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Runs "return <expression>" with the globals s and p set, and answers its results as text
// ("error: <message>" when it fails).
const char kRunner[] = R"LUA(
local chunk = ...
return function(s, p)
    subject, pattern = s, p
    local results = {pcall(chunk)}
    if not results[1] then return "error: " .. tostring(results[2]) end
    local parts = {}
    for i = 2, table.maxn(results) do parts[#parts + 1] = type(results[i]) .. ":" .. tostring(results[i]) end
    return table.concat(parts, " ")
end
)LUA";

// Runs each expression in two Lua states and expects the same text from both: one opened with the
// standard libraries, the other from NewGameState. Each test gets fresh states from SetUp, so
// globals the runner sets in one case are gone by the next test.
class PStringPatternsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reference state: a bare state with every standard library opened, whose answers the
        // game's state must match.
        library = luaL_newstate();
        luaL_openlibs(library);
        // The state under test; ExpectSame compares its answers against those of library.
        game = NewGameState();
    }
    void TearDown() override
    {
        // Both states are closed after every test, so nothing a case leaves behind carries into
        // the next test.
        lua_close(library);
        lua_close(game);
    }

    // Answers the expression's results as one string. Both states run the same runner, so their
    // answers can be compared as plain text. s and p reach the chunk as the globals subject and
    // pattern, and default to empty for cases that use literals.
    static std::string Run(lua_State* L, const std::string& expression, const std::string& s = "",
                           const std::string& p = "")
    {
        // The "return " prefix makes the expression's values the chunk's results, which the
        // runner's pcall then collects.
        const std::string chunk = "return " + expression;
        // The || stops at the first failed load, so the message on top is that load's error. A
        // syntax error in a case becomes "load: ..." for both states instead of aborting the test.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=case") != 0 ||
            luaL_loadbuffer(L, kRunner, sizeof(kRunner) - 1, "=runner") != 0) {
            const std::string message = lua_tostring(L, -1);
            // Clearing the stack after every call keeps the two states from piling up values
            // across the hundreds of cases.
            lua_settop(L, 0);
            return "load: " + message;
        }
        // The stack holds [chunk, runner]. The insert makes it [runner, chunk], so the next call
        // passes the chunk as the runner's "...".
        lua_insert(L, -2);
        // Calling the runner yields the inner function(s, p) that closes over the chunk. This call
        // does not fail because errors from the case are caught by the runner's own pcall.
        lua_call(L, 1, 1);
        lua_pushlstring(L, s.data(), s.size());
        lua_pushlstring(L, p.data(), p.size());
        // The inner function answers either "error: <message>" or results like "number:1
        // number:3", always as a string.
        lua_call(L, 2, 1);
        const std::string result = lua_tostring(L, -1);
        lua_settop(L, 0);
        return result;
    }

    void ExpectSame(const std::string& expression, const std::string& s = "", const std::string& p = "")
    {
        // The failure message names the expression and its subject and pattern, so a mismatch
        // found by the random test can be run again by hand.
        EXPECT_EQ(Run(game, expression, s, p), Run(library, expression, s, p))
            << expression << "  subject \"" << s << "\"  pattern \"" << p << "\"";
    }

    lua_State* library = nullptr;
    lua_State* game = nullptr;
};

TEST_F(PStringPatternsTest, AnswersAsTheLibraryDoes)
{
    // Each entry is a complete expression with its own literals. The error cases are compared by
    // their message text, so the game's errors must read exactly as the library's do.
    const char* cases[] = {
        // find: positions, init, plain searches, captures
        "string.find('hello world', 'o w')", "string.find('hello world', 'o', 6)", "string.find('hello', 'l+')",
        "string.find('hello', '', 10)", "string.find('hello', '', -2)", "string.find('hello', 'h', -100)",
        "string.find('a.b', '.', 1, true)", "string.find('a+b', '+', 1, true)", "string.find('a+b', 'x', 1, true)",
        "string.find('abc', 'b', 1, false)", "string.find('abc', 'c', 99)", "string.find('abcd', '(b)(c)')",
        "string.find(12345, 34)", "string.find('a\\0b', '\\0b', 1, true)", "string.find('a\\0b', 'a\\0x')",
        // match: classes, sets, quantifiers, anchors
        "string.match('key = value ', '^(%w+)%s*=%s*(.-)%s*$')", "string.match('  trim  ', '^%s*(.-)%s*$')",
        "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')", "string.match('hello', '()ll()')",
        "string.match('THE (quick) fox', '%((%a+)%)')", "string.match('f(a(b)c)d', '%b()')",
        "string.match('f(a(b c', '%b()')", "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('abcabc', '(abc)%1')", "string.match('()x', '()%1')", "string.match('x = [[a]]', '%[(=*)%[')",
        "string.match('a]b', '[]]')", "string.match('a-b', '[a%-]+')", "string.match('a^b', '[%^b]+')",
        "string.match('hello', '[^aeiou]+')", "string.match('x9Z_', '[%w_]+')", "string.match('\\0ab', '%z(a)')",
        "string.match('abc', 'a?b?c?d?')", "string.match('aaa', 'a-$')", "string.match('a$b', 'a$b')",
        "string.match('ab', '(a)(b)')", "string.match('Az', '[A-Z][a-z]')", "string.match('a.B', '%A%u')",
        "string.match('tab\\there', '%S+%s%S+')", "string.match('x1F', '%x+')", "string.match('a;b', '%p')",
        "string.match('ab', '.-b')", "string.match('aab', 'a*b')", "string.match('b', 'a+b')",
        "string.match('hello', 'l', -2)", "string.match('', '.*')", "string.match('abc', '^b')",
        // a '-' first or last in a set is itself; before an escape it makes a range up to '%'
        "string.match('b-a', '[a-]+')", "string.match('x_-y', '[%w_-]+')", "string.match('-ab', '[-a]+')",
        "string.match('a]-%', '[a-%]]+')", "string.match('--', '[^a-]')", "string.gsub('a-b_c', '[_-]', '.')",
        "string.find('zb-', '[a-]')", "string.match('c-', '[b-]*')", "string.match('x-y', '%f[a-]-')",
        // gsub: texts, tables, functions, counts, anchors
        "string.gsub('hello world', 'o', '0')", "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello world', '%w+', '%0 %0', 1)", "string.gsub('abc', '', '-')",
        "string.gsub('hello', 'l', {l = 'L'})", "string.gsub('hello', '(h)(e)', function(a, b) return b .. a end)",
        "string.gsub('hello', 'l', function() return false end)", "string.gsub('abc', '^a', 'x')",
        "string.gsub('abc', '%w', '%%')", "string.gsub('abc', 'b', '%x')", "string.gsub(12345, 3, 9)",
        "string.gsub('abc', '.', {a = 1})", "string.gsub('abc', '()', '%1')", "string.gsub('abc', 'b', '%')",
        "string.gsub('hello', 'l', 'L', 0)", "string.gsub('hello', 'l', 'L', -1)",
        // gmatch: captures, empty matches, '^' taken literally
        "(function() local r = {} for a, b in string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)') do r[#r + 1] = a .. b end "
        "return table.concat(r, ',') end)()",
        "(function() local r = {} for w in string.gmatch('abc', 'x*') do r[#r + 1] = '[' .. w .. ']' end "
        "return table.concat(r) end)()",
        "(function() local r = {} for w in string.gmatch('^a^b', '^%a') do r[#r + 1] = w end return table.concat(r) end)()",
        "(function() local r = {} for p in string.gmatch('abc', '()') do r[#r + 1] = p end return table.concat(r) end)()",
        // errors
        "string.find('a', '%')", "string.find('a', '[a')", "string.find('a', '[a%')", "string.find('a', '(a')",
        "string.find('a', 'a)')", "string.find('a', '%1')", "string.match('a', '%b')", "string.find('a', '%fa')",
        "string.gsub('a', 'a', '%2')", "string.gsub('abc', '.', {a = true})", "string.gsub('abc', 'a', true)",
        "string.match('a', string.rep('(', 33) .. 'a' .. string.rep(')', 33))", "string.find(nil, 'a')",
        "string.match('a', nil)", "string.gmatch('a')", "string.gsub('abc', '(a', 'x')",
    };
    // Subject and pattern stay empty here, since no case reads them.
    for (const char* expression : cases)
        ExpectSame(expression);
}

// The library functions the game counts (their work against the step) and coroutine.wrap
// (over the counted resume) answer as the library's: results, errors and their places.
TEST_F(PStringPatternsTest, CountedLibraryCallsAnswerAsTheLibraryDoes)
{
    // Library calls with arguments that succeed and with missing or wrong arguments. Comparing the
    // error text also checks which argument and function the message names.
    const char* cases[] = {
        "string.sub('hello', 2, -2)", "string.sub()", "string.rep('ab', 3)", "string.rep()", "string.upper(1)",
        "string.lower('AbC')", "string.reverse('abc')", "string.format('%5.2f|%q', 3.14159, 'a\\nb')",
        "string.format('%d')", "string.byte('abc', 1, -1)", "string.char(72, 105)", "string.char(256)",
        "table.concat({1, 2, 3}, ', ')", "table.concat({{}})", "table.sort({1, 'x'})", "table.insert({}, 1, 2, 3)",
        "(function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) return table.concat(t) end)()",
        "(function() local t = {1, 2} table.insert(t, 1, 0) local r = table.remove(t, 2) return table.concat(t), r end)()",
        "table.maxn({[5] = 1})", "tonumber('0x10')", "tonumber('z', 36)", "tonumber()", "unpack({1, 2, 3}, 2)",
        "unpack()", "os.date('%Y', 0)", "loadstring('return 1')()", "loadstring()",
        "coroutine.resume(coroutine.create(function(a, b) return a + b end), 1, 2)", "coroutine.resume(42)",
        "coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)(1)",
        "pcall(coroutine.wrap(function() error('x') end))", "pcall(coroutine.wrap(function() error(42) end))",
        "pcall(function() coroutine.wrap(function() error('x') end)() end)",
        "type(select(2, pcall(coroutine.wrap(function() error({}) end))))",
        "(function() local f = coroutine.wrap(function() end) f() return pcall(f) end)()",
        "pcall(coroutine.wrap, 42)", "coroutine.wrap()",
    };
    for (const char* expression : cases)
        ExpectSame(expression);
}

TEST_F(PStringPatternsTest, RandomPatternsAnswerAsTheLibraryDoes)
{
    // The fragments include malformed ones such as "%", "(", ")", "]" and "%1" without a capture.
    // Random concatenations therefore produce error cases as well as matches.
    const char* items[] = {"a", "b", ".", "%a", "%d", "*", "+", "-", "?", "(", ")", "()", "[ab]", "[^a]", "^", "$",
                           "%b()", "%1", "%f[%a]", "[a-c]*", "%", "]", "[a-]", "[%w_-]", "[-a]", "[a-%]]",
                           "[^b-]"};
    // The subject's bytes are chosen so the fragments have something to hit: letters, a digit,
    // parentheses for %b(), a space, and '-' and ']' for the set cases.
    const char subjectBytes[] = "ab(1) -]";
    // A fixed seed for Rand, so each run draws the same patterns as long as Rand depends only on
    // its seed.
    SeedRand(58);
    for (int round = 0; round < 3000; ++round) {
        std::string pattern, subject;
        // The pattern is 0 to 6 fragments long. For example, drawing 3 fragments such as "(", "%a"
        // and "$" gives "(%a$", an unfinished capture that both states must reject with the same
        // message.
        for (int i = Rand() % 7; i > 0; --i)
            pattern += items[size_t(Rand()) % (sizeof(items) / sizeof(items[0]))];
        // The size minus one leaves out the string literal's terminating NUL, so subjects are 0 to
        // 8 bytes from "ab(1) -]".
        for (int i = Rand() % 9; i > 0; --i)
            subject += subjectBytes[size_t(Rand()) % (sizeof(subjectBytes) - 1)];
        // find searches from the first byte. gsub wraps each match in <>, which shows every match
        // position and the count. match starts at byte 2, which exercises init and the '^' anchor
        // away from the start.
        ExpectSame("string.find(subject, pattern)", subject, pattern);
        ExpectSame("string.gsub(subject, pattern, '<%0>')", subject, pattern);
        ExpectSame("string.match(subject, pattern, 2)", subject, pattern);
        // Stops at the first round that failed, so one divergence does not repeat through all 3000
        // rounds.
        if (HasFailure())
            break;
    }
}

} // namespace
