// SPKeyBinding.h - one key binding: a key and the text it stands for.
//
// In the slot table (by scan code) the text is the action's name; in the action map (by action
// name) it is the action's label, the text the options screen shows.
#pragma once
#include <cstdint>
#include <string>

struct SPKeyBinding {
    uint8_t     code = 0;                        // DirectInput scan code
    std::string keyName;                         // as in the key-name table, or as the file had it
    std::string text;                            // action name (slot) or label (action map)
    bool        bound = false;
};
