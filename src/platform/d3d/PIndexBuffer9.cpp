#include "platform/d3d/PIndexBuffer9.h"

#include "platform/d3d/PDevice9.h"

#include <cstring>

CPIndexBuffer9::CPIndexBuffer9(CPDevice9& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : CPBufferStorage(device, length, usage, pool), m_format(format)
{
}

CPIndexBuffer9::~CPIndexBuffer9()
{
    GetDevice().FreeBackendBuffer(*this);
}

HRESULT CPIndexBuffer9::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags)
{
    return LockRange(OffsetToLock, SizeToLock, ppbData, Flags, EPD3DFault::LockIndexBuffer);
}

HRESULT CPIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = {m_format, D3DRTYPE_INDEXBUFFER, GetUsage(), GetPool(), GetLength()};
    return D3D_OK;
}

UINT CPIndexBuffer9::GetIndex(UINT i) const
{
    if (m_format == D3DFMT_INDEX32) {
        uint32_t value;
        std::memcpy(&value, GetData() + size_t(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, GetData() + size_t(i) * 2, 2);
    return value;
}
