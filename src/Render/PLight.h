// PLight.h - the light a node of kind 2 carries: a Direct3D light record that moves with the
// node. Lights are not drawn: every frame the render block copies the record of each visible
// light node into the frame's lights (CPRender::AddLight, at most 30 a frame).
//
// Ownership: the node holds the light; the light only points back to it.
#pragma once
#include "core/IPMMObject.h"
#include "platform/d3d/PD3D9Types.h"
#include "scene/IPNodeDrawable.h"

class CPGameObject;

class CPLight : public IPMMObject, public IPNodeDrawable {
public:
    CPLight() = default;                         // a zero record, no owner

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPLight"; }

    // The record, its position first set to the owner node's world position (the translation
    // row of its world matrix; left alone without an owner); never null.
    virtual const D3DLIGHT9* GetLight();

    D3DLIGHT9& GetRecord() { return m_light; }   // the record as stored, for its builder
    void SetOwner(CPGameObject* owner) { m_owner = owner; }   // not counted
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }
    // A new light for owner with this light's whole record (as GetLight gives it).
    CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const override;
    CPGameObject* GetOwner() const { return m_owner; }

private:
    D3DLIGHT9     m_light = {};
    CPGameObject* m_owner = nullptr;             // the node holding this light; not counted
};
