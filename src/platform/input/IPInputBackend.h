// IPInputBackend.h - where the DirectInput stand-in takes its keys and mouse from.
//
// The devices of PDInput8.h keep the platform's rules (data formats, acquisition, result
// codes) and ask the back-end in use for the data: the state now, and the key and button
// changes in the order they came (for the buffered data). Two back-ends exist: SDL2 (the game's,
// PSdlInputBackend.h) and an injected state for tests (PInjectedInputBackend.h). A back-end
// may also impose a failure on any call, which the devices answer before doing anything.
#pragma once
#include "platform/input/PDInput8.h"

#include <vector>

// The object a call addresses (CreateDevice: the device asked for; Input when it is neither).
enum class EPDIDevice { Input, Keyboard, Mouse };

// The calls of the stand-in, for failures imposed by a back-end.
enum class EPDICall {
    Create,                                      // DirectInput8Create
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    Acquire,
    Unacquire,
    GetDeviceState,
    GetDeviceData,
    SetProperty,
    SetEventNotification,
};

class IPInputBackend {
public:
    virtual ~IPInputBackend() = default;

    // A failure code to answer in place of the call, or DI_OK to let it run.
    virtual HRESULT Intercept(EPDICall call, EPDIDevice device) { return DI_OK; }
    // The device became acquired (true) or let go (false); called on changes only.
    virtual void OnAcquire(EPDIDevice device, bool acquired) {}
    // The 256 key bytes by DirectInput scan code, bit 7 set while down.
    virtual void ReadKeyboard(BYTE keys[256]) = 0;
    // Motion and wheel since the previous read (then consumed), and the buttons now.
    virtual void ReadMouse(DIMOUSESTATE& state) = 0;
    // The device's key (scan code) or button (DIMOFS_BUTTON0..3) changes made while it was
    // acquired, since the previous call (then consumed), appended to out oldest first; true
    // when some were lost.
    virtual bool TakeChanges(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out) = 0;
};

// The back-end in use: the one installed, otherwise the SDL back-end (made on first use).
IPInputBackend& GetInputBackend();
// Installs a back-end (null restores the SDL one); answers the previous installed one or null.
// Devices keep the back-end they were made on, so it must outlive them.
IPInputBackend* SetInputBackend(IPInputBackend* backend);
