// PBulletObjects.h - the Bullet objects behind the physics facade. Private to this folder:
// nothing outside src/platform/physics includes it.
#pragma once
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXQuaternion.h"
#include "platform/physics/PBulletLedger.h"
#include "platform/steer/Vec3.h"

#include <memory>
#include <vector>

class CPPhysicsWorld;

// Tags in btCollisionObject::getUserIndex, to tell the facade's objects apart.
enum : int { kBulletTagBody = 1, kBulletTagTerrain = 2 };

// The dispatcher that asks the world's collision table whether two bodies meet and push.
class CPTableDispatcher : public btCollisionDispatcher {
public:
    CPTableDispatcher(btCollisionConfiguration* config, const CPPhysicsWorld* world)
        : btCollisionDispatcher(config), m_world(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    int Response(const btCollisionObject* a, const btCollisionObject* b) const;
    const CPPhysicsWorld* m_world;
};

// Every library object below is made in its world's ledger (CPBulletLedger::Make).
struct SPBulletTerrain {
    std::vector<float>                      vertices;    // x, y, z per vertex
    std::vector<int32_t>                    indices;     // three per triangle
    std::vector<int32_t>                    materials;   // one per triangle
    CPBulletPtr<btTriangleIndexVertexArray> mesh;
    CPBulletPtr<btBvhTriangleMeshShape>     shape;
    CPBulletPtr<btTriangleInfoMap>          edges;
    CPBulletPtr<btCollisionObject>          object;
};

struct SPBulletWorld {
    CPBulletPtr<btDefaultCollisionConfiguration>     config;
    CPBulletPtr<btGjkEpaPenetrationDepthSolver>      boxTerrainDepth;
    CPBulletPtr<btConvexConvexAlgorithm::CreateFunc> boxTerrain;   // a box against a terrain triangle
    CPBulletPtr<CPTableDispatcher>                   dispatcher;
    CPBulletPtr<btDbvtBroadphase>                    broadphase;
    CPBulletPtr<btSequentialImpulseConstraintSolver> solver;
    CPBulletPtr<btDiscreteDynamicsWorld>             world;
    std::unique_ptr<SPBulletTerrain>                 terrain;
};

struct SPBulletBody {
    CPBulletPtr<btCompoundShape>               compound;
    std::vector<CPBulletPtr<btCollisionShape>> children;
    CPBulletPtr<btRigidBody>                   rigid;
};

// Conversions: vectors as they are; quaternions unchanged; a row-vector matrix's 3 x 3 part is
// the transpose of Bullet's basis.
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const D3DXQUATERNION& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline D3DXQUATERNION FromBt(const btQuaternion& q) { return D3DXQUATERNION(q.x(), q.y(), q.z(), q.w()); }
btTransform ToBt(const D3DXMATRIX& m);
D3DXMATRIX FromBt(const btTransform& t);
