// CreatureRunFixture.h - the demo creatures in a running level: the level run's world (real
// kernel and physics, recording or OpenGL renderer, recording sound back-end, fixed delta) with
// the demo's "Data\weapons.dat", so every shot, blast, blood effect and gib a creature asks for
// is the real one. A level built from code: 200 x 200, the car, and a row of pens of concrete
// barriers ("barrier.rdf"), one pen a creature, each open to the north (-y) and closed toward
// the car parked south of them, so a creature that chases the car presses into its pen's back
// wall and stands stuck.
#pragma once
#include "LevelRunFixture.h"

#include <string>
#include <vector>

class CreatureRunFixture : public LevelRunFixture {
protected:
    static constexpr float kPenSpacing = 8.0f;   // pen centres along x
    static constexpr float kPenY = -18.0f;       // where a creature stands in its pen
    static constexpr float kPenBackY = -16.0f;   // the back wall, toward the car

    void SetUp() override;

    // The demo ai.dat's type names, in file order.
    static std::vector<std::string> DemoTypeNames();
    // The x of pen i of count, the row centred on x = 0.
    static float PenX(int i, int count) { return (float(i) - float(count - 1) / 2.0f) * kPenSpacing; }
    // Writes and loads the level "pens" with count pens (none: no barriers) and the car at
    // (carX, carY) facing heading degrees; starts it. Null when it could not be loaded.
    CPLevel* StartPens(int count, float carX, float carY, float heading);
    // Moves the car (node and body) to at, keeping its heading, and stills it.
    void PlaceCar(const Vec3& at);
};
