// PMeshBuilder.h - appends simple solids to a model node's mesh: boxes, cylinders and cones,
// wedges, height fields and flat quads, each placed by a centre and an orientation in the node's
// frame.
//
// Triangles face outwards: seen from outside, their corners run clockwise (the renderer culls
// counter-clockwise triangles). Normals are the faces' (flat solids) or smooth (round sides,
// height fields). Texture coordinates: each face shows the whole texture, or, with a tile
// length set, the texture repeats every tile units of the node's frame (projected along the
// face's main axis). Vertex colours are white (the loader sets its own anyway).
#pragma once
#include "PModel.h"

#include <cstdint>
#include <vector>

class CPMeshBuilder {
public:
    static constexpr size_t kMaxVertices = 65536; // 16-bit indices

    explicit CPMeshBuilder(SPModelMesh& mesh) : m_mesh(mesh) {}

    void SetPlacement(const D3DXVECTOR3& centre, const D3DXQUATERNION& orientation);
    void SetTile(float length) { m_tile = length; } // 0: each face shows the whole texture

    // Each answers false (and adds nothing) when the mesh would pass kMaxVertices or the
    // sizes are not positive.
    bool Box(float sx, float sy, float sz);                       // centred
    // Around the local z axis, from -height/2 to +height/2, closed at both ends; a top
    // radius of 0 makes a cone. segments 3 or more.
    bool Cylinder(float bottomRadius, float topRadius, float height, int segments);
    // A ramp: full height sz at -y, nothing at +y, across sx; centred on its bounding box.
    bool Wedge(float sx, float sy, float sz);
    // A flat rectangle in the xy plane, centred, facing -z; the texture runs with u along +x and
    // v along +y, so on the screen layers (y downwards, seen from -z) it stands upright.
    bool Quad(float sx, float sy);
    // A flat band in the xy plane facing +z (a mark on the ground): from the circle of radius
    // about the local z axis inwards by width (less than radius), in segments (3 or more); the
    // texture runs once round it in u, from the outer edge (v 0) to the inner (v 1).
    bool Ring(float radius, float width, int segments);
    // A grid of columns x rows cells of cell units, centred, heights[(columns + 1) * row + column]
    // above the placement (heights must hold (columns + 1) x (rows + 1) values).
    bool HeightField(int columns, int rows, float cell, const std::vector<float>& heights);

    // Smooth hills: (columns + 1) x (rows + 1) heights in -amplitude..amplitude from the
    // project's random generator, seeded with seed (value noise on a coarse lattice).
    static std::vector<float> Hills(int columns, int rows, float amplitude, uint32_t seed);

private:
    struct SPCorner {
        D3DXVECTOR3 p;
        float       u, v;
    };
    bool Room(size_t vertices) const { return m_mesh.vertices.size() + vertices <= kMaxVertices; }
    // A flat convex face (3 or 4 corners in any turning order) facing along normal.
    void Face(const SPCorner* corners, int count, const D3DXVECTOR3& normal);
    uint16_t Vertex(const D3DXVECTOR3& p, const D3DXVECTOR3& n, float u, float v, const D3DXVECTOR3& faceNormal);
    // Appends the triangle turned so that it faces along normal (part frame).
    void Triangle(uint16_t a, uint16_t b, uint16_t c, const D3DXVECTOR3& normal);

    SPModelMesh& m_mesh;
    D3DXMATRIX   m_placement{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float        m_tile = 0.0f;
};
