// PBufferStorage.h - the memory and locking rules shared by vertex and index buffers.
//
// The buffer keeps its contents in memory, so reading them back for validation is always
// possible. The back-end is told at Unlock which bytes were written (UploadBuffer). Bytes that
// the back-end's copy does not hold yet (a new buffer, or the whole buffer after a discard
// lock) are kept as pending ranges; a back-end that uploads lazily takes from them the ranges a
// draw reads, so nothing a draw never reads is ever sent.
//
// A new buffer reads as zeros, except when its first lock is a write lock of the whole buffer:
// the writer then owns every byte (what a loader does with a buffer it fills at once), and the
// memory is handed out as it is instead of being cleared first only to be overwritten.
#pragma once
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PResource9.h"

#include <memory>
#include <utility>
#include <vector>

class CPBufferStorage : public CPResource9 {
public:
    CPBufferStorage(CPDevice9& device, UINT length, DWORD usage, D3DPOOL pool);

    UINT  GetLength() const { return m_length; }
    DWORD GetUsage() const { return m_usage; }
    bool  IsLocked() const { return m_locked; }
    const uint8_t* GetData() const;

    // Whether the back-end has made the buffer's storage yet (a back-end that makes it with its
    // first contents sets this then).
    bool IsStorageInBackend() const { return m_storageInBackend; }
    void SetStorageInBackend() { m_storageInBackend = true; }

    // Pending bytes: the back-end's copy lacks [begin, end) (MarkPending) or now holds it
    // (ClearPending). TakePending calls upload(offset, size) for the pending parts of
    // [begin, end), in ascending order, and clears them.
    bool HasPending() const { return !m_pending.empty(); }
    void MarkPending(UINT begin, UINT end);
    void ClearPending(UINT begin, UINT end);
    template <class F> void TakePending(UINT begin, UINT end, F&& upload);

protected:
    // The platform's Lock rules: size 0 means up to the end; the range must lie inside; one
    // lock at a time; `fault` is the injectable failure of this kind of lock.
    HRESULT LockRange(UINT offset, UINT size, void** data, DWORD flags, EPD3DFault fault);
    HRESULT UnlockRange();                        // hands the locked range to the back-end
    // The range of the current lock that may have been written (size 0 for a read-only lock).
    UINT GetLockOffset() const { return m_lockOffset; }
    UINT GetLockSize() const { return m_lockSize; }

private:
    void Clear() const;                           // zeros the memory when nobody wrote it yet

    std::unique_ptr<uint8_t[]> m_data;            // m_length bytes
    UINT  m_length;
    mutable bool m_cleared = false;               // zeroed, or written whole by the first lock
    bool  m_storageInBackend = false;
    DWORD m_usage;
    bool  m_locked = false;
    UINT  m_lockOffset = 0;
    UINT  m_lockSize = 0;
    DWORD m_lockFlags = 0;
    std::vector<std::pair<UINT, UINT>> m_pending; // disjoint [begin, end), ascending
};

template <class F> void CPBufferStorage::TakePending(UINT begin, UINT end, F&& upload)
{
    if (m_pending.empty() || begin >= end)
        return;
    for (const auto& range : m_pending) {
        const UINT from = range.first > begin ? range.first : begin;
        const UINT to = range.second < end ? range.second : end;
        if (from < to)
            upload(from, to - from);
    }
    ClearPending(begin, end);
}
