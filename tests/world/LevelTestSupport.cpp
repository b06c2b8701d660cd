/*
 * Builds scene nodes for the level tests. BoxNode gives a node the same box as its bounding box
 * and its single collision box. MeshNode adds a quad render object under a material, KeyMaterial
 * makes a bare material of a layer, and Names lists node names in order.
 */
#include "LevelTestSupport.h"

namespace level_test {

CPObb LevelBox(const Vec3& centre, const Vec3& half)
{
    // The centre gets w = 1 as a point and the half-size w = 0 as an extent.
    return CPObb(D3DXVECTOR4(centre.x, centre.y, centre.z, 1), D3DXVECTOR4(half.x, half.y, half.z, 0));
}

CPPtr<CPGameObject> BoxNode(const std::string& name, const Vec3& position, const Vec3& half)
{
    CPPtr<CPGameObject> node = new CPGameObject(name);
    // The boxes are centred on the node's own origin. Position is set afterwards, and
    // UpdateMatrices brings the world matrices up to date with it.
    node->SetBoundingObb(LevelBox(Vec3(), half));
    node->GetCollisionBoxes().push_back(LevelBox(Vec3(), half));
    node->SetPosition(position);
    node->UpdateMatrices();
    return node;
}

CPPtr<CPGameObject> MeshNode(const std::string& name, const Vec3& position, const CPPtr<CPMaterial>& material,
                             bool isStatic, const Vec3& half)
{
    CPPtr<CPGameObject> node = BoxNode(name, position, half);
    CPPtr<CPRenderObject> mesh = new CPRenderObject(node.Get());
    SPVertex v{};
    // Four zeroed vertices with the indices 0-1-2 and 0-2-3 make two triangles, one quad.
    mesh->SetGeometry({v, v, v, v}, {0, 1, 2, 0, 2, 3});
    mesh->SetMaterial(material);
    node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(mesh));
    node->SetStatic(isStatic);
    return node;
}

CPPtr<CPMaterial> KeyMaterial(int layer)
{
    return CPPtr<CPMaterial>(new CPMaterial(layer, CPPtr<CPEffect>(), CPPtr<CPTextureBlock>()));
}

std::vector<std::string> Names(const std::vector<CPPtr<CPGameObject>>& nodes)
{
    std::vector<std::string> names;
    for (const CPPtr<CPGameObject>& node : nodes)
        names.push_back(node->GetName());
    return names;
}

std::vector<std::string> Names(const CPObjectList& nodes)
{
    // The list is copied into a vector so the vector overload can do the work.
    return Names(std::vector<CPPtr<CPGameObject>>(nodes.begin(), nodes.end()));
}

}   // namespace level_test
