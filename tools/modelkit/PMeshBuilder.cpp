/*
 * Appends solids to an SPModelMesh. Each shape method checks its sizes and vertex room, then lists
 * corners in the part's own frame and hands them to Face, or to Vertex and Triangle. Vertex places
 * each point by the matrix SetPlacement built, so placement must be set before the shape calls,
 * and it may swap in planar texture coordinates from the tile length. Triangle orders each
 * triangle's indices so that it faces along a given normal. Hills only makes height values for
 * HeightField, from the project's seeded random generator.
 */
#include "PMeshBuilder.h"

#include "Render/objects/PDrawable.h"

#include "core/PRandom.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector comes back unchanged instead of being divided by a zero length.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? D3DXVECTOR3(v.x / length, v.y / length, v.z / length) : v;
}

} // namespace

void CPMeshBuilder::SetPlacement(const D3DXVECTOR3& centre, const D3DXQUATERNION& orientation)
{
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationQuaternion(&rotation, &orientation);
    D3DXMatrixTranslation(&translation, centre.x, centre.y, centre.z);
    // Row-vector order, rotation then translation: a point p becomes p × rotation + centre.
    D3DXMatrixMultiply(&m_placement, &rotation, &translation);
}

// Answers the new vertex's index, which fits uint16_t because every shape first checks Room
// against kMaxVertices.
uint16_t CPMeshBuilder::Vertex(const D3DXVECTOR3& p, const D3DXVECTOR3& n, float u, float v,
                               const D3DXVECTOR3& faceNormal)
{
    const D3DXMATRIX& m = m_placement;
    SPVertex part{};
    part.x = p.x, part.y = p.y, part.z = p.z;
    part.nx = n.x, part.ny = n.y, part.nz = n.z;
    SPVertex out{};
    CPDrawable::PlaceVertex(out, part, m);
    out.diffuse = 0xFFFFFFFF;
    out.u = u;
    out.v = v;
    if (m_tile > 0.0f) {                         // planar, along the face's main axis (node frame)
        // The face normal is turned by the placement's 3×3 part only, without translation, to pick
        // the projection axis.
        const D3DXVECTOR3 f(faceNormal.x * m._11 + faceNormal.y * m._21 + faceNormal.z * m._31,
                            faceNormal.x * m._12 + faceNormal.y * m._22 + faceNormal.z * m._32,
                            faceNormal.x * m._13 + faceNormal.y * m._23 + faceNormal.z * m._33);
        const float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
        // The largest component picks the plane: mostly z uses x and y, mostly x uses y and z,
        // otherwise x and z, with v negated. With tile 2, a top-face vertex at x 3, y 1 gets u
        // 1.5, v -0.5.
        if (az >= ax && az >= ay) {
            out.u = out.x / m_tile;
            out.v = -out.y / m_tile;
        } else if (ax >= ay) {
            out.u = out.y / m_tile;
            out.v = -out.z / m_tile;
        } else {
            out.u = out.x / m_tile;
            out.v = -out.z / m_tile;
        }
    }
    // The second texture set copies the first.
    out.u2 = out.u;
    out.v2 = out.v;
    m_mesh.vertices.push_back(out);
    return uint16_t(m_mesh.vertices.size() - 1);
}

void CPMeshBuilder::Triangle(uint16_t a, uint16_t b, uint16_t c, const D3DXVECTOR3& normal)
{
    const SPVertex &va = m_mesh.vertices[a], &vb = m_mesh.vertices[b], &vc = m_mesh.vertices[c];
    const D3DXVECTOR3 ab(vb.x - va.x, vb.y - va.y, vb.z - va.z), ac(vc.x - va.x, vc.y - va.y, vc.z - va.z);
    const D3DXMATRIX& m = m_placement;
    const D3DXVECTOR3 n(normal.x * m._11 + normal.y * m._21 + normal.z * m._31,
                        normal.x * m._12 + normal.y * m._22 + normal.z * m._32,
                        normal.x * m._13 + normal.y * m._23 + normal.z * m._33);
    // When the corners' cross product points along the turned normal, their order is kept;
    // otherwise b and c swap. This is why Face accepts corners in either turning order.
    const bool facing = Dot(Cross(ab, ac), n) >= 0.0f;   // clockwise seen from outside
    m_mesh.indices.push_back(a);
    m_mesh.indices.push_back(facing ? b : c);
    m_mesh.indices.push_back(facing ? c : b);
}

