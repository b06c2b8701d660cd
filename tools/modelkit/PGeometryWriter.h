// PGeometryWriter.h - writes a model (PModel.h) as the geometry file and the render-object
// description the game's loader reads (docs/models.md).
//
// What the files store, from the author's terms:
//   - a node record holds the conjugate of the node's orientation;
//   - a box record holds its sizes as size 1 = x, size 2 = height (z), size 3 = y, the centre
//     of its bottom face (the centre lowered by half the height, along the node's z whatever
//     the tilt) and the conjugate of its orientation;
//   - a cylinder record holds its centre and the orientation of its shape frame itself, not
//     its conjugate (the loader conjugates cylinder records, not box records). The shape
//     frame's local y is the cylinder's axis, so the author's cylinder around its local z is
//     first turned a quarter turn about x (y onto z). The physics turns every shape by the
//     conjugate of what the loader keeps, which lines both kinds up with their meshes;
//   - the physics block holds the inertia box (x, height, y as sizes 1, 2, 3) and the mass
//     value, the mass x 100.
// A geometry file whose name ends in "p3d" (any case) gets the p3d layout; any other name the
// plain layout (meshes and axis-aligned boxes, no physics).
//
// An animated model (one with animations) is written as one geometry file per animation, in
// the animated layout: its single root and every child, each frame of each node's mesh posed
// in the model's frame (a node's placement and its motion, then its parent's motion), the
// collision shapes placed in the model's frame. Nodes with part-animation keys get their
// tracks written to "Data\Animations" (each key: the node's placement turned and moved by
// the key).
#pragma once
#include "PModel.h"
#include "base/PWinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPGeometryWriter {
public:
    static bool IsP3dName(const std::string& fileName);

    // The bytes of the model's geometry file.
    static std::vector<uint8_t> WriteGeometry(const SPModel& model);
    // The bytes of one animation file of an animated model.
    static std::vector<uint8_t> WriteAnimation(const SPModel& model, const SPModelAnimation& animation);
    // The bytes of a part-animation file: the tracks of the nodes with keys for that file.
    static std::vector<uint8_t> WritePartAnimation(const SPModel& model, const std::string& file);
    // The head value: the geometry file, or "anim;name,file;..." for an animated model.
    static std::string HeadValue(const SPModel& model);
    // The text of the model's description: the head line naming the geometry, the list
    // lines, then one section per node (and extra section) that has element keys.
    static std::string WriteDescription(const SPModel& model);
    // The motion of a node at a frame of an animation, in the model's frame (its own key
    // interpolated, turned about its pivot and moved, then its parent's motion).
    static D3DXMATRIX NodeMotion(const SPModel& model, int node, const std::string& animation, float frame);
    // The geometry (or animation) files and the description into "Data\Meshes" below the
    // working directory, part-animation tracks into "Data\Animations" (folders made), each
    // through the engine's safe writer. 0, or E_FAIL (logged) when a file cannot be written.
    static HRESULT Save(const SPModel& model);

    // The physics block's mass value for a mass.
    static float MassValue(float mass) { return mass * 100.0f; }
};
