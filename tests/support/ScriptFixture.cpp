#include "support/ScriptFixture.h"

#include "app/PScriptTables.h"
#include "support/GameSourceFile.h"
#include "script/PObjectText.h"
#include "script/PScriptDiskRoom.h"
#include "script/PScriptOpenFiles.h"

extern "C" {
#include <lua.h>
}

namespace {

// Pushes the script's global, runs read on it and pops it.
template <class Read>
auto ReadGlobal(const CPPtr<CPLuaScript>& script, const char* global, Read read)
{
    lua_State* L = script->GetState();
    lua_getglobal(L, global);
    auto value = read(L);
    lua_pop(L, 1);
    return value;
}

} // namespace

SPScriptLimits WithAnHourToEachStep(SPScriptLimits limits)
{
    limits.stepSeconds = 3600.0;
    return limits;
}

void CPScriptFixture::SetUp()
{
    g_appActive = true;
    CPScriptDiskRoom::Get().Forget();           // each test is a run of its own: no script has written or logged,
    ForgetGameFiles();                           // and the game writes no file of its own for the run
    SetScriptFunctionTables(BuildScriptFunctionTables());   // what the game's scripts see
    kernel = new CPKernel;
}

void CPScriptFixture::TearDown()
{
    delete manager;
    manager = nullptr;
    delete kernel;
    kernel = nullptr;
    IPMMObject::DeleteReleasedObjects();
    if (m_limitsBefore)
        SetScriptLimits(*m_limitsBefore);
    m_limitsBefore.reset();
}

void CPScriptFixture::GiveStepsAnHour()
{
    const SPScriptLimits before = SetScriptLimits(WithAnHourToEachStep(GetScriptLimits()));
    if (!m_limitsBefore)
        m_limitsBefore = before;
}

void CPScriptFixture::WriteScript(const std::string& name, const std::string& text)
{
    game.Write("Data/Scripts/" + name + ".lua", text);
}

bool CPScriptFixture::LoadList(const std::string& list)
{
    game.Write("Data/Scripts/list.dat", list);
    delete manager;
    manager = new CPScriptManager;
    return manager->LoadAll();
}

CPPtr<CPLuaScript> CPScriptFixture::Script(const std::string& name) const
{
    return manager ? manager->GetScript(name) : CPPtr<CPLuaScript>();
}

CPPtr<CPLuaScript> CPScriptFixture::Started(const std::string& name)
{
    CPPtr<CPLuaScript> script = Script(name);
    EXPECT_TRUE(script) << name;
    if (script) {
        EXPECT_TRUE(kernel->AddTask(script)) << name;
    }
    return script;
}

CPPtr<CPLuaScript> CPScriptFixture::RunScript(const std::string& text)
{
    WriteScript("s", text);
    EXPECT_TRUE(LoadList("s t_system\n"));
    return Started("s");
}

bool CPScriptFixture::StartShippedScript(const std::string& name, const std::string& typeAndCategories,
                                         const std::string& standIns)
{
    const std::string text = ReadGameFile("Data/Scripts/" + name + ".lua");
    EXPECT_FALSE(text.empty()) << "game/Data/Scripts/" << name << ".lua";
    if (text.empty())
        return false;
    WriteScript(name, standIns + text);
    const bool loaded = LoadList(name + " " + typeAndCategories + "\n");
    EXPECT_TRUE(loaded) << name;
    return loaded && Started(name);
}

void CPScriptFixture::Passes(int count)
{
    for (int i = 0; i < count; ++i)
        kernel->RunPass();
}

double CPScriptFixture::Number(const std::string& script, const char* global)
{
    return ReadGlobal(Script(script), global, [](lua_State* L) { return double(lua_tonumber(L, -1)); });
}

std::string CPScriptFixture::Text(const std::string& script, const char* global)
{
    return Text(Script(script), global);
}

std::string CPScriptFixture::Text(const CPPtr<CPLuaScript>& script, const char* global)
{
    return ReadGlobal(script, global, [](lua_State* L) {
        const char* text = lua_tostring(L, -1);
        return std::string(text ? text : "<nil>");
    });
}

bool CPScriptFixture::Flag(const std::string& script, const char* global)
{
    return ReadGlobal(Script(script), global, [](lua_State* L) { return lua_toboolean(L, -1) != 0; });
}

void CPScriptFixture::SetObject(const std::string& script, const char* global, IPMMObject* object)
{
    lua_State* L = Script(script)->GetState();
    PushObject(L, object);
    lua_setglobal(L, global);
}

void CPScriptFixture::SetText(const std::string& script, const char* global, const std::string& text)
{
    lua_State* L = Script(script)->GetState();
    lua_pushstring(L, text.c_str());
    lua_setglobal(L, global);
}
