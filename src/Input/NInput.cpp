#include "Input/NInput.h"

#include "script/IPCommandSink.h"
#include "Input/IPMouseRouter.h"
#include "Input/PDefaultActions.h"
#include "Input/PFieldQuote.h"
#include "Input/PKeyNames.h"
#include "core/PConfig.h"
#include "core/PKernel.h"
#include "base/PLog.h"
#include "platform/IPAppWindow.h"
#include "platform/PDXError.h"
#include "platform/input/PDIError.h"
#include "platform/input/PDInput8.h"
#include "script/PScriptManager.h"

#include <cstring>
#include <new>

namespace {

const char kSource[] = "Input\\NInput";          // the source named by DXError reports
const char kListeners[] = "action_listener";
const char kKeyAction[] = "key_action";

constexpr BYTE kDown = 0x80;

// True when hr succeeded; otherwise reports the failed start-up step.
bool Check(HRESULT hr, int step)
{
    if (SUCCEEDED(hr))
        return true;
    LogDXError(kSource, step, hr);
    return false;
}

DIPROPDWORD WholeDeviceDword(DWORD value)
{
    DIPROPDWORD property{};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = value;
    return property;
}

void* AppWindowHandle()
{
    CPKernel* kernel = CPKernel::GetInstance();
    IPAppWindow* window = kernel ? kernel->GetWindow() : nullptr;
    return window ? window->GetNativeHandle() : nullptr;
}

// The fixed direction keys: W A S D, numeric pad 8 4 2 6 and the arrows. Null for other codes.
const char* DirectionOf(int code)
{
    switch (code) {
    case 0x11: case 0x48: case 0xC8: return "up";
    case 0x1E: case 0x4B: case 0xCB: return "left";
    case 0x1F: case 0x50: case 0xD0: return "down";
    case 0x20: case 0x4D: case 0xCD: return "right";
    default:                         return nullptr;
    }
}

// One axis of the cursor: a move towards the far edge stops at size - 1, any other at 0.
float MoveAxis(float position, float delta, int size)
{
    const float moved = position + delta;
    if (delta > 0.0f) {
        const float last = static_cast<float>(size - 1);
        return moved < last ? moved : last;
    }
    return moved > 0.0f ? moved : 0.0f;
}

} // namespace

CNInput::CNInput()
{
    m_bindings.SetDefaults(kDefaultActions);
}

CNInput::~CNInput()
{
    ReleaseDevices();
}

bool CNInput::Start()
{
    if (IsRunning())
        return false;
    if (FAILED(LoadActions(kActionsFile)))
        return false;
    ReleaseDevices();                            // a start after a stop makes fresh devices
    if (!CreateDevices())
        return false;
    return IPTask::Start();
}

// The start-up steps, numbered as their failures are reported (the keyboard's buffer, 131, is
// a step of this game's). Nothing waits on the mouse's notification, so no event is made for it.
bool CNInput::CreateDevices()
{
    void* window = AppWindowHandle();
    void* created = nullptr;
    if (!Check(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), 122))
        return false;
    m_input = static_cast<IDirectInput8A*>(created);

    const DIPROPDWORD bufferSize = WholeDeviceDword(kBufferedChanges);
    if (!Check(m_input->CreateDevice(GUID_SysKeyboard, &m_keyboard, nullptr), 124) ||
        !Check(m_keyboard->SetDataFormat(&c_dfDIKeyboard), 125) ||
        !Check(m_keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), 126) ||
        !Check(m_keyboard->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph), 131) ||
        !Check(m_keyboard->Acquire(), 127))
        return false;

    const DIPROPDWORD axisMode = WholeDeviceDword(DIPROPAXISMODE_REL);
    return Check(m_input->CreateDevice(GUID_SysMouse, &m_mouse, nullptr), 128) &&
           Check(m_mouse->SetDataFormat(&c_dfDIMouse), 129) &&
           Check(m_mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), 130) &&
           Check(m_mouse->SetEventNotification(nullptr), 137) &&
           Check(m_mouse->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph), 146) &&
           Check(m_mouse->SetProperty(DIPROP_AXISMODE, &axisMode.diph), 154) &&
           Check(m_mouse->Acquire(), 156);
}