void CPMeshBuilder::Face(const SPCorner* corners, int count, const D3DXVECTOR3& normal)
{
    // Holds at most four corners, so count must be 3 or 4.
    uint16_t index[4];
    for (int i = 0; i < count; ++i)
        index[i] = Vertex(corners[i].p, normal, corners[i].u, corners[i].v, normal);
    // Fanned from the first corner: four corners give two triangles and three give one. This is
    // right only for convex faces.
    for (int i = 1; i + 1 < count; ++i)
        Triangle(index[0], index[i], index[i + 1], normal);
}

bool CPMeshBuilder::Box(float sx, float sy, float sz)
{
    // The negated test also rejects NaN sizes. Each of the six faces gets its own four vertices,
    // so each keeps its flat normal and its own texture corners.
    if (!(sx > 0 && sy > 0 && sz > 0) || !Room(24))
        return false;
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    const struct { D3DXVECTOR3 n, a, b; } faces[] = {
        // normal, then the face's two in-plane axes (u to the right, v downwards)
        {{0, 0, 1}, {x, 0, 0}, {0, -y, 0}},  {{0, 0, -1}, {x, 0, 0}, {0, y, 0}},
        {{1, 0, 0}, {0, y, 0}, {0, 0, -z}},  {{-1, 0, 0}, {0, -y, 0}, {0, 0, -z}},
        {{0, 1, 0}, {-x, 0, 0}, {0, 0, -z}}, {{0, -1, 0}, {x, 0, 0}, {0, 0, -z}},
    };
    for (const auto& f : faces) {
        // The face centre is the normal scaled by the half-sizes, e.g. normal (0, 0, 1) with sz 2
        // gives (0, 0, 1).
        const D3DXVECTOR3 c(f.n.x * x, f.n.y * y, f.n.z * z);
        const SPCorner corners[4] = {
            {c - f.a - f.b, 0, 0}, {c + f.a - f.b, 1, 0}, {c + f.a + f.b, 1, 1}, {c - f.a + f.b, 0, 1}};
        Face(corners, 4, f.n);
    }
    return true;
}

bool CPMeshBuilder::Quad(float sx, float sy)
{
    if (!(sx > 0 && sy > 0) || !Room(4))
        return false;
    const float x = sx / 2, y = sy / 2;
    const SPCorner corners[4] = {{{-x, -y, 0}, 0, 0}, {{x, -y, 0}, 1, 0}, {{x, y, 0}, 1, 1}, {{-x, y, 0}, 0, 1}};
    Face(corners, 4, D3DXVECTOR3(0, 0, -1));
    return true;
}

bool CPMeshBuilder::Ring(float radius, float width, int segments)
{
    // width below radius keeps the inner circle's radius positive. Each segment takes four
    // vertices of its own.
    if (!(radius > 0 && width > 0 && width < radius) || segments < 3 || segments > 256 || !Room(size_t(segments) * 4))
        return false;
    const float inner = radius - width;
    for (int i = 0; i < segments; ++i) {
        // Each segment spans a0 to a1 on both circles; with 4 segments the second runs from 90° to
        // 180°.
        const float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
        const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        const SPCorner corners[4] = {{{radius * c0, radius * s0, 0}, u0, 0},
                                     {{radius * c1, radius * s1, 0}, u1, 0},
                                     {{inner * c1, inner * s1, 0}, u1, 1},
                                     {{inner * c0, inner * s0, 0}, u0, 1}};
        Face(corners, 4, D3DXVECTOR3(0, 0, 1));
    }
    return true;
}

