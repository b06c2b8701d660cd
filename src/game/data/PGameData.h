// PGameData.h - part tables, shop, strings, scores and player data.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

class CPGameData : public CPSingleton<CPGameData> {
public:
    virtual ~CPGameData() = default;

    int Load() { return 0; }                     // 0 or E_FAIL
};
