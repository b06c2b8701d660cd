/*
 * Exercises the DirectInput 8 layer against CPInjectedInputBackend, which stands in for the
 * keyboard and mouse. Creation refuses bad versions, interfaces and aggregation, and only the
 * system keyboard and mouse can be made. A device needs a data format before Acquire, and its
 * format, buffer size and notification change only while unacquired. Tests feed keys, buttons,
 * motion and failures through the backend and read them back with GetDeviceState or GetDeviceData.
 * A lost-input failure unacquires the device. The last test covers error names and the DXError log
 * line.
 */
#include "platform/PDXError.h"
#include "platform/input/PDIError.h"
#include "platform/input/PDInput8.h"
#include "platform/input/PInjectedInputBackend.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Creates the ANSI interface with a null instance. The result is only EXPECTed, so a failed
// creation lets the test go on with whatever the call left in out, which starts null.
IDirectInput8A* CreateInput()
{
    void* out = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
    return static_cast<IDirectInput8A*>(out);
}

// The header gives both sizes, object 0 and DIPH_DEVICE, so the property addresses the whole
// device. The properties test alters dwHow to build a bad header.
DIPROPDWORD Dword(DWORD value)
{
    DIPROPDWORD p{};
    p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    p.dwData = value;
    return p;
}

TEST(DirectInput8Create, RefusesWrongVersionInterfaceAndAggregation)
{
    CPInjectedInputBackend backend;
    int outer = 0;
    // out starts non-null, so the check in the loop shows each failing call writes null to it.
    void* out = reinterpret_cast<void*>(1);
    const struct { DWORD version; GUID iid; void** out; void* outer; HRESULT expected; } cases[] = {
        {0x0700, IID_IDirectInput8A, &out, nullptr, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, IID_IDirectInput8A, &out, nullptr, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, GUID_SysMouse, &out, nullptr, DIERR_NOINTERFACE},
        {0x0800, IID_IDirectInput8A, &out, &outer, DIERR_NOAGGREGATION},
        {0x0800, IID_IDirectInput8A, nullptr, nullptr, DIERR_INVALIDPARAM},
    };
    for (const auto& c : cases) {
        // 0x0700 and 0x0900 lie below and above 0x0800. The mouse GUID names a device, not an
        // interface, and any outer object is refused.
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, c.iid, c.out, c.outer), c.expected)
            << std::hex << c.version;
        EXPECT_EQ(out, nullptr);                 // a failed call leaves no object behind
    }
}

TEST(DirectInput8, CreatesOnlyTheSystemKeyboardAndMouse)
{
    CPInjectedInputBackend backend;
    IDirectInput8A* input = CreateInput();
    ASSERT_NE(input, nullptr);
    IDirectInputDevice8A* device = nullptr;
    // An unknown GUID is refused with DIERR_DEVICENOTREG and no device comes back.
    EXPECT_EQ(input->CreateDevice(GUID{42}, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
    EXPECT_EQ(input->Release(), 0u);             // the device outlives the DirectInput object
    EXPECT_EQ(device->Release(), 0u);
}

// Creates the interface and both devices before each test, and an ASSERT failure in SetUp skips
// the body. TearDown releases the devices before the interface. Its null checks cover a SetUp that
// stopped early and a test that released a device itself.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = CreateInput();
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    }
    void TearDown() override
    {
        if (keyboard) keyboard->Release();
        if (mouse) mouse->Release();
        if (input) input->Release();
    }
    // Declared first, so it is built before SetUp creates the devices and destroyed after TearDown
    // releases them.
    CPInjectedInputBackend backend;
    IDirectInput8A*        input = nullptr;
    IDirectInputDevice8A*  keyboard = nullptr;
    IDirectInputDevice8A*  mouse = nullptr;
};

