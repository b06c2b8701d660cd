/*
 * Gives a device's 3-D listener. The DS3DLISTENER record is kept in the device, and the interface
 * holds a reference on the device for as long as it exists. GetAllParameters copies the stored
 * record out. SetAllParameters checks the pointer, dwSize and apply flag, spends any injected
 * fault, checks that the values are finite and that front and top span a plane, then stores the
 * record and hands it to the back-end's SetListener.
 */
#include "platform/audio/PSound3DListener8.h"

#include "platform/audio/PDirectSound8.h"
#include "platform/math/PD3DXVector.h"

namespace {

// True when a and b span a plane: neither is zero and they are not parallel.
bool SpanPlane(const D3DVECTOR& a, const D3DVECTOR& b)
{
    // These are the components of a x b, and the plane test is that its squared length is above 0.
    // For example, front (0,0,1) and top (0,1,0) give (-1,0,0), length 1, so they pass. Front
    // (0,0,1) and top (0,0,2) give (0,0,0), so they fail.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    return cx * cx + cy * cy + cz * cz > 0.0f;
}

} // namespace

CPSound3DListener8::CPSound3DListener8(CPDirectSound8& device) : m_device(device)
{
    m_device.AddRef();
}

CPSound3DListener8::~CPSound3DListener8() { m_device.Release(); }

HRESULT CPSound3DListener8::GetAllParameters(DS3DLISTENER* params)
{
    if (!params || params->dwSize != sizeof(DS3DLISTENER))
        return DSERR_INVALIDPARAM;
    if (const HRESULT fault = m_device.GetBackend().Intercept(EPDSCall::GetListenerParameters); FAILED(fault))
        return fault;
    *params = m_device.GetListenerParameters();
    return DS_OK;
}

HRESULT CPSound3DListener8::SetAllParameters(const DS3DLISTENER* params, DWORD apply)
{
    if (!params || params->dwSize != sizeof(DS3DLISTENER) || apply > DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    if (const HRESULT fault = m_device.GetBackend().Intercept(EPDSCall::SetListenerParameters); FAILED(fault))
        return fault;
    // Each check is written as a negation, so NaN factors fail. The distance factor must be above
    // 0, while the rolloff and Doppler factors may be exactly 0.
    if (!IsFinite(params->vPosition) || !IsFinite(params->vVelocity) ||
        !IsFinite(params->vOrientFront) || !IsFinite(params->vOrientTop) ||
        !SpanPlane(params->vOrientFront, params->vOrientTop) ||
        !(params->flDistanceFactor > 0.0f) || !(params->flRolloffFactor >= 0.0f) ||
        !(params->flDopplerFactor >= 0.0f))
        return DSERR_INVALIDPARAM;
    // The device's copy is updated before the back-end hears of the change.
    m_device.GetListenerParameters() = *params;
    m_device.GetBackend().SetListener(*params);
    return DS_OK;
}
