/*
 * Implements a keyboard or mouse device that requires SetDataFormat before Acquire and acquisition
 * before reads, and takes its data from the back-end. Acquisition, the buffered change queue, the
 * overflow flag and the sequence counter are shared state; every acquire or release goes through
 * SetAcquired, which empties the queue and tells the back-end. Buffered reads pull pending
 * back-end changes into a queue capped at the buffer size, and mouse reads can add up into
 * absolute totals. Most calls ask Intercept first; the two reads check state and arguments before
 * it.
 */
#include "platform/input/PDirectInputDevice8.h"

#include <algorithm>
#include <cstring>

namespace {

// Exactly one of the two flags is set.
bool OneOf(DWORD flags, DWORD first, DWORD second)
{
    // Compares the two tests, so both flags or neither gives false: EXCLUSIVE|NONEXCLUSIVE fails.
    return ((flags & first) != 0) != ((flags & second) != 0);
}

bool IsWholeDeviceDword(const DIPROPHEADER* header)
{
    return header && header->dwHeaderSize == sizeof(DIPROPHEADER) &&
           header->dwSize == sizeof(DIPROPDWORD) && header->dwHow == DIPH_DEVICE && header->dwObj == 0;
}

} // namespace

CPDirectInputDevice8::CPDirectInputDevice8(EPDIDevice kind, IPInputBackend& backend)
    : m_kind(kind), m_backend(backend)
{
}

ULONG CPDirectInputDevice8::AddRef()
{
    return ++m_refCount;
}

ULONG CPDirectInputDevice8::Release()
{
    const ULONG count = --m_refCount;
    if (count == 0) {
        // Releasing before deletion lets the back-end see OnAcquire(false) for a device dropped
        // while acquired.
        SetAcquired(false);
        delete this;
    }
    return count;
}

const DIDATAFORMAT& CPDirectInputDevice8::ExpectedFormat() const
{
    return m_kind == EPDIDevice::Keyboard ? c_dfDIKeyboard : c_dfDIMouse;
}

void CPDirectInputDevice8::SetAcquired(bool acquired)
{
    // Repeats change nothing: the queue is not cleared and the back-end is not told again.
    if (m_acquired == acquired)
        return;
    m_acquired = acquired;
    // Either transition starts with an empty queue and no overflow, so changes from before an
    // unacquire are never returned.
    m_buffer.clear();
    m_overflow = false;
    m_backend.OnAcquire(m_kind, acquired);
}

HRESULT CPDirectInputDevice8::SetDataFormat(const DIDATAFORMAT* format)
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::SetDataFormat, m_kind); FAILED(hr))
        return hr;
    if (m_acquired)
        return DIERR_ACQUIRED;
    const DIDATAFORMAT& expected = ExpectedFormat();
    // Only the format of the device's own kind is accepted; a keyboard given c_dfDIMouse fails.
    if (!format || format->dwDataSize != expected.dwDataSize || format->dwFlags != expected.dwFlags)
        return DIERR_INVALIDPARAM;
    // Only the data format gates Acquire; a cooperative level is not required.
    m_hasFormat = true;
    return DI_OK;
}

HRESULT CPDirectInputDevice8::SetCooperativeLevel(HWND window, DWORD flags)
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::SetCooperativeLevel, m_kind); FAILED(hr))
        return hr;
    if (!OneOf(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) || !OneOf(flags, DISCL_FOREGROUND, DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    m_cooperativeFlags = flags;
    return DI_OK;
}

HRESULT CPDirectInputDevice8::Acquire()
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::Acquire, m_kind); FAILED(hr))
        return hr;
    if (!m_hasFormat)
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DI_NOEFFECT;
    SetAcquired(true);
    return DI_OK;
}

HRESULT CPDirectInputDevice8::Unacquire()
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::Unacquire, m_kind); FAILED(hr))
        return hr;
    if (!m_acquired)
        return DI_NOEFFECT;
    SetAcquired(false);
    return DI_OK;
}

HRESULT CPDirectInputDevice8::GetDeviceState(DWORD size, void* data)
{
    // State and arguments are checked before Intercept, so an imposed failure reaches only a
    // well-formed call.
    if (!m_acquired)
        return DIERR_NOTACQUIRED;
    if (!data || size != ExpectedFormat().dwDataSize)
        return DIERR_INVALIDPARAM;
    if (HRESULT hr = m_backend.Intercept(EPDICall::GetDeviceState, m_kind); FAILED(hr)) {
        // Losing input drops acquisition, which also empties the queue, so the caller must Acquire
        // again.
        if (hr == DIERR_INPUTLOST)
            SetAcquired(false);
        return hr;
    }
    if (m_kind == EPDIDevice::Keyboard) {
        BYTE keys[256];
        m_backend.ReadKeyboard(keys);
        std::memcpy(data, keys, sizeof(keys));
    } else {
        DIMOUSESTATE state{};
        ReadMouse(state);
        std::memcpy(data, &state, sizeof(state));
    }
    return DI_OK;
}

