// IPNodeDrawable.h - what a scene node asks of the drawable in its slot. Every operation has a
// neutral default, so each kind of drawable answers only what concerns it: meshes and animated
// objects follow the node's world matrix and take the fire material, animated objects play
// named animations, particle systems are placed by their owner node.
//
// A mix-in, not a memory-managed object: the node holds the drawable itself by a counted
// pointer and reaches this interface through it.
#pragma once
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "scene/IPMaterial.h"
#include "scene/PAnimationRequest.h"

#include <string>

class CPGameObject;

class IPNodeDrawable {
public:
    virtual ~IPNodeDrawable() = default;

    // The owner node's new world matrix, handed over every time the node rebuilds its matrices.
    virtual void SetWorldMatrix(const D3DXMATRIX& world) {}
    // The burnt look replaces the drawable's material (null allowed).
    virtual void ApplyFireMaterial(CPPtr<IPMaterial> material) {}
    // Name of the animation playing; empty when none plays or the drawable has no animations.
    virtual const std::string& GetCurrentAnimationName() const;
    // Starts a named animation (see CPAnimatedObject); whether the current one may be restarted
    // is the node's decision.
    virtual void StartAnimation(const SPAnimationRequest& request, bool restart) {}
    // The node whose world matrix places the drawable; not counted (the node holds the drawable).
    virtual void SetOwnerNode(CPGameObject* owner) {}
    // A new drawable copying this one for owner (node copying): it carries its own per-instance
    // state and shares what may be shared (materials). Empty for a drawable that is not copied.
    virtual CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const { return CPPtr<IPMMObject>(); }
};
