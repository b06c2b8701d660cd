// PhysicsTestScene.h - small scenes for the physics facade's tests: a world with roomy pools, a
// flat terrain quad at z = 0 and boxes.
#pragma once
#include "platform/physics/PPhysicsWorld.h"

#include <memory>

constexpr float kTestStep = 1.0f / 150.0f;
constexpr float kTestGravity = -25.8f;

inline SPPhysicsSizes RoomySizes()
{
    SPPhysicsSizes sizes;
    sizes.rigidBodiesCount = 600;
    sizes.animatedBodiesCount = 100;
    sizes.rigidParticleCount = 100;
    sizes.controllersCount = 50;
    sizes.geometriesCount = 1000;
    sizes.sensorsCount = 100;
    return sizes;
}

inline std::unique_ptr<CPPhysicsWorld> MakeWorld(float gravity = kTestGravity)
{
    return std::make_unique<CPPhysicsWorld>(RoomySizes(), Vec3(0.0f, 0.0f, gravity));
}

// A square of side 2 x half at z = 0, two triangles of the material.
inline void AddGroundQuad(CPPhysicsWorld& world, float half = 50.0f, int material = 0)
{
    const Vec3 vertices[] = {{-half, -half, 0.0f}, {half, -half, 0.0f}, {half, half, 0.0f}, {-half, half, 0.0f}};
    SPTerrainTriangle triangles[2];
    const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i)
            triangles[t].indices[i] = corners[t][i];
        triangles[t].materialId = material;
    }
    world.SetTerrainMesh(vertices, 4, triangles, 2);
}

// A rigid box of full sizes, its inertia from them, at the position.
inline CPPhysicsBody* AddBox(CPPhysicsWorld& world, const Vec3& position, const Vec3& size, float mass,
                             int material = 0)
{
    CPPhysicsBody* body = world.CreateRigidBody();
    CPPhysicsGeometry* geometry = body->AddGeometry();
    geometry->SetBoxSize(size.x, size.y, size.z);
    geometry->SetMaterialIndex(material);
    body->UpdateBoundingInfo();
    body->SetInertiaTensor(BoxInertiaTensor(size, mass));
    body->SetMass(mass);
    body->SetPos(position);
    return body;
}

inline void RunSteps(CPPhysicsWorld& world, int steps)
{
    for (int i = 0; i < steps; ++i)
        world.Advance(kTestStep);
}