bool CPMeshBuilder::Cylinder(float bottomRadius, float topRadius, float height, int segments)
{
    // Room is checked for 2 × (segments + 1) side vertices plus 6 × segments more, which covers
    // the at most 2 × segments the caps add.
    if (!(bottomRadius > 0 && topRadius >= 0 && height > 0) || segments < 3 || segments > 256 ||
        !Room(size_t(segments + 1) * 2 + size_t(segments) * 6))
        return false;
    const float h = height / 2;
    // For bottom radius 1, top 0 and height 2, slope is 0.5, and a side normal is (cos, sin, 0.5)
    // normalised.
    const float slope = (bottomRadius - topRadius) / height;   // the side normal leans up by this
    std::vector<uint16_t> bottom, top;
    // i runs to segments inclusive, so the seam column repeats angle 0 at u 1 and the texture
    // wraps once round the side.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments), c = std::cos(a), s = std::sin(a);
        const D3DXVECTOR3 n = Normalised(D3DXVECTOR3(c, s, slope));
        const float u = float(i) / float(segments);
        bottom.push_back(Vertex({bottomRadius * c, bottomRadius * s, -h}, n, u, 1, n));
        top.push_back(Vertex({topRadius * c, topRadius * s, h}, n, u, 0, n));
    }
    for (int i = 0; i < segments; ++i) {
        // Winding is judged against the normal at the segment's middle angle, so both triangles of
        // the side quad face outward.
        const float a = 2 * kPi * (float(i) + 0.5f) / float(segments);
        const D3DXVECTOR3 n(std::cos(a), std::sin(a), slope);
        Triangle(bottom[i], bottom[i + 1], top[i + 1], n);
        // With top radius 0 every top vertex sits at the apex, so the second triangle would have
        // no area and is left out.
        if (topRadius > 0)
            Triangle(bottom[i], top[i + 1], top[i], n);
    }
    for (int end = 0; end < 2; ++end) {          // the caps
        const float radius = end ? topRadius : bottomRadius;
        if (radius <= 0)
            continue;
        const D3DXVECTOR3 n(0, 0, end ? 1.0f : -1.0f);
        std::vector<uint16_t> ring;
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments), c = std::cos(a), s = std::sin(a);
            // Caps get their own vertices with an axial normal, and the texture lies on them as a
            // disc centred at 0.5, 0.5.
            ring.push_back(Vertex({radius * c, radius * s, end ? h : -h}, n, 0.5f + 0.5f * c, 0.5f - 0.5f * s, n));
        }
        // A fan from ring[0] gives segments − 2 triangles, e.g. 6 for 8 segments.
        for (int i = 1; i + 1 < segments; ++i)
            Triangle(ring[0], ring[i], ring[i + 1], n);
    }
    return true;
}

bool CPMeshBuilder::Wedge(float sx, float sy, float sz)
{
    // Three quads and two triangles, each face with its own corners.
    if (!(sx > 0 && sy > 0 && sz > 0) || !Room(18))
        return false;
    const float x = sx / 2, y = sy / 2, z = sz / 2;
    // The slope's edge vector is (0, sy, −sz), and its dot product with (0, sz, sy) is sy·sz −
    // sz·sy = 0, so this normal is perpendicular to the slope.
    const D3DXVECTOR3 slope = Normalised(D3DXVECTOR3(0, sz, sy));
    const SPCorner bottomFace[4] = {{{-x, -y, -z}, 0, 0}, {{x, -y, -z}, 1, 0}, {{x, y, -z}, 1, 1}, {{-x, y, -z}, 0, 1}};
    const SPCorner backFace[4] = {{{-x, -y, z}, 0, 0}, {{x, -y, z}, 1, 0}, {{x, -y, -z}, 1, 1}, {{-x, -y, -z}, 0, 1}};
    const SPCorner slopeFace[4] = {{{-x, -y, z}, 0, 0}, {{x, -y, z}, 1, 0}, {{x, y, -z}, 1, 1}, {{-x, y, -z}, 0, 1}};
    const SPCorner leftFace[3] = {{{-x, -y, z}, 0, 0}, {{-x, -y, -z}, 0, 1}, {{-x, y, -z}, 1, 1}};
    const SPCorner rightFace[3] = {{{x, -y, z}, 1, 0}, {{x, -y, -z}, 1, 1}, {{x, y, -z}, 0, 1}};
    Face(bottomFace, 4, {0, 0, -1});
    Face(backFace, 4, {0, -1, 0});
    Face(slopeFace, 4, slope);
    Face(leftFace, 3, {-1, 0, 0});
    Face(rightFace, 3, {1, 0, 0});
    return true;
}

