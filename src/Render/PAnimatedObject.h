// PAnimatedObject.h - the drawable of a node of kind 1: a vertex animation chosen by name from
// the object's own table, played from a start time and reporting at chosen frames.
//
// (The operations the scene node calls; the table, the playback and the drawing come with the
// renderer's animations.)
#pragma once
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "Render/PDrawable.h"
#include "Render/PMaterial.h"
#include "scene/PAnimationRequest.h"

#include <string>

class CPAnimatedObject : public CPDrawable {
public:
    // The owner node's new world matrix, handed over every time the node rebuilds its matrices.
    void SetWorldMatrix(const D3DXMATRIX& world) override = 0;
    // Replaces the material (null allowed); the old one is released.
    virtual void SetSource(CPPtr<CPMaterial> material) = 0;
    // The burnt look: the fire material becomes the source material.
    void ApplyFireMaterial(CPPtr<IPMaterial> material) override { SetSource(CPMaterial::From(material)); }
    // Name of the animation playing; empty once it stopped.
    const std::string& GetCurrentAnimationName() const override = 0;
    // When the request's name is in the table: that animation becomes current and starts at the
    // global total time plus the request's offset, with no cycles counted, report 1 not fired
    // (with restart also report 2), the request's cycle limit, report frames, speed and receiver,
    // no frame shown yet, not stopped, and every texture effect reset. An unknown name changes
    // nothing. Whether the current animation may be restarted is the node's decision.
    void StartAnimation(const SPAnimationRequest& request, bool restart) override = 0;
};
