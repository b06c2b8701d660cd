// PRenderObject.h - the mesh drawable of a node of kind 0.
//
// (The operations the scene node calls; the mesh itself, its batching and its static-mesh form
// come with the renderer.)
#pragma once
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "Render/PDrawable.h"

class CPMaterial;

class CPRenderObject : public CPDrawable {
public:
    // The owner node's new world matrix, handed over every time the node rebuilds its matrices.
    virtual void SetWorldMatrix(const D3DXMATRIX& world) = 0;
    // Replaces the material (null allowed); the old one is released.
    virtual void SetMaterial(CPPtr<CPMaterial> material) = 0;
};
