/*
 * Defines each car-part table's fields in the order of the file's columns after the key. Every
 * list opens with the name key and price and closes with the text key and availability mission,
 * supplied by the two macros. Each array's length must match its extern declaration in
 * PPartFields.h, because SPPartFields derives the field count from it.
 */
#include "gamedata/PPartFields.h"

// The four fields every part has: the name key and price first, the text key and the
// availability mission last.
#define PART_HEAD(R) TextField<R>("name key", &R::nameKey), IntField<R>("price", &R::price)
#define PART_TAIL(R) TextField<R>("text key", &R::textKey), IntField<R>("availability mission", &R::availabilityMission)

// Twelve weapon fields: the four common ones plus eight of its own. Int and float fields must
// follow the column order, because the reader applies them position by position.
const SPRecordField<SPWeaponInfo> kWeaponFields[12] = {
    PART_HEAD(SPWeaponInfo),
    IntField<SPWeaponInfo>("shot cost", &SPWeaponInfo::shotCost),
    FloatField<SPWeaponInfo>("script value 1", &SPWeaponInfo::scriptValue1),
    IntField<SPWeaponInfo>("script value 2", &SPWeaponInfo::scriptValue2),
    FloatField<SPWeaponInfo>("damage", &SPWeaponInfo::damage),
    FloatField<SPWeaponInfo>("regeneration", &SPWeaponInfo::regeneration),
    IntField<SPWeaponInfo>("capacity", &SPWeaponInfo::capacity),
    FloatField<SPWeaponInfo>("fire rate", &SPWeaponInfo::fireRate),
    FloatField<SPWeaponInfo>("script value 3", &SPWeaponInfo::scriptValue3),
    PART_TAIL(SPWeaponInfo),
};

// Eleven mine fields: the four common ones plus seven of its own.
const SPRecordField<SPMineInfo> kMineFields[11] = {
    PART_HEAD(SPMineInfo),
    IntField<SPMineInfo>("shot cost", &SPMineInfo::shotCost),
    FloatField<SPMineInfo>("script value 1", &SPMineInfo::scriptValue1),
    FloatField<SPMineInfo>("regeneration", &SPMineInfo::regeneration),
    IntField<SPMineInfo>("capacity", &SPMineInfo::capacity),
    FloatField<SPMineInfo>("fire rate", &SPMineInfo::fireRate),
    FloatField<SPMineInfo>("trigger radius", &SPMineInfo::triggerRadius),
    FloatField<SPMineInfo>("script value 2", &SPMineInfo::scriptValue2),
    PART_TAIL(SPMineInfo),
};

// Super weapons have only the four common fields.
const SPRecordField<SPSuperWeaponInfo> kSuperWeaponFields[4] = {
    PART_HEAD(SPSuperWeaponInfo),
    PART_TAIL(SPSuperWeaponInfo),
};

// Bumpers, equipment and armor each add a single float field to the common four, giving five.
const SPRecordField<SPBumperInfo> kBumperFields[5] = {
    PART_HEAD(SPBumperInfo),
    FloatField<SPBumperInfo>("bumper value", &SPBumperInfo::bumperValue),
    PART_TAIL(SPBumperInfo),
};

const SPRecordField<SPEquipmentInfo> kEquipmentFields[5] = {
    PART_HEAD(SPEquipmentInfo),
    FloatField<SPEquipmentInfo>("effect value", &SPEquipmentInfo::effectValue),
    PART_TAIL(SPEquipmentInfo),
};

const SPRecordField<SPArmorInfo> kArmorFields[5] = {
    PART_HEAD(SPArmorInfo),
    FloatField<SPArmorInfo>("car health", &SPArmorInfo::carHealth),
    PART_TAIL(SPArmorInfo),
};

// Nine engine fields: the four common ones plus five float fields.
const SPRecordField<SPEngineInfo> kEngineFields[9] = {
    PART_HEAD(SPEngineInfo),
    FloatField<SPEngineInfo>("car parameter 1", &SPEngineInfo::carParameter1),
    FloatField<SPEngineInfo>("car parameter 2", &SPEngineInfo::carParameter2),
    FloatField<SPEngineInfo>("car parameter 3", &SPEngineInfo::carParameter3),
    FloatField<SPEngineInfo>("heating rate", &SPEngineInfo::heatingRate),
    FloatField<SPEngineInfo>("cooling rate", &SPEngineInfo::coolingRate),
    PART_TAIL(SPEngineInfo),
};
