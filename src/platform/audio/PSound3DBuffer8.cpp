/*
 * Gives the 3-D side of a secondary buffer. The DS3DBUFFER record lives in the buffer, so every
 * 3-D interface made from it sees the same values, and each accepted record is also passed to the
 * buffer's voice as an SPVoice3D. Both methods check the pointer and dwSize first, then call the
 * back-end's Intercept so a test can inject a failure, and only then read or write state.
 */
#include "platform/audio/PSound3DBuffer8.h"

#include "platform/audio/PSoundBuffer8.h"
#include "platform/math/PD3DXVector.h"

SPVoice3D ToVoice3D(const DS3DBUFFER& params)
{
    SPVoice3D voice;
    voice.position = params.vPosition;
    voice.velocity = params.vVelocity;
    voice.minDistance = params.flMinDistance;
    voice.maxDistance = params.flMaxDistance;
    voice.mode = params.dwMode;
    return voice;
}

CPSound3DBuffer8::CPSound3DBuffer8(CPSoundBuffer8& buffer) : m_buffer(buffer)
{
    // The reference is taken here and dropped in the destructor, so the buffer outlives this
    // interface.
    m_buffer.AddRef();
}

CPSound3DBuffer8::~CPSound3DBuffer8() { m_buffer.Release(); }

HRESULT CPSound3DBuffer8::GetAllParameters(DS3DBUFFER* params)
{
    if (!params || params->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    if (const HRESULT fault = m_buffer.GetBackend().Intercept(EPDSCall::GetBufferParameters); FAILED(fault))
        return fault;
    *params = m_buffer.Get3DParameters();
    return DS_OK;
}

HRESULT CPSound3DBuffer8::SetAllParameters(const DS3DBUFFER* params, DWORD apply)
{
    if (!params || params->dwSize != sizeof(DS3DBUFFER) || apply > DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    if (const HRESULT fault = m_buffer.GetBackend().Intercept(EPDSCall::SetBufferParameters); FAILED(fault))
        return fault;
    // Because the test is a negation, NaN distances fail it too. Min must be above 0 and max may
    // equal min: 1 and 1 pass, 2 and 1 fail. These checks come after Intercept, so a bad record
    // still spends a planned fault.
    if (!IsFinite(params->vPosition) || !IsFinite(params->vVelocity) ||
        !(params->flMinDistance > 0.0f) || !(params->flMaxDistance >= params->flMinDistance) ||
        params->dwMode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    // The record is stored in full, apply included, and only then sent on to the voice.
    m_buffer.Get3DParameters() = *params;
    // Deferred settings take effect at once as well: nothing here commits them later.
    m_buffer.GetBackend().SetVoice3D(m_buffer.GetVoice(), ToVoice3D(*params));
    return DS_OK;
}
