// PBaseCamera.h - the pair of matrices a layer of the render queue draws with.
//
// When the frame reaches a layer that has a camera, the view matrix becomes the device's view
// transform and the projection matrix its projection transform. Both start as the identity.
#pragma once
#include "core/IPMMObject.h"
#include "platform/math/PD3DXMatrix.h"

class CPBaseCamera : public IPMMObject {
public:
    CPBaseCamera();                              // identity view and projection

    // Copies m into the view matrix; the projection keeps its value.
    void SetMatrix(const D3DXMATRIX& m) { m_view = m; }

    const D3DXMATRIX& GetViewMatrix() const { return m_view; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_projection; }

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPBaseCamera"; }

protected:
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
};