TEST_F(DeviceTest, KeepsThePlatformRulesOfFormatLevelAndAcquisition)
{
    BYTE keys[256];
    DIMOUSESTATE state;
    // Reading before Acquire is refused. Acquire needs a data format, and the keyboard accepts
    // only the keyboard format.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);           // no data format yet
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    // Exclusive and nonexclusive together are refused, and so is a level with neither a foreground
    // nor a background flag. A null window is accepted.
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);

    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Unacquiring an unacquired device and acquiring twice are no-ops, reported as DI_NOEFFECT.
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Keyboard));
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), &state), DIERR_INVALIDPARAM); // wrong size
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), nullptr), DIERR_INVALIDPARAM);

    // The state array holds 0x80 for a key that is down and 0 for one that is up.
    backend.SetKey(0x39, true);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[0x39], 0x80);
    EXPECT_EQ(keys[0x38], 0);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Keyboard));
}

TEST_F(DeviceTest, LostInputUnacquiresAndLeavesTheBufferAlone)
{
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    backend.MoveMouse(5, -3);
    // The next mouse GetDeviceState is made to fail with DIERR_INPUTLOST while a motion of (5, -3)
    // is waiting.
    backend.FailCall(EPDICall::GetDeviceState, EPDIDevice::Mouse, DIERR_INPUTLOST, 1);

    DIMOUSESTATE state;
    // Filling with 0x5A shows the failed read wrote nothing into the caller's buffer.
    std::memset(&state, 0x5A, sizeof(state));
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(state.lX, 0x5A5A5A5A);
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Mouse));
    // The loss unacquired the device, so this read fails on acquisition, not on the injected
    // error.
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);

    ASSERT_EQ(mouse->Acquire(), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 5);                      // motion waits for the next good read
    EXPECT_EQ(state.lY, -3);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);                      // and is read once
}

TEST_F(DeviceTest, PropertiesAndTheAbsoluteAxisMode)
{
    // The keyboard has no axes, so DIPROP_AXISMODE is unsupported there. dwHow 1 or a null header
    // is refused.
    const DIPROPDWORD two = Dword(2);
    const DIPROPDWORD absolute = Dword(DIPROPAXISMODE_ABS);
    DIPROPDWORD badHeader = Dword(2);
    badHeader.diph.dwHow = 1;
    EXPECT_EQ(keyboard->SetProperty(DIPROP_AXISMODE, &absolute.diph), DIERR_UNSUPPORTED);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &badHeader.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &two.diph), DI_OK);
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &absolute.diph), DI_OK);

    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &two.diph), DIERR_ACQUIRED);
    EXPECT_EQ(mouse->SetEventNotification(nullptr), DIERR_ACQUIRED);
    DIMOUSESTATE state;
    // Two frames each move by (10, 1) and are read at once. In absolute mode the second read gives
    // 20 and 2, not the last move alone.
    for (int frame = 0; frame < 2; ++frame) {
        backend.MoveMouse(10, 1);
        ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    }
    EXPECT_EQ(state.lX, 20);                     // running totals
    EXPECT_EQ(state.lY, 2);
}

