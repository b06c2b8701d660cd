/*
 * Exposes buffer storage through the vertex buffer interface: length, usage, pool, locking and the
 * back-end buffer come from CPBufferStorage and the device, and this class adds only the vertex
 * format that GetDesc reports.
 */
#include "platform/d3d/PVertexBuffer9.h"

#include "platform/d3d/PDevice9.h"

CPVertexBuffer9::CPVertexBuffer9(CPDevice9& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : CPBufferStorage(device, length, usage, pool), m_fvf(fvf)
{
}

CPVertexBuffer9::~CPVertexBuffer9()
{
    GetDevice().FreeBackendBuffer(*this);
}

HRESULT CPVertexBuffer9::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    return LockRange(OffsetToLock, SizeToLock, ppbData, Flags, EPD3DFault::LockVertexBuffer);
}

HRESULT CPVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, GetUsage(), GetPool(), GetLength(), m_fvf};
    return D3D_OK;
}
