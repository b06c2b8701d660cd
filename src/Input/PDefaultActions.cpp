// PDefaultActions.cpp - the default key bindings: "name;label;key name" per action.
#include "Input/PDefaultActions.h"

const char kDefaultActions[] =
    "forward;Accelerate;W\r\n"
    "back;Reverse;S\r\n"
    "turn_left;Steer left;A\r\n"
    "turn_right;Steer right;D\r\n"
    "fire;Fire;LCtrl\r\n"
    "drop_mine;Drop mine;Space\r\n"
    "super_weapon;Super weapon;X\r\n"
    "prev_weapon;Previous weapon;Q\r\n"
    "next_weapon;Next weapon;E\r\n"
    "weapon_1;Weapon 1;1\r\n"
    "weapon_2;Weapon 2;2\r\n"
    "weapon_3;Weapon 3;3\r\n"
    "pause;Pause;P\r\n"
    "menu;Menu;Esc\r\n"
    "menu_next;Next item;Tab\r\n"
    "menu_select;Press item;Enter\r\n";
