#include "game/PShopScriptFunctions.h"

#include "base/PLog.h"
#include "core/PConfig.h"
#include "game/PGameScriptHelpers.h"
#include "gamedata/PGameData.h"
#include "gamedata/PPartFields.h"
#include "script/PLuaArgs.h"
#include "world/shots/PWeaponsSystem.h"

#include <initializer_list>

namespace {

constexpr int kHardModeMission = 15;             // hard mode lists every part up to this mission
constexpr int kFullSuperWeapon = 3;              // no more super weapons are sold from this count
constexpr int kShopRowsPerMission = 3;

CPGameData* Data() { return CPGameData::GetInstance(); }

// Pushes the fields of the record of the key given at index 1, texts for text keys.
template <class R>
int PushPartInfo(lua_State* L, const CPPartTable<R>& table, const char* function)
{
    CPGameData* data = Data();
    std::string key;
    LooseText(L, 1, key);
    const R* record = data ? table.Find(key) : nullptr;
    if (!record) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Game, "%s: no part \"%s\" in its table; nothing answered", function, key.c_str());
        return 0;
    }
    using Fields = SPPartFields<R>;
    luaL_checkstack(L, static_cast<int>(Fields::kCount), "too many results");
    for (size_t i = 0; i < Fields::kCount; ++i) {
        const SPRecordField<R>& field = Fields::Get()[i];
        if (field.text) {
            const std::string& text = TableText(*data, record->*field.text);
            lua_pushlstring(L, text.data(), text.size());
        } else if (field.integer) {
            lua_pushnumber(L, record->*field.integer);
        } else {
            lua_pushnumber(L, record->*field.real);
        }
    }
    return static_cast<int>(Fields::kCount);
}

int GetWeaponInfo(lua_State* L) { return Data() ? PushPartInfo(L, Data()->GetWeapons(), "GetWeaponInfo") : 0; }
int GetMineInfo(lua_State* L) { return Data() ? PushPartInfo(L, Data()->GetMines(), "GetMineInfo") : 0; }
int GetSuperWeaponInfo(lua_State* L)
{
    return Data() ? PushPartInfo(L, Data()->GetSuperWeapons(), "GetSuperWeaponInfo") : 0;
}
int GetBumperInfo(lua_State* L) { return Data() ? PushPartInfo(L, Data()->GetBumpers(), "GetBumperInfo") : 0; }
int GetEquipmentInfo(lua_State* L)
{
    return Data() ? PushPartInfo(L, Data()->GetEquipment(), "GetEquipmentInfo") : 0;
}
int GetArmorInfo(lua_State* L) { return Data() ? PushPartInfo(L, Data()->GetArmor(), "GetArmorInfo") : 0; }
int GetEngineInfo(lua_State* L) { return Data() ? PushPartInfo(L, Data()->GetEngines(), "GetEngineInfo") : 0; }

// Pushes n and {keys} of the table's lines that the shop offers: available by the current
// mission (or the hard-mode limit) and not fitted in any of the pending settings' fields.
int PushPartNames(lua_State* L, std::initializer_list<EPCarField> fitted)
{
    CPGameData* data = Data();
    lua_newtable(L);
    int count = 0;
    const IPPartTable* table = data ? data->GetTableOf(*fitted.begin()) : nullptr;
    const bool soldOut = data && *fitted.begin() == EPCarField::SuperWeapon &&
                         data->GetCarSettings().superWeaponCount >= kFullSuperWeapon;
    if (table && !soldOut) {
        const int limit = data->IsDifficult() ? kHardModeMission : data->GetCurrentMission();
        const SPCarSettings& pending = data->GetCarSettings();
        for (size_t line = 0; line < table->GetLineCount(); ++line) {
            const std::string& key = table->GetLineKey(line);
            if (table->GetLinePart(line).availabilityMission > limit)
                continue;
            bool isFitted = false;
            for (EPCarField field : fitted)
                isFitted = isFitted || (field != EPCarField::SuperWeapon && pending.*GetCarField(field).text == key);
            if (isFitted)
                continue;
            lua_pushlstring(L, key.data(), key.size());
            lua_rawseti(L, -2, ++count);
        }
    }
    lua_pushnumber(L, count);
    lua_insert(L, -2);
    return 2;
}

int GetWeaponNames(lua_State* L)
{
    return PushPartNames(L, {EPCarField::Weapon1, EPCarField::Weapon2, EPCarField::Weapon3});
}
int GetMineNames(lua_State* L) { return PushPartNames(L, {EPCarField::Mine}); }
int GetSuperWeaponNames(lua_State* L) { return PushPartNames(L, {EPCarField::SuperWeapon}); }
int GetBumperNames(lua_State* L) { return PushPartNames(L, {EPCarField::Bumper}); }
int GetEquipmentNames(lua_State* L) { return PushPartNames(L, {EPCarField::Equipment1, EPCarField::Equipment2}); }
int GetArmorNames(lua_State* L) { return PushPartNames(L, {EPCarField::Armor}); }
int GetEngineNames(lua_State* L) { return PushPartNames(L, {EPCarField::Engine}); }

int IsValidGameDataName(lua_State* L)
{
    std::string key;
    const bool valid = LooseText(L, 1, key) && Data() && Data()->IsPartKey(key);
    lua_pushboolean(L, valid);
    return 1;
}

