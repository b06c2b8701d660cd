// PBufferStorage.h - the memory and locking rules shared by vertex and index buffers.
//
// The buffer keeps its contents in memory (the back-end copies the locked range to the GPU at
// Unlock), so reading them back for validation is always possible.
#pragma once
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PResource9.h"

#include <vector>

class CPBufferStorage : public CPResource9 {
public:
    CPBufferStorage(CPDevice9& device, UINT length, DWORD usage, D3DPOOL pool);

    UINT  GetLength() const { return static_cast<UINT>(m_data.size()); }
    DWORD GetUsage() const { return m_usage; }
    bool  IsLocked() const { return m_locked; }
    const uint8_t* GetData() const { return m_data.data(); }

protected:
    // The platform's Lock rules: size 0 means up to the end; the range must lie inside; one
    // lock at a time; `fault` is the injectable failure of this kind of lock.
    HRESULT LockRange(UINT offset, UINT size, void** data, DWORD flags, EPD3DFault fault);
    HRESULT UnlockRange();                        // hands the locked range to the back-end

private:
    std::vector<uint8_t> m_data;
    DWORD m_usage;
    bool  m_locked = false;
    UINT  m_lockOffset = 0;
    UINT  m_lockSize = 0;
};
