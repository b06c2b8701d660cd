// PEnemiesData.h - the table of enemy types.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

#include <string>

class CPEnemiesData : public CPSingleton<CPEnemiesData> {
public:
    virtual ~CPEnemiesData() = default;

    int Load(const std::string& fileName) { return 0; } // 0 or E_FAIL
};
