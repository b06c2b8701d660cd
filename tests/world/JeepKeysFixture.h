// JeepKeysFixture.h - the shipped level 1 started with the game's own scripts and the input task
// on the shipped Actions.cfg, the demo tables loaded (the jeep's engine), so the jeep is driven
// by its own script from keys pressed on an injected keyboard, at the fixed frame delta.
#pragma once
#include "LevelRunFixture.h"

#include "platform/input/PInjectedInputBackend.h"

class JeepKeysFixture : public LevelRunFixture {
protected:
    // Key codes of the shipped Actions.cfg.
    static constexpr int kKeyW = 0x11, kKeyS = 0x1F, kKeyA = 0x1E, kKeyD = 0x20;

    void SetUp() override;
    // Called by SetUp once the scripts and the tables are loaded, before the level starts (a
    // test's probe tasks go in here).
    virtual void BeforeTheLevelStarts() {}

    // The rotation that turns the car (nose along its local -y) to face angle radians from +x.
    static D3DXQUATERNION Facing(float angle);
    // The car's heading in the ground plane, radians from +x.
    static float Heading(const CPGameObject& car);
    // Lets go of W, S, A and D.
    void ReleaseDrivingKeys();
    // The car standing on its wheels at (x, y) facing angle, rolling along it at speed, W let go.
    void PlaceRolling(float x, float y, float angle, float speed);

    CPInjectedInputBackend keyboard;             // installed before the input task starts
    CPLevel*               level = nullptr;
};
