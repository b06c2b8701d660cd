// PKeyNames.h - the names of the keys, by DirectInput scan code.
//
// 212 names for the codes 0x00 to 0xD3. The spellings are part of "Actions.cfg": "NumPad" for
// most numeric-pad keys but "Numpad" for 0x8D, 0xB3 and 0xB5. Codes without a key of their own,
// and every code from 0xD4 on, are "undefined".
#pragma once
#include <string>

constexpr int kKeyNameCount = 212;

// The key's name; "undefined" for unnamed codes and for codes outside 0..211.
const char* GetKeyName(int code);

// The first code (ascending) whose name equals name exactly (case-sensitive); -1 when none
// does. "undefined" gives 0.
int FindKeyCode(const std::string& name);
