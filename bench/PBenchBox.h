// PBenchBox.h - a plain box node for the benchmarks' code-built levels: the box (half-size half)
// as its bounds and its one collision box, placed at position, matrices current.
#pragma once
#include "scene/PGameObject.h"

#include <string>

inline CPPtr<CPGameObject> BenchBox(const Vec3& position, const Vec3& half, const std::string& name = "box")
{
    CPPtr<CPGameObject> node = new CPGameObject(name);
    const CPObb box(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(half.x, half.y, half.z, 0));
    node->SetBoundingObb(box);
    node->GetCollisionBoxes().push_back(box);
    node->SetPosition(position);
    node->UpdateMatrices();
    return node;
}
