// PModel.h - a model as content tools build it, before it is written as a geometry file and a
// render-object description (PGeometryWriter.h).
//
// Everything is in the author's terms: orientations are the rotations that place a part
// (row vectors: v x D3DXMatrixRotationQuaternion(orientation) + centre), sizes are along x, y
// and z, masses are real masses. The writer turns them into what the files store.
#pragma once
#include "Render/SPVertex.h"
#include "platform/math/PD3DXMath.h"

#include <string>
#include <utility>
#include <vector>

// A collision shape of a node: a box of sizes x, y, z or a cylinder around its local z (as the
// mesh builder makes them; the writer turns the cylinder onto the files' y-axis rule).
struct SPModelShape {
    int            kind = 0;                     // 0 box, 1 cylinder; others (tests) are written as boxes
    D3DXVECTOR3    centre{0, 0, 0};              // in the node's frame
    D3DXQUATERNION orientation{0, 0, 0, 1};
    float          size[3] = {0, 0, 0};          // box: x, y, z
    float          diameter = 0.0f;              // cylinder
    float          height = 0.0f;                // cylinder, along its local z
};

struct SPModelMesh {
    std::vector<SPVertex> vertices;
    std::vector<uint16_t> indices;               // triangle list
};

using SPElementKeys = std::vector<std::pair<std::string, std::string>>;

// A key of a node's motion in one vertex animation: at frame, the node (with its children)
// turns by the angles (degrees about x, then y, then z) about its pivot and then moves by the
// offset; frames between keys interpolate the angles and offsets.
struct SPModelPose {
    std::string animation;                       // the animation's name
    int         frame = 0;
    D3DXVECTOR3 angles{0, 0, 0};
    D3DXVECTOR3 offset{0, 0, 0};
};

// A key of a part-animation track: the node's placement turned further by the angles (degrees,
// in its own frame) and moved by the offset (in its parent's frame), held for seconds until
// the next key.
struct SPModelTrackKey {
    std::string file;                            // the track file in "Data\Animations"
    float       seconds = 0.0f;
    D3DXVECTOR3 angles{0, 0, 0};
    D3DXVECTOR3 offset{0, 0, 0};
};

// One vertex animation of an animated model, written as its own geometry file.
struct SPModelAnimation {
    std::string name;                            // "walk", as the description names it
    std::string file;                            // "creature_walk.anm" in "Data\Meshes"
    int         frames = 1;
    float       frameTime = 0.1f;                // seconds
};

struct SPModelNode {
    std::string    name;
    int            parent = -1;                  // index of the parent node; -1: a root
    D3DXVECTOR3    position{0, 0, 0};            // in the parent's frame
    D3DXQUATERNION orientation{0, 0, 0, 1};
    SPModelMesh    mesh;                         // in the node's frame
    float          mass = 0.0f;                  // < 0 kinematic, 0 none, > 0 rigid
    bool           inertiaGiven = false;         // else the mesh's extent
    float          inertia[3] = {0, 0, 0};       // x, y, height
    std::vector<SPModelShape> shapes;
    SPElementKeys  elements;                     // the description's section for this node
    D3DXVECTOR3    pivot{0, 0, 0};               // animated models: what the node turns about (its frame)
    std::vector<SPModelPose>     poses;          // animated models: motion keys, by animation
    std::vector<SPModelTrackKey> trackKeys;      // part-animation keys, in order per file
};

struct SPModel {
    std::string              geometryFile;      // "crate.p3d" (p3d layout) or "x.msh" (plain)
    std::string              descriptionFile;   // "crate.rdf"
    std::vector<SPModelNode> nodes;             // parents before their children
    std::vector<std::string> listLines;         // "sprite = ...", "light = ...", "psystem = ...", "scale = ..."
    std::vector<std::pair<std::string, SPElementKeys>> extraSections;  // sections of sprites and the like
    std::vector<std::string> namedMatrices;     // names written to the optional table (identity)
    std::vector<SPModelAnimation> animations;   // not empty: an animated model (one root node)

    int FindNode(const std::string& name) const; // index, or -1
    bool IsAnimated() const { return !animations.empty(); }
};
