#include "platform/d3d/PBufferStorage.h"

#include "platform/d3d/PDevice9.h"

CPBufferStorage::CPBufferStorage(CPDevice9& device, UINT length, DWORD usage, D3DPOOL pool)
    : CPResource9(device, pool), m_data(length, 0), m_usage(usage)
{
}

HRESULT CPBufferStorage::LockRange(UINT offset, UINT size, void** data, DWORD flags, EPD3DFault fault)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const HRESULT injected = CPD3DBackend::TakeFault(fault);
    if (FAILED(injected))
        return injected;
    const UINT length = GetLength();
    if (m_locked || offset > length)
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = length - offset;
    if (size > length - offset)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = (flags & D3DLOCK_READONLY) ? 0 : size;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT CPBufferStorage::UnlockRange()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_lockSize > 0)
        GetDevice().UploadBuffer(*this, m_lockOffset, m_lockSize);
    return D3D_OK;
}
