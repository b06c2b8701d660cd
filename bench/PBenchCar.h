// PBenchCar.h - the car of the physics and player benchmarks: a jeep-sized body on four wheel
// dummies, and a flat ground for it to drive on.
#pragma once
#include "physics/PPhysics.h"
#include "scene/PGameObject.h"

// Gives node the jeep's physics description (one box, mass 12) and the four wheel dummies
// "fr", "lf", "rr", "lr", and places it at height z.
void ShapeBenchCar(CPGameObject* node, float z);
// A flat square terrain of side 1000 at z = 0 in the physics world (after Init).
void SetFlatBenchGround(CPPhysics& physics);
