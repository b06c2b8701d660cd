/*
 * Builds the benchmarks' car and ground: ShapeBenchCar gives a node one box physics shape and four
 * wheel dummy children, and SetFlatBenchGround gives the physics world a two-triangle square
 * terrain.
 */
#include "PBenchCar.h"

#include "physics/PCar.h"

void ShapeBenchCar(CPGameObject* node, float z)
{
    SPPhysicsDesc desc;
    desc.inertiaX = 2.4f;
    desc.inertiaY = 4.6f;
    desc.inertiaHeight = 1.6f;
    desc.mass = 12.0f;
    SPShapeRecord shape;
    shape.size[0] = 2.0f;
    shape.size[1] = 0.7f;
    shape.size[2] = 4.4f;
    shape.position[2] = 0.7f;
    desc.shapes.push_back(shape);
    node->SetPhysicsDesc(desc);
    node->SetPosition(Vec3(0, 0, z));
    // Offsets in the node's frame, matched by index to CPCar::kWheelNames: x = ±1.25, with one
    // pair at y = -1.55 and the other at y = 1.356.
    const Vec3 at[4] = {Vec3(1.25f, -1.55f, 0), Vec3(-1.25f, -1.55f, 0), Vec3(1.25f, 1.356f, 0), Vec3(-1.25f, 1.356f, 0)};
    for (int i = 0; i < 4; ++i) {
        CPPtr<CPGameObject> wheel = new CPGameObject(CPCar::kWheelNames[i]);
        wheel->SetPosition(at[i]);
        node->AddChild(wheel);
    }
}

void SetFlatBenchGround(CPPhysics& physics)
{
    const Vec3 ground[4] = {Vec3(-500, -500, 0), Vec3(500, -500, 0), Vec3(500, 500, 0), Vec3(-500, 500, 0)};
    SPTerrainTriangle triangles[2];
    // Both triangles share the diagonal from vertex 0 to vertex 2.
    triangles[0].indices[0] = 0, triangles[0].indices[1] = 1, triangles[0].indices[2] = 2;
    triangles[1].indices[0] = 0, triangles[1].indices[1] = 2, triangles[1].indices[2] = 3;
    physics.GetWorld()->SetTerrainMesh(ground, 4, triangles, 2);
}
