// PInjectedInputBackend.h - an input back-end whose keys, mouse and failures a test sets.
//
// Installed as the back-end in use while it lives (the previous one comes back after), so a
// test makes one before the devices and lets it go after them. Mouse motion and wheel add up
// until the next read, as a real mouse's do; keys and buttons stay as set, and every change of
// one made while its device is acquired also goes to the buffered data, in order (a press and
// a release between two reads both reach it).
#pragma once
#include "platform/input/IPInputBackend.h"
#include "platform/input/PInputChanges.h"

#include <vector>

class CPInjectedInputBackend : public IPInputBackend {
public:
    CPInjectedInputBackend();                    // installs itself
    ~CPInjectedInputBackend() override;          // restores the previous back-end
    CPInjectedInputBackend(const CPInjectedInputBackend&) = delete;
    CPInjectedInputBackend& operator=(const CPInjectedInputBackend&) = delete;

    void SetKey(int code, bool down);            // code: DirectInput scan code 0..255
    void ReleaseAllKeys();
    void MoveMouse(LONG dx, LONG dy);            // device counts, added up until read
    void TurnWheel(LONG amount);                 // 120 a notch, added up until read
    void SetButton(int button, bool down);       // 0 left, 1 right, 2 middle, 3 side

    // The call answers hr instead of running, the next times calls (-1: until cleared). The
    // first matching entry wins.
    void FailCall(EPDICall call, EPDIDevice device, HRESULT hr, int times = -1);
    void ClearFailures() { m_failures.clear(); }

    bool IsAcquired(EPDIDevice device) const;    // as the devices last reported
    int  GetReadCount(EPDIDevice device) const;  // successful reads so far

    HRESULT Intercept(EPDICall call, EPDIDevice device) override;
    void OnAcquire(EPDIDevice device, bool acquired) override;
    void ReadKeyboard(BYTE keys[256]) override;
    void ReadMouse(DIMOUSESTATE& state) override;
    bool TakeChanges(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out) override;

private:
    struct SPFailure {
        EPDICall   call;
        EPDIDevice device;
        HRESULT    hr;
        int        times;                        // -1: always
    };

    BYTE m_keys[256] = {};
    DIMOUSESTATE m_mouse{};
    bool m_acquired[3] = {false, false, false};  // by EPDIDevice
    int  m_reads[3] = {0, 0, 0};
    std::vector<SPFailure> m_failures;
    CPInputChanges m_changes;
    IPInputBackend* m_previous;
};
