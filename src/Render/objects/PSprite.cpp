/*
 * Builds the sprite's quad once per frame. The square is oriented by the current camera's inverse
 * view, whose translation is swapped for the owner's world position. CloneFor makes per-owner
 * copies for cloned nodes.
 */
#include "Render/objects/PSprite.h"

#include "Render/cameras/PCurrentCamera.h"
#include "scene/PGameObject.h"

CPSprite::CPSprite(float size) : m_size(size) {}

void CPSprite::FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex)
{
    // Unit corners in the square's plane, in the order the texture corners and the index pattern
    // below expect; they are scaled by the half-size.
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float uv[4][2] = {{m_rect[0], m_rect[1]}, {m_rect[2], m_rect[1]}, {m_rect[2], m_rect[3]},
                            {m_rect[0], m_rect[3]}};
    const CPPtr<CPPerspectiveCamera> camera = GetCurrentCamera();

    D3DXMATRIX placement;                        // square plane -> world
    D3DXMatrixIdentity(&placement);
    float size = 0.0f;                           // a point when the sprite cannot be placed
    if (m_owner) {
        const D3DXMATRIX& world = m_owner->GetWorldMatrix();
        if (camera) {
            // The inverse view's rotation lays the square's x and y along the camera's right and
            // up axes; its translation is replaced by the owner's so the sprite sits on its node.
            D3DXMATRIX facing = camera->GetInverseView(), turn;
            facing._41 = world._41;
            facing._42 = world._42;
            facing._43 = world._43;
            // Rotation about z comes first, then the camera frame, so the angle spins the square
            // within the view plane; e.g. an angle of pi/2 maps corner (1,-1) to (1,1) before
            // facing.
            D3DXMatrixMultiply(&placement, D3DXMatrixRotationZ(&turn, m_angle), &facing);
            size = m_size;
        } else {
            // Without a camera the size stays 0, so all four corners land on the owner's position.
            placement._41 = world._41;
            placement._42 = world._42;
            placement._43 = world._43;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const float x = kCorners[i][0] * size, y = kCorners[i][1] * size;
        SPVertex& v = vertices[i];
        v = SPVertex{};
        // Only the first two rows matter: the corners lie in the z = 0 plane, so row 3 never
        // contributes.
        v.x = x * placement._11 + y * placement._21 + placement._41;
        v.y = x * placement._12 + y * placement._22 + placement._42;
        v.z = x * placement._13 + y * placement._23 + placement._43;
        v.diffuse = m_colour;
        v.u = uv[i][0];
        v.v = uv[i][1];
    }
    // Two triangles, 0-2-1 and 0-3-2, share the diagonal from corner 0 to corner 2.
    const uint16_t pattern[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i)
        indices[i] = uint16_t(pattern[i] + baseVertex);
}

CPPtr<IPMMObject> CPSprite::CloneFor(CPGameObject* owner) const
{
    CPPtr<CPSprite> copy(new CPSprite(m_size));
    copy->SetMaterial(m_material);
    copy->SetAngle(m_angle);
    // The owner is set through the raw pointer; the copy does not hold the node.
    copy->SetOwnerNode(owner);
    return copy;
}