void CNInput::ReleaseDevices()
{
    if (!m_input)
        return;
    for (IDirectInputDevice8A** device : {&m_keyboard, &m_mouse}) {
        if (*device) {
            (*device)->Unacquire();
            (*device)->Release();
            *device = nullptr;
        }
    }
    m_input->Release();
    m_input = nullptr;
}

int CNInput::Acquire()
{
    for (IDirectInputDevice8A* device : {m_mouse, m_keyboard}) {
        if (!device)
            continue;
        if (g_appActive)
            device->Acquire();
        else
            device->Unacquire();
    }
    return 0;
}

void CNInput::GetCursorPos(int& x, int& y) const
{
    x = static_cast<int>(m_cursorX);
    y = static_cast<int>(m_cursorY);
}

void CNInput::Execute()
{
    Acquire();
    DIMOUSESTATE mouse;
    const bool mouseRead = ReadMouse(mouse);
    if (mouse.lZ != 0)
        SendKeyAction(mouse.lZ > 0 ? "prev_weapon" : "next_weapon", false);

    const float oldX = m_cursorX;
    const float oldY = m_cursorY;
    MoveCursor(mouse);
    ReportButtons(mouse, mouseRead);
    if (m_cursorX != oldX || m_cursorY != oldY)
        if (IPMouseRouter* router = GetMouseRouter())
            router->OnMouseMove(m_cursorX, m_cursorY);

    ReportKeys(ReadKeyboard());
}

// A failed read (device lost or not acquired) yields no motion, no wheel and the buttons as
// they were, so nothing is pressed or released by it.
bool CNInput::ReadMouse(DIMOUSESTATE& state)
{
    const HRESULT hr = m_mouse ? m_mouse->GetDeviceState(sizeof(state), &state) : DIERR_NOTINITIALIZED;
    if (hr == DIERR_INPUTLOST)
        Acquire();
    if (SUCCEEDED(hr))
        return true;
    state = DIMOUSESTATE{};
    for (int b = 0; b < 3; ++b)
        state.rgbButtons[b] = m_buttons[b] ? kDown : 0;
    return false;
}

void CNInput::MoveCursor(const DIMOUSESTATE& state)
{
    const float factor = 1.0f + g_mouse;         // read every frame: the options change it
    m_cursorX = MoveAxis(m_cursorX, static_cast<float>(state.lX) * factor, g_screenWidth);
    m_cursorY = MoveAxis(m_cursorY, static_cast<float>(state.lY) * factor, g_screenHeight);
}

int CNInput::TakeChanges(IDirectInputDevice8A* device, DIDEVICEOBJECTDATA* changes)
{
    DWORD count = kBufferedChanges;
    const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0);
    return FAILED(hr) ? 0 : int(count);
}

// The buffered presses and releases in their order, then the state read for what the buffer
// lost (or a device without one).
void CNInput::ReportButtons(const DIMOUSESTATE& state, bool read)
{
    if (read) {
        DIDEVICEOBJECTDATA changes[kBufferedChanges];
        const int count = TakeChanges(m_mouse, changes);
        for (int i = 0; i < count; ++i) {
            const DWORD button = changes[i].dwOfs - DIMOFS_BUTTON0;
            if (button < 3)
                ReportButton(int(button), (changes[i].dwData & kDown) != 0);
        }
    }
    for (int b = 0; b < 3; ++b)
        ReportButton(b, (state.rgbButtons[b] & kDown) != 0);
}

void CNInput::ReportButton(int button, bool down)
{
    static const char* const kButtonNames[3] = {"mouse0", "mouse1", "mouse2"};
    if (down == m_buttons[button])
        return;
    m_buttons[button] = down;
    if (IPMouseRouter* router = GetMouseRouter()) {
        if (down)
            router->OnMouseDownAll(button, m_cursorX, m_cursorY);
        else
            router->OnMouseUpAll(button, m_cursorX, m_cursorY);
    }
    SendKeyAction(kButtonNames[button], down);
}

