/*
 * An index buffer over the shared buffer storage: Lock and Unlock go through CPBufferStorage, and
 * each Unlock rescans the bytes just locked to keep m_largest, the bound that draws compare with
 * their vertex buffer.
 */
#include "platform/d3d/PIndexBuffer9.h"

#include "platform/d3d/PDevice9.h"

#include <algorithm>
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

HRESULT CPIndexBuffer9::Unlock()
{
    if (IsLocked() && GetLockSize() > 0) {
        const UINT largest = LargestIn(GetLockOffset(), GetLockSize());
        // A lock of the whole buffer replaces the bound and may lower it. A partial lock can only
        // raise it, because the bytes it did not touch may still hold the old largest. Example:
        // largest 900, then a partial lock writing indices up to 40 keeps 900.
        const bool whole = GetLockOffset() == 0 && GetLockSize() == GetLength();
        m_largest = whole || largest > m_largest ? largest : m_largest;
    }
    return UnlockRange();
}

UINT CPIndexBuffer9::LargestIn(UINT firstByte, UINT bytes) const
{
    const UINT size = GetIndexSize();
    // first rounds down and last rounds up, so an index cut by the lock's ends is still read.
    // Example: 16-bit, offset 3, size 4 gives first 1 and last 4, so indices 1 to 3. last is
    // clamped to the buffer's index count.
    const UINT first = firstByte / size;          // every index the range touches
    const UINT last = std::min(GetLength() / size, UINT((uint64_t(firstByte) + bytes + size - 1) / size));
    if (m_format == D3DFMT_INDEX32) {
        uint32_t largest = 0;
        for (UINT i = first; i < last; ++i)
            largest = std::max(largest, uint32_t(GetIndex(i)));
        return largest;
    }
    // 16-bit indices: the batching buffers unlock hundreds of thousands of them a frame, so
    // they are read in blocks the compiler can compare many at a time.
    const uint8_t* data = GetData();
    uint16_t largest = 0;
    uint16_t block[512];
    for (UINT i = first; i < last;) {
        const UINT n = std::min<UINT>(last - i, 512);
        // memcpy reads the indices into the block without assuming the data's alignment.
        std::memcpy(block, data + size_t(i) * 2, size_t(n) * 2);
        for (UINT k = 0; k < n; ++k)
            largest = block[k] > largest ? block[k] : largest;
        i += n;
    }
    return largest;
}

UINT CPIndexBuffer9::GetIndex(UINT i) const
{
    if (m_format == D3DFMT_INDEX32) {
        uint32_t value;
        // Read through memcpy, like the 16-bit path, so no aligned address is needed.
        std::memcpy(&value, GetData() + size_t(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, GetData() + size_t(i) * 2, 2);
    return value;
}
