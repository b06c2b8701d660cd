/*
 * Starts both camera matrices as the identity until a camera writes them.
 */
#include "Render/cameras/PBaseCamera.h"

CPBaseCamera::CPBaseCamera()
{
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
}
