#include "InterfaceTestSupport.h"

extern "C" {
#include <lua.h>
}

void InstallStagedFiles(const CPTempDir& game, const std::vector<std::string>& relativePaths)
{
    for (const std::string& path : relativePaths) {
        const std::string bytes = ReadStagedFile(path);
        EXPECT_FALSE(bytes.empty()) << path << " is not in the staged game folder";
        game.Write(path, bytes);
    }
}

std::string FontFile(const std::string& glyphLines)
{
    return "width\t160\nheight\t100\nx\t10\ny\t10\n" + glyphLines;
}

void CPInterfaceScriptTest::SetUp()
{
    CPScriptFixture::SetUp();
    const char* recorder = R"LUA(
seen = {}
while true do
    while SetNextCommand(globalObject) do
        local text = GetCurrentCommand(globalObject) .. ":"
        local params = {GetCurrentParams(globalObject)}
        for i, p in ipairs(params) do
            text = text .. (i > 1 and "," or "") .. p
        end
        table.insert(seen, text)
    end
    Update()
end
)LUA";
    WriteScript("menu", recorder);
    WriteScript("other", recorder);
    std::string list = "menu t_interface interface\nother t_interface interface\n";
    for (const auto& [name, line] : shippedScripts) {
        WriteScript(name, ReadGameFile("Data/Scripts/" + name + ".lua"));
        if (!line.empty())
            list += name + " " + line + "\n";
    }
    ASSERT_TRUE(LoadList(list));
    Started("menu");
    Started("other");
}

void CPInterfaceScriptTest::TearDown()
{
    made.clear();
    IPMMObject::DeleteReleasedObjects();
    CPScriptFixture::TearDown();
}

std::vector<std::string> CPInterfaceScriptTest::Seen(const std::string& script)
{
    Passes(1);
    std::vector<std::string> seen;
    lua_State* L = Script(script)->GetState();
    lua_getglobal(L, "seen");
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        seen.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_setglobal(L, "seen");
    // Commands about the interfaces' own references ("add_object") are not what the tests ask.
    std::vector<std::string> wanted;
    for (const std::string& s : seen)
        if (s.rfind("add_object:", 0) != 0)
            wanted.push_back(s);
    return wanted;
}

CPInterface* CPInterfaceScriptTest::Make(const std::string& text)
{
    CPPtr<CPInterface> menu(new CPInterface);
    menu->LoadText(text.data(), int(text.size()), 0);
    made.push_back(menu);
    return menu.Get();
}
