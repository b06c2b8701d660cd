// PPlayerEquipment.cpp - the fitting of the active car settings once per level: the guns' flame
// sound and laser sight, the two pieces of equipment by their table of fields, the mine, the
// armour, the bumper and the engine.
#include "world/player/PPlayer.h"

#include "base/PLog.h"
#include "gamedata/PGameData.h"
#include "scene/PDamageFactor.h"
#include "world/player/PPlayerHelpers.h"

namespace {

// Every error line in this file is logged under the player tag.
constexpr EPLogTag kLog = EPLogTag::Player;

// One piece of equipment: its key and the field of the car its effect value goes to.
struct SPEquipmentField {
    // Compared with the settings' equipment key by string equality.
    const char* key;
    // Receives the record's effect value; the "laser" entry ignores it and fits the guns' laser
    // sight instead.
    void (*fit)(CPPlayer& car, float value);
};

// FieldOf searches this table in order, so a key that is not listed here is not fitted even when
// the equipment table holds a record for it.
const SPEquipmentField kEquipment[] = {
    {"repair",       [](CPPlayer& car, float value) { car.SetRepairRate(value); }},          // health a second
    {"bullets",      [](CPPlayer& car, float value) { car.SetBulletsFactor(value); }},       // times every capacity
    {"firerate",     [](CPPlayer& car, float value) { car.SetFireRateFactor(value); }},
    {"damage",       [](CPPlayer&, float value) { g_damageFactor = value; }},                // the damage enemies take
    {"regeneration", [](CPPlayer& car, float value) { car.SetRegenerationFactor(value); }},
    {"analyzer",     [](CPPlayer& car, float value) { car.SetAnalyzerRate(value); }},        // money a second
    {"laser",        [](CPPlayer& car, float) { car.Weapons().FitLaser(); }},                // no value
};

// Returns a pointer into the static table for the first matching key, or nullptr.
const SPEquipmentField* FieldOf(const std::string& key)
{
    for (const SPEquipmentField& field : kEquipment)
        if (key == field.key)
            return &field;
    return nullptr;
}

} // namespace

void CPPlayer::FitEquipment(const std::string& key)
{
    const SPEquipmentField* field = FieldOf(key);
    // An empty key is an empty equipment slot and returns without a log line; only a non-empty
    // unknown key is logged.
    if (!field) {
        if (!key.empty())
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: equipment '%s' is none the car knows; not fitted", GetLogTagName(kLog), key.c_str());
        return;
    }
    const CPGameData* data = CPGameData::GetInstance();
    // Without game data the record is null, so the key is logged as missing from the equipment
    // table.
    const SPEquipmentInfo* record = data ? data->GetEquipment().Find(key) : nullptr;
    if (!record) {
        GetLog().Printf(EPLogLevel::Error, kLog, "%s: equipment '%s' is not in the equipment table; not fitted", GetLogTagName(kLog), key.c_str());
        return;
    }
    // Example: "bullets" with effect value 1.5 sets the bullets factor to 1.5, so a capacity of 20
    // becomes 30 and a shot cost of 1 takes 1/30 of a full charge.
    field->fit(*this, record->effectValue);
}

// Every rate is reset before the two pieces are fitted, so a piece fitted for an earlier level
// does not carry over. A key fitted in both slots is simply written twice.
bool CPPlayer::ApplyEquipment()
{
    m_weapons.PrepareFitting();
    // A new level reports the car's death anew.
    m_deathReported = false;
    m_engineTemperature = 0.0f;
    m_repairRate = 0.0f;
    m_bulletsFactor = 1.0f;
    m_fireRateFactor = 1.0f;
    m_regenerationFactor = 1.0f;
    m_analyzerRate = 0.0f;
    // The damage factor is a global, so it is reset here with the car's own rates.
    g_damageFactor = 1.0f;
    const SPCarSettings& settings = player::ActiveSettings();
    FitEquipment(settings.equipment1);
    FitEquipment(settings.equipment2);
    const CPGameData* data = CPGameData::GetInstance();
    if (!settings.mine.empty()) {
        if (const SPMineInfo* mine = data ? data->GetMines().Find(settings.mine) : nullptr)
            FitMine(settings.mine, *mine);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: mine '%s' is not in the mine table; not fitted", GetLogTagName(kLog), settings.mine.c_str());
    }
    // Without armour, or with armour the table lacks, the car starts at 100 health, replacing the
    // start value of 100000.
    m_health = m_maxHealth = 100.0f;
    if (!settings.armor.empty()) {
        if (const SPArmorInfo* armor = data ? data->FindByNameB(settings.armor) : nullptr)
            m_health = m_maxHealth = armor->carHealth;
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: armour '%s' is not in the armour table; not fitted", GetLogTagName(kLog), settings.armor.c_str());
    }
    if (!settings.bumper.empty()) {
        if (const SPBumperInfo* bumper = data ? data->FindByNameA(settings.bumper) : nullptr) {
            // Any bumper key other than "bamper1" shows the "bumper_thorn" node.
            const char* node = settings.bumper == "bamper1" ? "bumper1" : "bumper_thorn";
            if (CPPtr<CPGameObject> model = FindChild(node))
                model->SetVisible(true);
            else
                GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no node '%s' for its bumper", GetLogTagName(kLog), node);
            // The bumper value is set even when the car has no node to show for it.
            m_bumperValue = bumper->bumperValue;
        } else {
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: bumper '%s' is not in the bumper table; not fitted", GetLogTagName(kLog), settings.bumper.c_str());
        }
    }
    if (!settings.engine.empty()) {
        // A missing engine leaves the previous engine record in place.
        if (const SPEngineInfo* engine = data ? data->FindByNameC(settings.engine) : nullptr)
            m_engine = *engine;
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: engine '%s' is not in the engine table; not fitted", GetLogTagName(kLog), settings.engine.c_str());
    }
    return true;
}
