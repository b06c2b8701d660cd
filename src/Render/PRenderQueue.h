// PRenderQueue.h - the render queue: layers by key, each with its effects, their texture blocks
// and the one material drawn through each, plus an optional camera and world matrix per layer.
//
// The renderer owns the one queue and draws its layers in ascending key order; a material
// files itself here on its first item of a frame (CPMaterial::Add) and the texture node takes
// it out again after it stays idle. Constructing the queue makes it the one GetInstance
// answers, so a queue can be built and tested without a renderer.
#pragma once
#include "Render/cameras/PBaseCamera.h"
#include "Render/PLayerNode.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/math/PD3DXMatrix.h"

#include <cstdint>
#include <map>

class CPMaterial;

class CPRenderQueue : public CPSingleton<CPRenderQueue> {
public:
    using Layers = std::map<int32_t, CPLayerNode>;

    CPRenderQueue() = default;
    ~CPRenderQueue() { Clear(); }

    // Files a material under its layer, effect and texture block. false (logged) for a material
    // without effect or texture block, or one whose place another material already holds.
    bool RegisterMaterial(CPMaterial* material);
    // The camera (counted, may be empty) of a layer, made when absent; the layer then draws
    // even without materials.
    void SetLayerCamera(int32_t key, CPPtr<CPBaseCamera> camera);
    // The world matrix of a layer, made when absent.
    void SetLayerMatrix(const D3DXMATRIX& matrix, int32_t key);

    Layers& GetLayers() { return m_layers; }
    const Layers& GetLayers() const { return m_layers; }
    const CPLayerNode* FindLayer(int32_t key) const; // null when absent
    // Every material leaves the queue and every layer goes.
    void Clear();

private:
    CPLayerNode& FindOrCreateLayer(int32_t key);

    Layers m_layers;
};
