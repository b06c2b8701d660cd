// SPEnemyData.h - the five values the enemy-type table keeps per type for the scripts.
//
// The program gives them no meaning (docs/game-data.md says what the demo's scripts read in
// them). The members' order differs from the file's: a line of "data\enemies.dat" gives value
// 1, text 2, value 3, text 4, text 5, and so do the scripts' five results.
#pragma once
#include <string>

struct SPEnemyData {
    float       value1 = 0.0f;                   // file field 1
    float       value3 = 0.0f;                   // file field 3
    std::string text4;                           // file field 4
    std::string text2;                           // file field 2
    std::string text5;                           // file field 5
};