TEST_F(DeviceTest, BufferedDataKeepsTheChangesInOrderUpToTheBufferSize)
{
    DIDEVICEOBJECTDATA items[8];
    DWORD count = 8;
    const DWORD item = sizeof(DIDEVICEOBJECTDATA);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Not acquired is checked before not buffered. With no buffer size set, the acquired read
    // gives DIERR_NOTBUFFERED.
    EXPECT_EQ(mouse->GetDeviceData(item, items, &count, 0), DIERR_NOTACQUIRED);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->GetDeviceData(item, items, &count, 0), DIERR_NOTBUFFERED);
    // The buffer size can only change while unacquired, so the mouse is let go first.
    mouse->Unacquire();
    const DIPROPDWORD three = Dword(3);
    ASSERT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &three.diph), DI_OK);
    backend.SetButton(0, true);                  // while not acquired: not the game's
    backend.SetButton(0, false);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(mouse->GetDeviceData(item - 1, items, &count, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->GetDeviceData(item, items, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse->GetDeviceData(item, items, &count, 1), DIERR_INVALIDPARAM);
    // The press and release made while unacquired were not buffered, so the read returns 0 items.
    ASSERT_EQ(mouse->GetDeviceData(item, items, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);

    backend.SetButton(1, true);                  // four changes between two reads, three kept
    backend.SetButton(1, false);
    backend.SetButton(0, true);
    backend.SetButton(0, false);
    count = 2;
    // A buffer of 3 keeps button 1 down, button 1 up and button 0 down, and the button 0 release
    // is lost. Asking for 2 gives the oldest two, and DI_BUFFEROVERFLOW reports the lost change.
    ASSERT_EQ(mouse->GetDeviceData(item, items, &count, 0), DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 2u);
    // DIMOFS_BUTTON0 + 1 is button 1's offset. 0x80 means pressed, 0 released, and the sequence
    // numbers rise with time.
    EXPECT_EQ(items[0].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(items[0].dwData, 0x80u);
    EXPECT_EQ(items[1].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(items[1].dwData, 0u);
    EXPECT_LT(items[0].dwSequence, items[1].dwSequence);
    count = 8;
    ASSERT_EQ(mouse->GetDeviceData(item, items, &count, 0), DI_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(items[0].dwOfs, DIMOFS_BUTTON0);
    EXPECT_EQ(items[0].dwData, 0x80u);

    // The keyboard's changes by scan code; unacquiring empties the buffer, a lost device too.
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &three.diph), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    backend.SetKey(0x11, true);
    backend.SetKey(0x11, true);                  // no change: nothing buffered
    count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(item, items, &count, 0), DI_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(items[0].dwOfs, 0x11u);
    backend.SetKey(0x11, false);
    keyboard->Unacquire();
    keyboard->Acquire();
    count = 8;
    // A null item array with a count of 8 still returns DI_OK. The count of 0 shows the release
    // made before Unacquire was dropped.
    ASSERT_EQ(keyboard->GetDeviceData(item, nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    backend.SetKey(0x11, true);
    // A lost-input failure injected into GetDeviceData unacquires the device just as it does for
    // GetDeviceState.
    backend.FailCall(EPDICall::GetDeviceData, EPDIDevice::Keyboard, DIERR_INPUTLOST, 1);
    EXPECT_EQ(keyboard->GetDeviceData(item, items, &count, 0), DIERR_INPUTLOST);
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Keyboard));
}

TEST_F(DeviceTest, ReleasingAnAcquiredDeviceLetsItGo)
{
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // AddRef then Release leaves one reference, and the device stays acquired. The final Release
    // unacquires it in the backend.
    mouse->AddRef();
    EXPECT_EQ(mouse->Release(), 1u);
    EXPECT_TRUE(backend.IsAcquired(EPDIDevice::Mouse));
    EXPECT_EQ(mouse->Release(), 0u);
    // Set to null so TearDown does not release the freed device.
    mouse = nullptr;
    EXPECT_FALSE(backend.IsAcquired(EPDIDevice::Mouse));
}

TEST(DIError, NamesDescribesAndReportsCodes)
{
    // An unknown code comes back as its hex value, with Unknown error. as its description.
    RegisterInputErrorStrings();
    EXPECT_STREQ(DXGetErrorString9A(DIERR_INPUTLOST), "DIERR_INPUTLOST");
    EXPECT_STREQ(DXGetErrorString9A(DIERR_NOTACQUIRED), "DIERR_NOTACQUIRED");
    EXPECT_STREQ(DXGetErrorString9A(static_cast<HRESULT>(0x80071234u)), "0x80071234");
    EXPECT_STREQ(DXGetErrorDescription9A(static_cast<HRESULT>(0x80071234u)), "Unknown error.");

    CPLogCapture log;
    // LogDXError returns the code it was given and logs one entry: the place, the line number, the
    // code's name and its description, each followed by a newline.
    EXPECT_EQ(LogDXError("Input\\NInput", 127, DIERR_OTHERAPPHASPRIO), DIERR_OTHERAPPHASPRIO);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], std::string("DXError if Input\\NInput on line 127\nDIERR_OTHERAPPHASPRIO\n") +
                                  DXGetErrorDescription9A(DIERR_OTHERAPPHASPRIO) + "\n");
}

} // namespace
