/*
 * Keeps the CPU copy of a device buffer. The bytes are allocated uninitialised and zeroed only
 * when first read or partly locked, so a lock that overwrites the whole buffer skips the zeroing.
 * A lock remembers its writable range, and UnlockRange sends that range to the device. The pending
 * list holds sorted, disjoint, half-open ranges, maintained by MarkPending and ClearPending.
 */
#include "platform/d3d/PBufferStorage.h"

#include "platform/d3d/PDevice9.h"

#include <cstring>

CPBufferStorage::CPBufferStorage(CPDevice9& device, UINT length, DWORD usage, D3DPOOL pool)
    : CPResource9(device, pool, length), m_data(new uint8_t[length]), m_length(length), m_usage(usage)
{
}

void CPBufferStorage::Clear() const
{
    // The zeroing happens at most once in the buffer's life.
    if (m_cleared)
        return;
    std::memset(m_data.get(), 0, m_length);
    m_cleared = true;
}

const uint8_t* CPBufferStorage::GetData() const
{
    Clear();
    return m_data.get();
}

HRESULT CPBufferStorage::LockRange(UINT offset, UINT size, void** data, DWORD flags, EPD3DFault fault)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    // An injected fault is answered before any argument checks.
    const HRESULT injected = CPD3DBackend::TakeFault(fault);
    if (FAILED(injected))
        return injected;
    const UINT length = GetLength();
    // offset may equal length; with size 0 that gives an empty lock.
    if (m_locked || offset > length)
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = length - offset;
    if (size > length - offset)
        return D3DERR_INVALIDCALL;
    // Zeroing is skipped only when a writable lock covers the whole buffer, since the caller will
    // overwrite it: with length 256, offset 0 and size 0, size becomes 256 and no zeroing is done.
    if (!m_cleared && !(offset == 0 && size == length && !(flags & D3DLOCK_READONLY)))
        Clear();
    m_cleared = true;                            // written whole by this lock, or zeroed
    m_locked = true;
    m_lockOffset = offset;
    // A read-only lock records size 0, so its unlock uploads nothing.
    m_lockSize = (flags & D3DLOCK_READONLY) ? 0 : size;
    m_lockFlags = flags;
    *data = m_data.get() + offset;
    return D3D_OK;
}

HRESULT CPBufferStorage::UnlockRange()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_lockSize > 0)
        GetDevice().UploadBuffer(*this, m_lockOffset, m_lockSize, m_lockFlags);
    return D3D_OK;
}

void CPBufferStorage::MarkPending(UINT begin, UINT end)
{
    // end is clamped to the length; an empty or reversed range adds nothing.
    if (end > GetLength())
        end = GetLength();
    if (begin >= end)
        return;
    // Overlaps are cleared first so the new range sits alone, and it is inserted before the first
    // range that starts at or after it.
    ClearPending(begin, end);
    auto at = m_pending.begin();
    while (at != m_pending.end() && at->first < begin)
        ++at;
    m_pending.insert(at, {begin, end});
    // Join neighbours that now touch.
    std::vector<std::pair<UINT, UINT>> joined;
    for (const auto& range : m_pending) {
        // For example, [0,4) and [4,8) become [0,8).
        if (!joined.empty() && joined.back().second == range.first)
            joined.back().second = range.second;
        else
            joined.push_back(range);
    }
    m_pending.swap(joined);
}

void CPBufferStorage::ClearPending(UINT begin, UINT end)
{
    if (m_pending.empty() || begin >= end)
        return;
    std::vector<std::pair<UINT, UINT>> kept;
    kept.reserve(m_pending.size() + 1);
    for (const auto& range : m_pending) {
        // Ranges that do not overlap are kept; an overlapping range leaves the parts outside
        // [begin,end): clearing [3,5) from [0,10) leaves [0,3) and [5,10).
        if (range.second <= begin || range.first >= end) {
            kept.push_back(range);
            continue;
        }
        if (range.first < begin)
            kept.push_back({range.first, begin});
        if (range.second > end)
            kept.push_back({end, range.second});
    }
    m_pending.swap(kept);
}