bool CPMeshBuilder::HeightField(int columns, int rows, float cell, const std::vector<float>& heights)
{
    // At most 254 cells a side keeps the grid within 255 × 255 = 65025 vertices, inside 16-bit
    // indices.
    if (columns < 1 || rows < 1 || columns > 254 || rows > 254 || !(cell > 0) ||
        heights.size() != size_t(columns + 1) * size_t(rows + 1) || !Room(size_t(columns + 1) * size_t(rows + 1)))
        return false;
    // Out-of-range indices are clamped to the grid edge, so border normals reuse edge heights
    // rather than reading outside heights.
    auto height = [&](int c, int r) {
        c = c < 0 ? 0 : (c > columns ? columns : c);
        r = r < 0 ? 0 : (r > rows ? rows : r);
        return heights[size_t(r) * size_t(columns + 1) + size_t(c)];
    };
    const float x0 = -cell * float(columns) / 2, y0 = -cell * float(rows) / 2;
    const D3DXVECTOR3 up(0, 0, 1);
    const size_t first = m_mesh.vertices.size();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            // Central differences: flat ground gives (0, 0, 2·cell), which normalises to straight
            // up.
            const D3DXVECTOR3 n = Normalised(D3DXVECTOR3(height(c - 1, r) - height(c + 1, r),
                                                         height(c, r - 1) - height(c, r + 1), 2 * cell));
            // Vertices run row by row from the corner (x0, y0), and v falls from 1 at row 0 to 0
            // at the last row.
            Vertex({x0 + cell * float(c), y0 + cell * float(r), height(c, r)}, n, float(c) / float(columns),
                   float(rows - r) / float(rows), up);
        }
    }
    // first skips the vertices the mesh already held before this call.
    auto at = [&](int c, int r) { return uint16_t(first + size_t(r) * size_t(columns + 1) + size_t(c)); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Each cell is split along its diagonal from (c, r) to (c+1, r+1); Triangle flips
            // either half if needed so it faces up.
            Triangle(at(c, r), at(c + 1, r), at(c + 1, r + 1), up);
            Triangle(at(c, r), at(c + 1, r + 1), at(c, r + 1), up);
        }
    }
    return true;
}

std::vector<float> CPMeshBuilder::Hills(int columns, int rows, float amplitude, uint32_t seed)
{
    constexpr int kLattice = 4;                  // grid cells between random lattice values
    // Two extra lattice values keep ic + 1 and ir + 1 in range at the far edge. For example,
    // columns 10 gives lc 4, and c 10 reads ic 2 and 3.
    const int lc = columns / kLattice + 2, lr = rows / kLattice + 2;
    SeedRand(seed);
    std::vector<float> lattice(size_t(lc) * size_t(lr));
    for (float& value : lattice)
        value = (float(Rand()) / float(kRandMax)) * 2.0f - 1.0f;
    // Smoothstep 3t² − 2t³ is flat at t 0 and 1, so slopes meet smoothly across lattice cells; t
    // 0.25 gives 0.15625.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    std::vector<float> heights;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int ic = c / kLattice, ir = r / kLattice;
            const float fc = smooth(float(c % kLattice) / kLattice), fr = smooth(float(r % kLattice) / kLattice);
            auto l = [&](int x, int y) { return lattice[size_t(y) * size_t(lc) + size_t(x)]; };
            // A bilinear blend of the four lattice corners around the point, weighted by the
            // smoothed fractions, so every height stays within ±amplitude.
            const float bottom = l(ic, ir) + (l(ic + 1, ir) - l(ic, ir)) * fc;
            const float top = l(ic, ir + 1) + (l(ic + 1, ir + 1) - l(ic, ir + 1)) * fc;
            heights.push_back(amplitude * (bottom + (top - bottom) * fr));
        }
    }
    return heights;
}
