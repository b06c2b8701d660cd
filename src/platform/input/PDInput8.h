// PDInput8.h - the DirectInput 8 interface of the input layer.
//
// The subset of DirectInput 8 that the input task calls, with the platform's names, arguments,
// states and result codes: the DirectInput object makes a system keyboard or a system mouse;
// a device takes a data format and a cooperative level, is acquired, and answers its immediate
// state (256 key bytes indexed by scan code, or the relative mouse record). Objects are
// reference counted like COM objects: whoever receives one owns one reference and gives it
// back with Release; the object is destroyed when the last reference goes.
//
// Where the data comes from is a back-end (IPInputBackend.h): SDL2 in the game, an injected
// state in tests. Besides the immediate state a device offers buffered data (GetDeviceData):
// the key and button changes in the order they came, so a press and release between two
// reads is not lost. Motion and wheel are offered only as immediate state.
#pragma once
#include "base/PWinTypes.h"

#include <cstdint>

using HINSTANCE = void*;
// The input layer accepts any window (HWND), even null.

inline constexpr GUID IID_IDirectInput8A{0x0800};
inline constexpr GUID GUID_SysKeyboard{0x6F1D2B61};
inline constexpr GUID GUID_SysMouse{0x6F1D2B60};
inline constexpr GUID DIPROP_BUFFERSIZE{1};
inline constexpr GUID DIPROP_AXISMODE{2};

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Result codes.
constexpr HRESULT DI_OK                        = S_OK;
constexpr HRESULT DI_NOEFFECT                  = S_FALSE;   // e.g. Acquire on an acquired device
constexpr HRESULT DI_BUFFEROVERFLOW            = S_FALSE;   // buffered data: some changes were lost
constexpr HRESULT DIERR_GENERIC                = E_FAIL;
constexpr HRESULT DIERR_INVALIDPARAM           = E_INVALIDARG;
constexpr HRESULT DIERR_OUTOFMEMORY            = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED            = E_NOTIMPL;
constexpr HRESULT DIERR_NOINTERFACE            = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DIERR_NOAGGREGATION          = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DIERR_DEVICENOTREG           = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTBUFFERED            = static_cast<HRESULT>(0x80040207u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO        = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_NOTACQUIRED            = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_NOTINITIALIZED         = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_INPUTLOST              = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED               = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION  = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);

// Cooperative levels: one of exclusive/non-exclusive and one of foreground/background.
constexpr DWORD DISCL_EXCLUSIVE    = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND   = 0x04;
constexpr DWORD DISCL_BACKGROUND   = 0x08;
constexpr DWORD DISCL_NOWINKEY     = 0x10;

// Property headers; dwHow DIPH_DEVICE (with dwObj 0) addresses the whole device.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPROPAXISMODE_ABS = 1;
constexpr DWORD DIPROPAXISMODE_REL = 0;

struct DIPROPHEADER {
    DWORD dwSize;                                // of the whole property record
    DWORD dwHeaderSize;                          // sizeof(DIPROPHEADER)
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD        dwData;
};

// The immediate state of a mouse: motion and wheel since the previous read (relative axis
// mode) or running totals (absolute mode); a button is down while bit 7 of its byte is set.
// Buttons in order: 0 left, 1 right, 2 middle, 3 the first side button.
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;                                     // wheel: 120 per notch, positive away from the user
    BYTE rgbButtons[4];
};

// The offsets that name a mouse's buttons in its buffered data (their bytes in DIMOUSESTATE).
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON3 = 15;

// One item of buffered data: what changed (a key's scan code, or a mouse button's offset) and
// its new state (bit 7 of dwData set: down), numbered in the order of the changes.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;                           // milliseconds of the system's clock, or 0
    DWORD dwSequence;                            // grows with every item of the device
};

// A device data format, reduced to what tells the two formats apart.
struct DIDATAFORMAT {
    DWORD dwFlags;                               // DIDF_RELAXIS or DIDF_ABSAXIS
    DWORD dwDataSize;                            // bytes of one GetDeviceState
};

constexpr DWORD DIDF_ABSAXIS = 1;
constexpr DWORD DIDF_RELAXIS = 2;

inline constexpr DIDATAFORMAT c_dfDIKeyboard{DIDF_RELAXIS, 256};
inline constexpr DIDATAFORMAT c_dfDIMouse{DIDF_RELAXIS, sizeof(DIMOUSESTATE)};

class IDirectInputDevice8A {
public:
    virtual ULONG AddRef() = 0;                  // the new count
    virtual ULONG Release() = 0;                 // the new count; 0: the device is gone

    // c_dfDIKeyboard for a keyboard, c_dfDIMouse for a mouse; DIERR_INVALIDPARAM for any other
    // (or null), DIERR_ACQUIRED while acquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // DIERR_INVALIDPARAM unless exactly one of exclusive/non-exclusive and one of
    // foreground/background is given.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DI_OK, DI_NOEFFECT when acquired already, DIERR_INVALIDPARAM without a data format.
    virtual HRESULT Acquire() = 0;
    // DI_OK, or DI_NOEFFECT when not acquired.
    virtual HRESULT Unacquire() = 0;
    // Fills size bytes at data: 256 key bytes, or a DIMOUSESTATE. DIERR_NOTACQUIRED when not
    // acquired, DIERR_INVALIDPARAM for a size other than the format's; DIERR_INPUTLOST when the
    // device was taken away, after which it is no longer acquired. On failure data is untouched.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Buffered data: moves up to *count items, oldest first, into data (null: drops them) and
    // sets *count to the number moved. The buffer holds the changes made while the device is
    // acquired, at most DIPROP_BUFFERSIZE of them; unacquiring empties it. flags must be 0.
    // DI_OK; DI_BUFFEROVERFLOW when changes were lost because the buffer was full;
    // DIERR_NOTACQUIRED; DIERR_NOTBUFFERED while the buffer size is 0; DIERR_INVALIDPARAM for an
    // item size other than sizeof(DIDEVICEOBJECTDATA), a null count or flags; DIERR_INPUTLOST
    // as GetDeviceState.
    virtual HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    // DIPROP_BUFFERSIZE (any device) and DIPROP_AXISMODE (mouse) as a DIPROPDWORD for the
    // whole device. DIERR_ACQUIRED while acquired, DIERR_INVALIDPARAM for a bad header,
    // DIERR_UNSUPPORTED for another property.
    virtual HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) = 0;
    // The event signalled on new data (nothing here ever signals or waits on it); null turns
    // notification off. DIERR_ACQUIRED while acquired.
    virtual HRESULT SetEventNotification(HANDLE event) = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};

class IDirectInput8A {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // GUID_SysKeyboard or GUID_SysMouse; the device comes with one reference.
    // DIERR_DEVICENOTREG for another id, DIERR_INVALIDPARAM for a null out-pointer,
    // DIERR_NOAGGREGATION for an outer object.
    virtual HRESULT CreateDevice(const GUID& device, IDirectInputDevice8A** out, void* outer) = 0;

protected:
    virtual ~IDirectInput8A() = default;
};

// Creates the DirectInput object on the input back-end in use (IPInputBackend.h), with one
// reference, into *out (an IDirectInput8A*). DIERR_OLDDIRECTINPUTVERSION below and
// DIERR_BETADIRECTINPUTVERSION above version 0x0800, DIERR_NOINTERFACE for another interface,
// DIERR_NOAGGREGATION for an outer object, DIERR_INVALIDPARAM for a null out-pointer. The
// instance handle is not used.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out, void* outer);
