/*
 * A test-driven input back-end. The test's SetKey, SetButton, MoveMouse and TurnWheel calls change
 * the state that ReadKeyboard and ReadMouse hand to the devices. Key and button changes also go
 * into a CPInputChanges queue, which TakeChanges empties. FailCall entries make Intercept answer a
 * chosen HRESULT for one call and device, and entries with a positive count wear out. The
 * constructor installs the back-end through SetInputBackend and keeps the one it replaced, so that
 * the destructor can put it back.
 */
#include "platform/input/PInjectedInputBackend.h"

#include <cstring>


namespace {

// The enum's value indexes the per-device arrays m_acquired and m_reads, which hold three entries
// each.
size_t Index(EPDIDevice device) { return static_cast<size_t>(device); }

} // namespace

CPInjectedInputBackend::CPInjectedInputBackend() : m_previous(SetInputBackend(this)) {}

CPInjectedInputBackend::~CPInjectedInputBackend()
{
    SetInputBackend(m_previous);
}

void CPInjectedInputBackend::SetKey(int code, bool down)
{
    // An out-of-range code, or a call that leaves the key as it is, changes nothing, so pressing a
    // held key records no second change.
    if (code < 0 || code >= 256 || ((m_keys[code] & 0x80) != 0) == down)
        return;
    m_keys[code] = down ? 0x80 : 0;
    m_changes.Record(EPDIDevice::Keyboard, DWORD(code), down);
}

void CPInjectedInputBackend::ReleaseAllKeys()
{
    // Goes through SetKey, so only keys that were down record a release.
    for (int code = 0; code < 256; ++code)
        SetKey(code, false);
}

void CPInjectedInputBackend::MoveMouse(LONG dx, LONG dy)
{
    m_mouse.lX += dx;
    m_mouse.lY += dy;
}

void CPInjectedInputBackend::TurnWheel(LONG amount)
{
    m_mouse.lZ += amount;
}

void CPInjectedInputBackend::SetButton(int button, bool down)
{
    if (button < 0 || button >= 4 || ((m_mouse.rgbButtons[button] & 0x80) != 0) == down)
        return;
    m_mouse.rgbButtons[button] = down ? 0x80 : 0;
    m_changes.Record(EPDIDevice::Mouse, DIMOFS_BUTTON0 + DWORD(button), down);
}

void CPInjectedInputBackend::FailCall(EPDICall call, EPDIDevice device, HRESULT hr, int times)
{
    if (times != 0)
        m_failures.push_back({call, device, hr, times});
}

bool CPInjectedInputBackend::IsAcquired(EPDIDevice device) const
{
    return m_acquired[Index(device)];
}

int CPInjectedInputBackend::GetReadCount(EPDIDevice device) const
{
    return m_reads[Index(device)];
}

HRESULT CPInjectedInputBackend::Intercept(EPDICall call, EPDIDevice device)
{
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->call != call || it->device != device)
            continue;
        const HRESULT hr = it->hr;
        // A negative count never reaches zero, so the entry stays; a count of 1 is removed on this
        // use. The return follows the erase at once because erasing invalidates the iterator.
        if (it->times > 0 && --it->times == 0)
            m_failures.erase(it);
        return hr;
    }
    return DI_OK;
}

void CPInjectedInputBackend::OnAcquire(EPDIDevice device, bool acquired)
{
    m_acquired[Index(device)] = acquired;
    m_changes.SetAcquired(device, acquired);
}

bool CPInjectedInputBackend::TakeChanges(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out)
{
    return m_changes.Take(device, out);
}

void CPInjectedInputBackend::ReadKeyboard(BYTE keys[256])
{
    std::memcpy(keys, m_keys, sizeof(m_keys));
    ++m_reads[Index(EPDIDevice::Keyboard)];
}

void CPInjectedInputBackend::ReadMouse(DIMOUSESTATE& state)
{
    state = m_mouse;
    // Motion and wheel restart from zero after each read: MoveMouse(3, 0) twice before a read
    // reports lX 6, and the next read reports 0. Buttons stay as set.
    m_mouse.lX = m_mouse.lY = m_mouse.lZ = 0;
    ++m_reads[Index(EPDIDevice::Mouse)];
}
