// SPScoreLine.h - one line of the score table.
#pragma once
#include <cstdint>
#include <string>

struct SPScoreLine {
    std::string name;                            // the player's name, CP1251 bytes
    int32_t     score = 0;
};