// A failed read leaves the keys as they were, so the frame reports no key.
bool CNInput::ReadKeyboard()
{
    BYTE keys[256];
    const HRESULT hr = m_keyboard ? m_keyboard->GetDeviceState(sizeof(keys), keys) : DIERR_NOTINITIALIZED;
    if (hr == DIERR_INPUTLOST)
        m_keyboard->Acquire();
    if (FAILED(hr))
        return false;
    std::memcpy(m_keys, keys, sizeof(m_keys));
    return true;
}

// The buffered changes in their order, then, by ascending scan code, what the state read shows
// beyond them.
void CNInput::ReportKeys(bool read)
{
    bool released = false;
    if (read) {
        DIDEVICEOBJECTDATA changes[kBufferedChanges];
        const int count = TakeChanges(m_keyboard, changes);
        for (int i = 0; i < count; ++i)
            if (changes[i].dwOfs < 256)
                released = ReportKeyChange(int(changes[i].dwOfs), (changes[i].dwData & kDown) != 0) || released;
    }
    for (int code = 0; code < 256; ++code)
        released = ReportKeyChange(code, (m_keys[code] & kDown) != 0) || released;
    if (released)
        SendToScript("main", "any_key", "");
}

bool CNInput::ReportKeyChange(int code, bool down)
{
    if (((m_reportedKeys[code] & kDown) != 0) == down)
        return false;
    m_reportedKeys[code] = down ? kDown : 0;
    if (!down && m_assignMode) {
        m_assignMode = false;
        SendToCategory("interface", "key_assign", QuoteField(GetKeyName(code), ','));
    }
    ReportKey(code, down);
    return !down;
}

// The key's bound action (while the actions are enabled), then its direction, if any.
void CNInput::ReportKey(int code, bool pressed)
{
    const SPKeyBinding& slot = m_bindings.GetSlot(code);
    if (m_enabled && slot.bound)
        SendKeyAction(slot.text, pressed);
    if (const char* direction = DirectionOf(code))
        SendKeyAction(direction, pressed);
}

void CNInput::SendKeyAction(const std::string& name, bool pressed)
{
    SendToCategory(kListeners, kKeyAction, QuoteField(name, ',') + (pressed ? ",1" : ",0"));
}

IPCommandSink* CNInput::GetSink() const
{
    if (m_sink)
        return m_sink;
    return GetScriptManager();
}

void CNInput::SendToCategory(const std::string& category, const std::string& command, const std::string& params)
{
    if (IPCommandSink* sink = GetSink())
        sink->SendCommandToCategory(category, command, params);
}

void CNInput::SendToScript(const std::string& script, const std::string& command, const std::string& params)
{
    if (IPCommandSink* sink = GetSink())
        sink->SendCommand(script, command, params);
}

HRESULT CNInput::LoadActions(const std::string& fileName)
{
    return m_bindings.Load(fileName);
}

void CNInput::SetAction(const std::string& label, const std::string& keyName)
{
    m_bindings.SetAction(label, keyName);
}

HRESULT CNInput::WriteActionsFile()
{
    if (!m_bindings.IsLoaded()) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: no key bindings were loaded; [%s] is left as it is", kActionsFile);
        return S_FALSE;
    }
    const HRESULT hr = m_bindings.Save(kActionsFile);
    if (FAILED(hr))
        return hr;
    try {
        return LoadActions(kActionsFile);
    } catch (const std::bad_alloc&) {            // a script's step had no memory left for the file
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input,
                        "Input: [%s] is written; reading it back ran out of memory, so the bindings stay as they were",
                        kActionsFile);
        return E_OUTOFMEMORY;
    }
}

HRESULT CNInput::SaveChangedActions()
{
    return m_bindings.IsLoaded() ? m_bindings.SaveChanged(kActionsFile) : S_FALSE;
}
