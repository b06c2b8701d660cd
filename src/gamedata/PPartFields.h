// PPartFields.h - the fields of each car-part table file, in the file's order.
//
// A part-table line is the table key followed by these fields, separated by ";". Each table
// names its record's fields here once; the reader (PTableText.h) applies the list.
#pragma once
#include "gamedata/PTableText.h"
#include "gamedata/SPPartInfo.h"

#include <cstddef>

extern const SPRecordField<SPWeaponInfo>      kWeaponFields[12];
extern const SPRecordField<SPMineInfo>        kMineFields[11];
extern const SPRecordField<SPSuperWeaponInfo> kSuperWeaponFields[4];
extern const SPRecordField<SPBumperInfo>      kBumperFields[5];
extern const SPRecordField<SPEquipmentInfo>   kEquipmentFields[5];
extern const SPRecordField<SPArmorInfo>       kArmorFields[5];
extern const SPRecordField<SPEngineInfo>      kEngineFields[9];

// The field list of a record type, with its length.
template <class R> struct SPPartFields;
#define KORSAVIA_PART_FIELDS(Record, table)                                                      \
    template <> struct SPPartFields<Record> {                                                    \
        static const SPRecordField<Record>* Get() { return table; }                              \
        static constexpr size_t kCount = sizeof(table) / sizeof(table[0]);                       \
    }
KORSAVIA_PART_FIELDS(SPWeaponInfo, kWeaponFields);
KORSAVIA_PART_FIELDS(SPMineInfo, kMineFields);
KORSAVIA_PART_FIELDS(SPSuperWeaponInfo, kSuperWeaponFields);
KORSAVIA_PART_FIELDS(SPBumperInfo, kBumperFields);
KORSAVIA_PART_FIELDS(SPEquipmentInfo, kEquipmentFields);
KORSAVIA_PART_FIELDS(SPArmorInfo, kArmorFields);
KORSAVIA_PART_FIELDS(SPEngineInfo, kEngineFields);
#undef KORSAVIA_PART_FIELDS
