// SPPhysicsDesc.h - the physical description of one scene node, as its geometry file gives it:
// the collision shapes of its body, the box or cylinder its inertia is computed from, and its
// mass. A plain record: the model loader fills it, node copies copy it, and the physics code
// builds a body from it when the game enables the object. No engine handle lives here.
//
// Axes and orientations (the rules every writer and reader of these records keeps):
// - Sizes are named by axis: x and y across, height along z (the world is Z-up). A geometry
//   file's block stores them as size 1 (x), size 2 (height), size 3 (y); the loader keeps that
//   meaning, for the shapes and for the inertia box alike.
// - A shape's quaternion (x, y, z, w) is the conjugate of the shape's orientation within its
//   node, the same convention as the quaternions of node records in geometry files. The
//   physics turns a shape by the conjugate of its record, so a shape ends up oriented as the
//   mesh it stands for. A cylinder's axis is the local y of its shape frame (the frame that
//   turn gives); its height runs along that axis and its diameter across it. A writer of a
//   cylinder whose mesh stands along some other axis stores the turn that brings y onto it.
// - A shape's position is its centre in the node's frame.
#pragma once
#include <cstdint>
#include <vector>

enum : int32_t {
    kShapeBox = 0,
    kShapeCylinder = 1,
};

struct SPShapeRecord {
    int32_t kind = kShapeBox;                    // kShapeBox or kShapeCylinder
    float   position[3] = {0, 0, 0};             // centre in the node's frame
    float   rotation[4] = {0, 0, 0, 1};          // conjugate of the orientation (x, y, z, w)
    float   size[3] = {0, 0, 0};                 // x, height (z), y; a cylinder uses the height
    float   diameter = 0.0f;                     // cylinders
    float   mass = 0.0f;                         // this shape's share; the physics ignores it
};

struct SPPhysicsDesc {
    std::vector<SPShapeRecord> shapes;           // collision geometry of the body, in file order
    int32_t inertiaKind = kShapeBox;             // kShapeBox or kShapeCylinder; other: no tensor
    float   inertiaX = 0.0f;                     // inertia box across x
    float   inertiaHeight = 0.0f;                // inertia box along z; the cylinder's height
    float   inertiaY = 0.0f;                     // inertia box across y
    float   diameter = 0.0f;                     // inertia cylinder
    float   mass = 0.0f;                         // < 0 kinematic body, 0 no inertia, > 0 rigid
};
