// PVertexBuffer9.h - a vertex buffer of either back-end.
#pragma once
#include "platform/d3d/PBufferStorage.h"

// Reference counting and lock/unlock forward to the storage's external count and range locking, so
// the interface holds no state of its own.
class CPVertexBuffer9 final : public IDirect3DVertexBuffer9, public CPBufferStorage {
public:
    CPVertexBuffer9(CPDevice9& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CPVertexBuffer9() override;                 // frees the back-end buffer

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override { return UnlockRange(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

private:
    // Vertex format given at construction, reported unchanged by GetDesc.
    DWORD m_fvf;
};