HRESULT CPDirectInputDevice8::GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags)
{
    if (!m_acquired)
        return DIERR_NOTACQUIRED;
    if (itemSize != sizeof(DIDEVICEOBJECTDATA) || !count || flags != 0)
        return DIERR_INVALIDPARAM;
    // A size of 0 turns buffered reads off until SetProperty sets one.
    if (m_bufferSize == 0)
        return DIERR_NOTBUFFERED;
    if (HRESULT hr = m_backend.Intercept(EPDICall::GetDeviceData, m_kind); FAILED(hr)) {
        if (hr == DIERR_INPUTLOST)
            SetAcquired(false);
        return hr;
    }
    // Pending back-end changes join the queue first, so one call sees every change up to now.
    FillBuffer();
    // With 5 queued and *count 3, items 1 to 3 are moved and 2 remain; null data drops the same
    // items.
    const size_t moved = std::min<size_t>(*count, m_buffer.size());
    if (data)
        std::copy(m_buffer.begin(), m_buffer.begin() + moved, data);
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + moved);
    *count = DWORD(moved);
    // An overflow is reported once, then cleared.
    const bool lost = m_overflow;
    m_overflow = false;
    return lost ? DI_BUFFEROVERFLOW : DI_OK;
}

// The buffer keeps the oldest changes; those that find it full are lost, as the overflow says.
void CPDirectInputDevice8::FillBuffer()
{
    m_incoming.clear();
    // TakeChanges runs before the OR, so its changes are always consumed, and its loss flag joins
    // any overflow not yet reported.
    m_overflow = m_backend.TakeChanges(m_kind, m_incoming) || m_overflow;
    for (DIDEVICEOBJECTDATA item : m_incoming) {
        // With room for 4, 3 queued and 3 incoming, one is kept and the rest are lost.
        if (m_buffer.size() >= m_bufferSize) {
            m_overflow = true;
            break;
        }
        // Only kept items are numbered, and the numbers keep rising across acquisitions.
        item.dwSequence = ++m_sequence;
        m_buffer.push_back(item);
    }
}

void CPDirectInputDevice8::ReadMouse(DIMOUSESTATE& state)
{
    m_backend.ReadMouse(state);
    if (m_axisMode != DIPROPAXISMODE_ABS)
        return;
    // Totals run across reads, so deltas of 5 then -2 report 5 then 3.
    m_total[0] += state.lX;
    m_total[1] += state.lY;
    m_total[2] += state.lZ;
    state.lX = m_total[0];
    state.lY = m_total[1];
    state.lZ = m_total[2];
}

HRESULT CPDirectInputDevice8::SetProperty(const GUID& property, const DIPROPHEADER* header)
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::SetProperty, m_kind); FAILED(hr))
        return hr;
    // Axis mode applies only to a mouse; a keyboard asking for it gets DIERR_UNSUPPORTED.
    const bool axisMode = property == DIPROP_AXISMODE && m_kind == EPDIDevice::Mouse;
    if (property != DIPROP_BUFFERSIZE && !axisMode)
        return DIERR_UNSUPPORTED;
    if (!IsWholeDeviceDword(header))
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DIERR_ACQUIRED;
    // IsWholeDeviceDword has checked that dwSize is a DIPROPDWORD's, so the header starts one.
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (!axisMode) {
        // Any size is accepted. This runs only while unacquired, when the queue is empty, so a
        // smaller size never leaves it overfull.
        m_bufferSize = value;
        return DI_OK;
    }
    if (value != DIPROPAXISMODE_ABS && value != DIPROPAXISMODE_REL)
        return DIERR_INVALIDPARAM;
    m_axisMode = value;
    return DI_OK;
}

HRESULT CPDirectInputDevice8::SetEventNotification(HANDLE event)
{
    if (HRESULT hr = m_backend.Intercept(EPDICall::SetEventNotification, m_kind); FAILED(hr))
        return hr;
    if (m_acquired)
        return DIERR_ACQUIRED;
    return DI_OK;                                // nothing waits on the event: not kept
}
