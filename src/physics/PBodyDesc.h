// PBodyDesc.h - the physical description of a model's node, as the geometry readers fill it and
// the body builder reads it. Plain values; copied whole when a node is cloned.
#pragma once
#include "platform/math/PD3DXQuaternion.h"
#include "platform/steer/Vec3.h"

#include <vector>

// One collision shape of the body.
struct SPShapeRecord {
    int            kind = 0;                     // 0 box, 1 cylinder; others build nothing
    Vec3           position;                     // centre in the body's frame
    D3DXQUATERNION orientation{0, 0, 0, 1};     // x, y, z, w; the shape turns by its conjugate
    float          size[3] = {0, 0, 0};          // box: x, height (z), y; cylinder: height is [1]
    float          diameter = 0.0f;              // cylinders
    float          mass = 0.0f;                  // this shape's share; not used by the physics
};

struct SPBodyDesc {
    std::vector<SPShapeRecord> shapes;
    int   inertiaKind = 0;                       // 0 box, 1 cylinder; others: no inertia tensor
    float sizeX = 0.0f;                          // inertia box along x
    float height = 0.0f;                         // inertia box along z; the cylinder's height
    float sizeY = 0.0f;                          // inertia box along y
    float diameter = 0.0f;                       // inertia cylinder
    float mass = 0.0f;                           // < 0 animated body, 0 motionless, > 0 moving
};
