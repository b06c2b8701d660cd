// PStreakQuad.cpp - the camera-facing streak quad.
#include "world/shots/PStreakQuad.h"

#include "Render/cameras/PPerspectiveCamera.h"
#include "scene/PGameObject.h"
#include "world/level/PLevel.h"

// Builds and moves the four-vertex streak quad. Create and Build set its texture coordinates and
// triangles once. After that, Place rewrites only the drawn positions each frame and SetHeadU only
// the head side's u, and both do nothing unless the drawn list holds exactly four vertices.
// LevelEye supplies the point the quad turns toward.
CPPtr<CPRenderObject> CPStreakQuad::Create(CPGameObject* owner, CPPtr<CPMaterial> material)
{
    CPPtr<CPRenderObject> quad = new CPRenderObject(owner);
    Build(*quad, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad->SetMaterial(material);
    return quad;
}

void CPStreakQuad::Build(CPRenderObject& quad, const float (&uv)[kVertices][2])
{
    std::vector<SPVertex> vertices(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        // SPVertex{} zeroes the vertex, so positions stay at the origin until Place writes them.
        vertices[size_t(i)] = SPVertex{};
        vertices[size_t(i)].diffuse = 0xFFFFFFFF;
        vertices[size_t(i)].u = uv[i][0];
        vertices[size_t(i)].v = uv[i][1];
    }
    quad.SetGeometry(vertices, {0, 1, 2, 0, 2, 3});
}

void CPStreakQuad::Place(CPRenderObject& quad, const Vec3& tail, const Vec3& head, const Vec3& eye, float halfWidth)
{
    std::vector<SPVertex>& v = quad.GetDrawnVertices();
    if (v.size() != size_t(kVertices))
        return;
    // The cross product is perpendicular to both the streak and the line to the eye, so the offset
    // widens the quad across the view.
    const Vec3 side = (head - tail).cross(eye - tail).normalize() * halfWidth;
    // Same order as the uv table: 0 and 3 at the tail (u 0), 1 and 2 at the head (u 1).
    const Vec3 corners[kVertices] = {tail + side, head + side, head - side, tail - side};
    for (int i = 0; i < kVertices; ++i) {
        v[size_t(i)].x = corners[i].x;
        v[size_t(i)].y = corners[i].y;
        v[size_t(i)].z = corners[i].z;
    }
    if (CPGameObject* owner = quad.GetOwner())
        owner->ClearVertexRefresh();
}

void CPStreakQuad::SetHeadU(CPRenderObject& quad, float u)
{
    std::vector<SPVertex>& v = quad.GetDrawnVertices();
    if (v.size() != size_t(kVertices))
        return;
    v[1].u = u;
    v[2].u = u;
}

Vec3 CPStreakQuad::LevelEye(const Vec3& near)
{
    const CPLevel* level = CPLevel::GetInstance();
    const CPPtr<CPCamera> camera = level ? level->GetCamera() : CPPtr<CPCamera>();
    const CPPtr<CPPerspectiveCamera> view = camera ? camera->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
    if (!view)
        return near + Vec3(0.0f, 0.0f, 50.0f);
    const D3DXVECTOR3& eye = view->GetEye();
    return Vec3(eye.x, eye.y, eye.z);
}
