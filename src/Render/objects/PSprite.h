// PSprite.h - the drawable of a node of kind 3: a textured square that always faces the camera,
// centred on its node (glows, flares, lamps).
//
// The square spans -size to +size on both of its axes, is turned by the angle in the view plane
// and is written into the frame's shared buffers every frame (draw mode 0), aligned with the
// current camera (PCurrentCamera.h) and placed at the owner's world position.
//
// Ownership: the node holds the sprite; the sprite only points back to it. The material is held.
#pragma once
#include "Render/objects/PDrawable.h"
#include "Render/materials/PMaterial.h"
#include "core/PPtr.h"

class CPGameObject;

class CPSprite : public CPDrawable {
public:
    // Half the edge of the square; no owner, no material, angle 0, white, the whole texture.
    explicit CPSprite(float size);

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPSprite"; }

    // --- CPDrawable: always batched, one quad ---
    int32_t GetDrawMode() const override { return kDrawBatched; }
    void    SetDrawMode(int32_t) override {}     // a sprite is always batched
    int32_t GetVertexCount() const override { return 4; }
    int32_t GetIndexCount() const override { return 6; }
    // Corners (-s,-s), (+s,-s), (+s,+s), (-s,+s) with texture corners (left, top), (right, top),
    // (right, bottom), (left, bottom), placed by rotation z(angle) x the camera's world matrix
    // moved to the owner; indices b, b+2, b+1, b, b+3, b+2. Without an owner or a current
    // camera the four vertices collapse into one point (nothing shows) and the counts still hold.
    void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) override;
    CPPtr<CPMaterial> GetMaterial() const override { return m_material; }

    // The node that shows the sprite (not counted).
    void SetOwner(CPPtr<CPGameObject> owner) { m_owner = owner.Get(); }
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }
    // A new sprite of this size for owner, sharing the material, with the angle copied; colour
    // and texture rectangle as a new sprite has them.
    CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const override;
    CPGameObject* GetOwner() const { return m_owner; }
    void SetMaterial(CPPtr<CPMaterial> material) { m_material = material; }

    float    GetHalfSize() const { return m_size; }
    void     SetHalfSize(float size) { m_size = size; }  // half the edge; shots grow and shrink it
    float    GetAngle() const { return m_angle; }
    void     SetAngle(float radians) { m_angle = radians; }
    D3DCOLOR GetColour() const { return m_colour; }
    void     SetColour(D3DCOLOR colour) { m_colour = colour; }
    // The part of the texture shown: left u, top v, right u, bottom v.
    void SetTextureRect(float left, float top, float right, float bottom)
    {
        m_rect[0] = left; m_rect[1] = top; m_rect[2] = right; m_rect[3] = bottom;
    }

private:
    CPGameObject*     m_owner = nullptr;         // not counted
    CPPtr<CPMaterial> m_material;
    float             m_size;
    float             m_angle = 0.0f;            // radians, in the view plane
    D3DCOLOR          m_colour = 0xFFFFFFFF;
    float             m_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
