#include "game/PScoreScriptFunctions.h"

#include "base/PLog.h"
#include "game/PGameScriptHelpers.h"
#include "gamedata/PGameData.h"
#include "script/PLuaArgs.h"

namespace {

const char kNoName[] = "noname";

CPGameData* Data() { return CPGameData::GetInstance(); }

// True for a line of the table; logged for any other.
bool IsScoreLine(int line, const char* function)
{
    if (line >= 0 && line < CPGameData::kScoreLineCount)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Game, "%s: line %d is outside the score table (0 to %d); ignored", function, line,
                    CPGameData::kScoreLineCount - 1);
    return false;
}

int AddScore(lua_State* L)
{
    const int score = IntegerArg(L, 1);
    lua_pushnumber(L, Data() ? Data()->GetScorePosition(score) : -1);
    return 1;
}

int GetScore(lua_State* L)
{
    lua_pushnumber(L, Data() ? Data()->GetScoreCounter() : 0);
    return 1;
}

int IsInTable(lua_State* L)
{
    const int score = IntegerArg(L, 1);
    CPGameData* data = Data();
    lua_pushboolean(L, data && score > data->GetScoreTable()[CPGameData::kScoreLineCount - 1].score);
    return 1;
}

int SetScoreLine(lua_State* L)
{
    const std::string name = CheckedText(L, 1);
    const int score = IntegerArg(L, 2);
    const int line = IntegerArg(L, 3);
    CPGameData* data = Data();
    if (!data || !IsScoreLine(line, "SetScoreLine"))
        return 0;
    SPScoreLine& entry = data->GetScoreTable()[size_t(line)];
    entry.name = name == kNoName ? TableText(*data, kNoName) : name;
    entry.score = score;
    data->SaveScores();
    return 0;
}

int GetScoreLine(lua_State* L)
{
    const int line = IntegerArg(L, 1);
    CPGameData* data = Data();
    if (!data || !IsScoreLine(line, "GetScoreLine")) {
        lua_pushstring(L, "");
        lua_pushnumber(L, 0);
        return 2;
    }
    const SPScoreLine& entry = data->GetScoreTable()[size_t(line)];
    lua_pushlstring(L, entry.name.data(), entry.name.size());
    lua_pushnumber(L, entry.score);
    return 2;
}

int IsScoreFileDamaged(lua_State* L)
{
    lua_pushboolean(L, Data() && Data()->IsScoreFileDamaged());
    return 1;
}

} // namespace

const SPLuaFunction g_scoreScriptFunctions[] = {
    {"AddScore", AddScore},
    {"GetScore", GetScore},
    {"IsInTable", IsInTable},
    {"SetScoreLine", SetScoreLine, EPCallTime::Loading},
    {"GetScoreLine", GetScoreLine},
    {"IsScoreFileDamaged", IsScoreFileDamaged},
    {nullptr, nullptr},
};
