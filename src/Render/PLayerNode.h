// PLayerNode.h - a layer of the render queue: its key, an optional camera and world matrix
// for everything drawn in it, and one effect node per effect of the materials filed under it.
//
// Layers are drawn in ascending order of their signed keys. A layer with a camera sets the
// view and projection for itself and for the later layers of the frame that have none; a
// layer with a matrix sets the world transform. Neither is ever removed.
#pragma once
#include "Render/cameras/PBaseCamera.h"
#include "Render/materials/PEffectNode.h"
#include "Render/PRenderNode.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"

#include <cstdint>
#include <unordered_map>

class CPLayerNode : public CPRenderNode {
public:
    // Effect nodes by the identity of their effect; the order is not defined.
    using EffectNodes = std::unordered_map<const CPEffect*, CPEffectNode>;

    explicit CPLayerNode(int32_t key);

    int32_t GetKey() const { return m_key; }

    // Replaces the camera (counted; may be empty).
    void SetCamera(CPBaseCamera* camera) { m_camera = camera; }
    CPBaseCamera* GetCamera() const { return m_camera.Get(); }
    void SetMatrix(const D3DXMATRIX& matrix);    // and marks the layer as having one
    bool HasMatrix() const { return m_hasMatrix; }
    const D3DXMATRIX& GetMatrix() const { return m_matrix; }

    EffectNodes& GetEffectNodes() { return m_effectNodes; }
    // The effect node of effect, made (last frame -1, count 0) when absent.
    CPEffectNode& FindOrCreate(const CPEffect* effect);

private:
    int32_t             m_key;
    CPPtr<CPBaseCamera> m_camera;
    bool                m_hasMatrix = false;
    D3DXMATRIX          m_matrix;
    EffectNodes         m_effectNodes;
};
