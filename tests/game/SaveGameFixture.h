// SaveGameFixture.h - the game's script bindings with the money, mission, score and a car set,
// for the save games' tests.
#pragma once
#include "GameBindingsFixture.h"

#include "game/PSaveGame.h"

class SaveGameTest : public GameBindingsFixture {
protected:
    void SetUp() override
    {
        SPCarSettings& car = data.GetRealCarSettings();
        car.weapon1 = "mgun";
        car.engine = "v8";
        car.superWeapon = "smart";
        car.superWeaponCount = 2;
        car.mine = "mine1";
        data.SetMoney(1234.9f);
        data.SetCurrentMission(5);
        data.SetScoreCounter(777);
    }
    // The unscrambled bytes of a whole save with this title and these values.
    static std::vector<uint8_t> SaveBytes(const std::string& title, int32_t money, int32_t flag)
    {
        SPSaveGame save;
        save.title = title;
        save.money = money;
        save.mission = 3;
        save.car.weapon2 = "lgun";
        save.car.superWeaponCount = 1;
        save.score = 42;
        save.difficult = flag;
        return SaveGameBytes(save);
    }
};
