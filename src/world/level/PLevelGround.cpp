// PLevelGround.cpp - the generated scenery of every level, laid out from its width and depth:
// the ring of fog tiles that hides the edge of the world, the ground quad that becomes the
// physics terrain, and the carpet of 10 x 10 land tiles that draws the ground.
#include "world/level/PLevel.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObject.h"
#include "base/PLog.h"
#include "core/PRandom.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/math/PD3DXMath.h"

#include <utility>

namespace {

constexpr const char* kFogEdgeModel = "fog.rdf";
constexpr const char* kFogCornerModel = "fogu.rdf";
constexpr const char* kLandModel = "land.rdf";
constexpr const char* kLandEffect = "land.fx";
constexpr int         kLandMaterialLayer = 18;
constexpr float       kFogHeight = 0.2f;
constexpr float       kQuarterTurn[4] = {0.0f, radians::kHalfPi, radians::kPi, 3.0f * radians::kHalfPi};

CPPtr<CPGameObject> LoadModel(const char* name)
{
    return CPLevelLoader::LoadModel(name, CPLevel::kModelLayer);
}

// The first mesh drawable of the tree (the model's own node for a one-node model).
CPRenderObject* FindMesh(CPGameObject& node)
{
    if (node.GetDrawableKind() == kDrawableMesh)
        return static_cast<CPRenderObject*>(node.GetDrawable().Get());
    for (const CPPtr<CPGameObject>& child : node.GetChildren()) {
        if (CPRenderObject* mesh = FindMesh(*child))
            return mesh;
    }
    return nullptr;
}

// 0.5 when the next draw lies above half the range, else 0: half a texture of shift.
float HalfShift()
{
    return float(Rand()) / float(kRandMax) > 0.5f ? 0.5f : 0.0f;
}

}   // namespace

void CPLevel::BuildFogBorder()
{
    const float hw = GetWidth() * 0.5f;
    const float hd = GetDepth() * 0.5f;
    auto place = [this](const char* model, float x, float y, int turn) {
        CPPtr<CPGameObject> tile = LoadModel(model);
        if (!tile)
            return;
        // The tile's wall (the level's border) is a body the tree builds when the car comes
        // near: the tile takes the physic data of its model's description now.
        CPPhysicData::For(tile.Get());
        D3DXQUATERNION rotation;
        D3DXQuaternionRotationYawPitchRoll(&rotation, 0.0f, 0.0f, kQuarterTurn[turn]);
        tile->SetPosition(Vec3(x, y, kFogHeight));
        tile->SetRotation(rotation);
        tile->UpdateMatrices();
        m_staticObjects.push_back(tile);
    };

    place(kFogCornerModel, 5.0f - hw, 5.0f - hd, 0);
    place(kFogCornerModel, hw - 5.0f, 5.0f - hd, 1);
    place(kFogCornerModel, hw - 5.0f, hd - 5.0f, 2);
    place(kFogCornerModel, 5.0f - hw, hd - 5.0f, 3);

    const float nx = (GetWidth() - 40.0f) * 0.1f - 0.1f;
    for (int i = 0; float(i) < nx; ++i) {
        const float x = 25.0f - hw + 10.0f * float(i);
        place(kFogEdgeModel, x, hd - 5.0f, 3);
        place(kFogEdgeModel, x, 5.0f - hd, 1);
    }
    const float ny = (GetDepth() - 40.0f) * 0.1f - 0.1f;
    for (int i = 0; float(i) < ny; ++i) {
        const float y = 25.0f - hd + 10.0f * float(i);
        place(kFogEdgeModel, hw - 5.0f, y, 2);
        place(kFogEdgeModel, 5.0f - hw, y, 0);
    }
}

CPPtr<CPGameObject> CPLevel::BuildGroundQuad()
{
    const float hw = GetWidth() * 0.5f;
    const float hd = GetDepth() * 0.5f;
    std::vector<SPVertex> vertices(4, SPVertex{});
    const float corners[4][2] = {{-hw, -hd}, {hw, -hd}, {hw, hd}, {-hw, hd}};
    for (size_t i = 0; i < 4; ++i) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
    }
    CPPtr<CPGameObject> node = new CPGameObject("terrain");
    // The physics keeps the mesh until its next Init while the level lets go of the node: the
    // mesh has no owner to read a world matrix from (identity: the quad is in world space).
    CPPtr<CPRenderObject> mesh = new CPRenderObject(nullptr);
    mesh->SetGeometry(std::move(vertices), {0, 1, 2, 0, 2, 3});
    node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(mesh));
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->AddStaticMesh(mesh);
    return node;
}

void CPLevel::BuildLandTiles(const std::string& levelName)
{
    // One tile is loaded and every tile is a copy of it with vertices of its own.
    CPPtr<CPGameObject> model = LoadModel(kLandModel);
    if (!model || !FindMesh(*model)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s has no mesh; the level has no land tiles\n", kLandModel);
        return;
    }
    CPPtr<CPMaterial> material;
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        material = materials->GetMaterial(kLandMaterialLayer, kLandEffect,
                                          {levelName + "\\color.dds", levelName + "\\detail1.dds",
                                           levelName + "\\detail2.dds"});
    const float hw = GetWidth() * 0.5f;
    const float hd = GetDepth() * 0.5f;
    for (int j = 0; j < m_grid.GetRows(); ++j) {
        for (int i = 0; i < m_grid.GetColumns(); ++i) {
            const float x = 5.0f - hw + kCellSize * float(i);
            const float y = 5.0f - hd + kCellSize * float(j);
            CPPtr<CPGameObject> tile = CPLevelLoader::CopyModel(model);
            CPRenderObject* mesh = FindMesh(*tile);
            mesh->SetMaterial(material);
            mesh->SetDrawMode(CPDrawable::kDrawBatched);
            tile->SetPhysicData(nullptr);
            tile->SetOwner(nullptr);

            const float du = HalfShift();
            const float dv = HalfShift();
            std::vector<SPVertex> vertices = mesh->GetSourceVertices();
            for (SPVertex& v : vertices) {
                v.u2 = v.u + du;
                v.v2 = v.v + dv;
                v.u = (hw + x + v.x) / GetWidth();
                v.v = 1.0f - (hd + y + v.y) / GetDepth();
            }
            mesh->SetGeometry(std::move(vertices), std::vector<uint16_t>(mesh->GetIndices()));

            D3DXMATRIX base;
            D3DXMatrixTranslation(&base, x, y, 0.0f);
            tile->SetBaseMatrix(base);
            tile->UpdateMatrices();
            m_staticObjects.push_back(tile);
        }
    }
}