int GetCarInfo(lua_State* L) { return Data() ? PushCarSettings(L, Data()->GetCarSettings()) : 0; }
int GetRealCarInfo(lua_State* L) { return Data() ? PushCarSettings(L, Data()->GetRealCarSettings()) : 0; }

int SetCarInfo(lua_State* L)
{
    if (CPGameData* data = Data())
        data->SetCarSettings(CarSettingsArgs(L, 1));
    return 0;
}

int CommitCarSettings(lua_State*)
{
    if (CPGameData* data = Data())
        data->ResetCarSettings();
    return 0;
}

int InitPlayer(lua_State*)
{
    if (CPGameData* data = Data())
        data->LoadPlayer();
    return 0;
}

int AutoSetting(lua_State*)
{
    CPGameData* data = Data();
    if (!data)
        return 0;
    const float budget = data->GetMoney() + data->CalcCarCost(data->GetCarSettings());
    const std::vector<SPCarSettings>& rows = data->GetShopRows();
    const long long last = static_cast<long long>(data->GetCurrentMission()) * kShopRowsPerMission - 1;
    for (long long i = last; i >= 0; --i) {
        if (i >= static_cast<long long>(rows.size()))
            continue;
        const SPCarSettings& row = rows[size_t(i)];
        const float cost = data->CalcCarCost(row);
        if (cost <= budget) {
            data->SetCarSettings(row);
            data->SetMoney(budget - cost);
            ReportMoney(data->GetMoney());
            return 0;
        }
    }
    return 0;
}

int SetMoney(lua_State* L)
{
    const float money = FloatArg(L, 1);
    if (CPGameData* data = Data()) {
        data->SetMoney(money);
        ReportMoney(money);
    }
    return 0;
}

int GetMoney(lua_State* L)
{
    lua_pushnumber(L, Data() ? CPGameData::MoneyToInt(Data()->GetMoney()) : 0);
    return 1;
}

int SmartBomb(lua_State*)
{
    CPGameData* data = Data();
    if (!data || data->GetRealCarSettings().superWeaponCount <= 0)
        return 0;
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        const Vec3 zero(0.0f, 0.0f, 0.0f);
        weapons->Spawn("super", &zero, &zero, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    --data->GetRealCarSettings().superWeaponCount;
    SendToGameMenu("update_game_interface", "");
    return 0;
}

int GetCurrentMission(lua_State* L)
{
    lua_pushnumber(L, Data() ? Data()->GetCurrentMission() : 0);
    return 1;
}

int SetCurrentMission(lua_State* L)
{
    if (CPGameData* data = Data())
        data->SetCurrentMission(IntegerArg(L, 1));
    return 0;
}

int SetKills(lua_State* L)
{
    if (CPGameData* data = Data())
        data->SetScoreCounter(IntegerArg(L, 1));
    return 0;
}

int SetDifficulty(lua_State* L)
{
    g_difficulty = IntegerArg(L, 1);
    return 0;
}

int GetDifficulty(lua_State* L)
{
    lua_pushboolean(L, g_difficulty != 0);
    return 1;
}

int SetDifficult(lua_State* L)
{
    if (CPGameData* data = Data()) {
        data->SetDifficult(lua_toboolean(L, 1));
        data->LoadCoefficients();
    }
    return 0;
}

int GetDifficult(lua_State* L)
{
    lua_pushnumber(L, Data() && Data()->IsDifficult() ? 1 : 0);
    return 1;
}

} // namespace

const SPLuaFunction g_shopScriptFunctions[] = {
    {"GetWeaponInfo", GetWeaponInfo},
    {"GetMineInfo", GetMineInfo},
    {"GetSuperWeaponInfo", GetSuperWeaponInfo},
    {"GetBumperInfo", GetBumperInfo},
    {"GetEquipmentInfo", GetEquipmentInfo},
    {"GetArmorInfo", GetArmorInfo},
    {"GetEngineInfo", GetEngineInfo},
    {"GetWeaponNames", GetWeaponNames},
    {"GetMineNames", GetMineNames},
    {"GetSuperWeaponNames", GetSuperWeaponNames},
    {"GetBumperNames", GetBumperNames},
    {"GetEquipmentNames", GetEquipmentNames},
    {"GetArmorNames", GetArmorNames},
    {"GetEngineNames", GetEngineNames},
    {"IsValidGameDataName", IsValidGameDataName},
    {"GetCarInfo", GetCarInfo},
    {"SetCarInfo", SetCarInfo},
    {"CommitCarSettings", CommitCarSettings},
    {"InitPlayer", InitPlayer},
    {"AutoSetting", AutoSetting},
    {"SetMoney", SetMoney},
    {"GetMoney", GetMoney},
    {"SmartBomb", SmartBomb},
    {"GetCurrentMission", GetCurrentMission},
    {"SetCurrentMission", SetCurrentMission},
    {"SetKills", SetKills},
    {"SetDifficulty", SetDifficulty},
    {"GetDifficult", GetDifficult},
    {"GetRealCarInfo", GetRealCarInfo},
    {"SetDifficult", SetDifficult},
    {"GetDifficulty", GetDifficulty},
    {nullptr, nullptr},
};
