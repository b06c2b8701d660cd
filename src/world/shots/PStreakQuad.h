// PStreakQuad.h - the camera-facing streak: a textured quad from a tail point to a head point,
// turned about its own length so that its face looks at the eye. Tracers draw with it, and so
// do the beams and the laser sight.
//
// The quad is a mesh drawable of four vertices (tail side 0 and 3, head side 1 and 2) with the
// triangles 0, 1, 2 and 0, 2, 3; texture u runs from 0 at the tail to 1 at the head, v across
// the streak. Place writes world positions straight into the drawn vertices and tells the owner
// node to leave them be (its vertex-refresh flag cleared): the node's matrices are never rebuilt
// for a streak's movement. Nothing here allocates after Create.
#pragma once
#include "Render/materials/PMaterial.h"
#include "Render/objects/PRenderObject.h"
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"

class CPGameObject;

class CPStreakQuad {
public:
    // A new quad for owner (not counted) under material: texture coordinates (0, 0), (1, 0),
    // (1, 1), (0, 1), diffuse white, every position at the origin.
    static CPPtr<CPRenderObject> Create(CPGameObject* owner, CPPtr<CPMaterial> material);
    // Gives quad (source and drawn lists) the four vertices at the origin, diffuse white, with
    // the texture coordinates uv of vertices 0 to 3, and the triangles 0, 1, 2 and 0, 2, 3; a
    // shot that draws with its own drawable builds it with this.
    static void Build(CPRenderObject& quad, const float (&uv)[4][2]);
    // Vertices tail + W, head + W, head - W, tail - W with W = halfWidth x the unit side vector
    // normalise((head - tail) x (eye - tail)); a streak seen end-on (zero side vector) collapses
    // to a line. Clears the owner's vertex-refresh flag. Nothing for a quad of another size.
    static void Place(CPRenderObject& quad, const Vec3& tail, const Vec3& head, const Vec3& eye, float halfWidth);
    // The first texture coordinate of the head vertices (1 and 2): 1 shows the whole texture,
    // lower values fade the streak through it.
    static void SetHeadU(CPRenderObject& quad, float u);
    // The eye of the current level's camera; without level or camera a point 50 units above
    // near (a streak then faces the sky).
    static Vec3 LevelEye(const Vec3& near);

    static constexpr int kVertices = 4;
};
