// PDirectInputDevice8.h - a system keyboard or mouse of the DirectInput stand-in.
//
// Keeps the device's own state (data format, cooperative level, acquisition, properties) by
// the platform's rules and reads the data from its back-end. Not thread safe.
#pragma once
#include "platform/input/IPInputBackend.h"

#include <vector>

class CPDirectInputDevice8 : public IDirectInputDevice8A {
public:
    // kind: Keyboard or Mouse; the back-end must outlive the device. Count 1.
    CPDirectInputDevice8(EPDIDevice kind, IPInputBackend& backend);

    ULONG AddRef() override;
    ULONG Release() override;                    // deletes the device at 0 (letting it go first)

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) override;
    HRESULT SetEventNotification(HANDLE event) override;

    bool  IsAcquired() const { return m_acquired; }
    DWORD GetCooperativeFlags() const { return m_cooperativeFlags; }
    DWORD GetBufferSize() const { return m_bufferSize; }
    DWORD GetAxisMode() const { return m_axisMode; }

private:
    ~CPDirectInputDevice8() override = default;
    const DIDATAFORMAT& ExpectedFormat() const;
    void SetAcquired(bool acquired);
    void ReadMouse(DIMOUSESTATE& state);
    void FillBuffer();                           // the back-end's changes, up to the buffer size

    EPDIDevice      m_kind;
    IPInputBackend& m_backend;
    ULONG           m_refCount = 1;
    bool            m_hasFormat = false;
    bool            m_acquired = false;
    DWORD           m_cooperativeFlags = 0;
    DWORD           m_bufferSize = 0;            // items of buffered data; 0: not buffered
    std::vector<DIDEVICEOBJECTDATA> m_buffer;    // oldest first
    std::vector<DIDEVICEOBJECTDATA> m_incoming;  // reused by FillBuffer
    bool            m_overflow = false;          // changes lost since the last GetDeviceData
    DWORD           m_sequence = 0;              // of the last item buffered
    DWORD           m_axisMode = DIPROPAXISMODE_REL;
    LONG            m_total[3] = {0, 0, 0};      // absolute axis mode: running totals
};
