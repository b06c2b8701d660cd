// SPPartInfo.h - the records of the seven car-part tables: what the shop sells and the player's
// car fits.
//
// Every record holds the four fields the shop and the pricing read for any part (SPPartInfo);
// each kind adds its own values. Which text field of a table file fills which value is said by
// the record's field table (PPartFields.h), never by the order of the members here. The program
// itself reads the values named below; the script values reach only the scripts.
#pragma once
#include <cstdint>
#include <string>

struct SPPartInfo {
    std::string nameKey;                         // string-table key of the display name
    int32_t     price = 0;                       // summed by CPGameData::CalcCarCost
    std::string textKey;                         // string-table key of the description
    int32_t     availabilityMission = 0;         // the shop lists the part from this mission on
};

struct SPWeaponInfo : SPPartInfo {
    int32_t shotCost = 0;                        // rounds one shot uses
    float   scriptValue1 = 0.0f;
    int32_t scriptValue2 = 0;
    float   damage = 0.0f;                       // dealt by each hit
    float   regeneration = 0.0f;                 // rounds regained per second
    int32_t capacity = 0;                        // rounds of a full charge
    float   fireRate = 0.0f;                     // shots per second
    float   scriptValue3 = 0.0f;
};

// The mine table's key is the prototype name of the mine shot in "Data\weapons.dat".
struct SPMineInfo : SPPartInfo {
    int32_t shotCost = 0;
    float   scriptValue1 = 0.0f;
    float   regeneration = 0.0f;
    int32_t capacity = 0;
    float   fireRate = 0.0f;
    float   triggerRadius = 0.0f;                // read by the mine shot
    float   scriptValue2 = 0.0f;
};

struct SPSuperWeaponInfo : SPPartInfo {};        // priced once per charge

struct SPBumperInfo : SPPartInfo {
    float bumperValue = 0.0f;                    // copied into the car when fitted
};

struct SPEquipmentInfo : SPPartInfo {
    float effectValue = 0.0f;                    // applied by the car according to the key
};

struct SPArmorInfo : SPPartInfo {
    float carHealth = 0.0f;                      // the car's current and maximum health
};

struct SPEngineInfo : SPPartInfo {
    float carParameter1 = 0.0f;                  // the three go to the script "jeep" at level
    float carParameter2 = 0.0f;                  // start ("set_car_params")
    float carParameter3 = 0.0f;
    float heatingRate = 0.0f;                    // how fast the engine temperature rises
    float coolingRate = 0.0f;                    // and falls
};
