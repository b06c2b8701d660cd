// PIndexBuffer9.h - an index buffer (16- or 32-bit indices) of either back-end.
#pragma once
#include "platform/d3d/PBufferStorage.h"

class CPIndexBuffer9 final : public IDirect3DIndexBuffer9, public CPBufferStorage {
public:
    CPIndexBuffer9(CPDevice9& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CPIndexBuffer9() override;                  // frees the back-end buffer

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;                    // also updates the largest index
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

    UINT GetIndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; } // bytes
    // Index number i (i below GetLength() / GetIndexSize()).
    UINT GetIndex(UINT i) const;
    // No index of the buffer is larger (kept at each Unlock, so a draw checks its indices
    // against the vertex buffer with one comparison). An upper bound: a lock that overwrites
    // part of the buffer can only raise it.
    UINT GetLargestIndex() const { return m_largest; }

private:
    UINT LargestIn(UINT firstByte, UINT bytes) const;

    D3DFORMAT m_format;
    UINT      m_largest = 0;                      // a new buffer holds zeros
};
