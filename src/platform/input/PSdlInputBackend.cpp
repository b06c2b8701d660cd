/*
 * Turns the SDL events the window passes to OnEvent into device state. It keeps key downs by SDL
 * scan code, sums mouse motion and wheel until ReadMouse, and holds buttons in DirectInput order.
 * Key and button changes are queued in a CPInputChanges for TakeChanges. The constructor registers
 * a lambda capturing this on the window, and the destructor clears it. OnAcquire for the mouse
 * also drops pending motion and switches SDL's relative mouse mode.
 */
#include "platform/input/PSdlInputBackend.h"

#include "base/PLog.h"
#include "platform/PSdlWindow.h"
#include "platform/input/PSdlScanCodes.h"

#include <SDL.h>

#include <cstring>

// m_down is sized by kScancodeCount, so the assert keeps OnKey's range check matching SDL's scan
// code range.
static_assert(CPSdlInputBackend::kScancodeCount == SDL_NUM_SCANCODES, "scan code range");

namespace {

constexpr LONG kWheelDelta = 120;                // one notch of the wheel

// DirectInput's button index of an SDL button: left 0, right 1, middle 2, first side button
// 3; -1 for the others.
int DirectInputButton(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:   return 0;
    case SDL_BUTTON_RIGHT:  return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1:     return 3;
    default:                return -1;
    }
}

void SetRelativeMouse(bool on)
{
    // Without the video subsystem the mode is left alone.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Skips the call when the mode is already as asked, so repeated acquires do not toggle it.
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) == on)
        return;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: relative mouse mode not available: %s", SDL_GetError());
}

} // namespace

CPSdlInputBackend::CPSdlInputBackend()
{
    CPSdlWindow::SetInputObserver([this](const SDL_Event& event) { OnEvent(event); });
}

CPSdlInputBackend::~CPSdlInputBackend()
{
    CPSdlWindow::SetInputObserver(nullptr);
}

void CPSdlInputBackend::OnAcquire(EPDIDevice device, bool acquired)
{
    m_changes.SetAcquired(device, acquired);
    if (device != EPDIDevice::Mouse)
        return;
    m_motionX = m_motionY = m_wheel = 0;         // motion from before is not the game's
    SetRelativeMouse(acquired);
}

void CPSdlInputBackend::ReadKeyboard(BYTE keys[256])
{
    std::memset(keys, 0, 256);
    // The key bytes are rebuilt from m_down on each read. SDL scan codes that share a DirectInput
    // code mark the same byte, and keys whose code is 0 are left out.
    for (int code = 0; code < kScancodeCount; ++code)
        if (m_down[code])
            if (const BYTE dik = SdlScancodeToDik(code))
                keys[dik] = 0x80;
}

void CPSdlInputBackend::ReadMouse(DIMOUSESTATE& state)
{
    state.lX = m_motionX;
    state.lY = m_motionY;
    state.lZ = m_wheel;
    std::memcpy(state.rgbButtons, m_buttons, sizeof(m_buttons));
    // Unlike the buttons, motion and wheel restart from zero, so each read reports only what came
    // since the one before.
    m_motionX = m_motionY = m_wheel = 0;
}

bool CPSdlInputBackend::TakeChanges(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out)
{
    return m_changes.Take(device, out);
}

void CPSdlInputBackend::OnButton(int sdlButton, bool down, DWORD time)
{
    const int button = DirectInputButton(sdlButton);
    // Buttons outside the four, and presses of a button already down, change nothing.
    if (button < 0 || ((m_buttons[button] & 0x80) != 0) == down)
        return;
    m_buttons[button] = down ? 0x80 : 0;
    m_changes.Record(EPDIDevice::Mouse, DIMOFS_BUTTON0 + DWORD(button), down, time);
}

// A key's repeats change nothing and are not kept.
void CPSdlInputBackend::OnKey(int sdlScancode, bool down, DWORD time)
{
    if (sdlScancode < 0 || sdlScancode >= kScancodeCount || m_down[sdlScancode] == down)
        return;
    m_down[sdlScancode] = down;
    // A key without a DirectInput code is still tracked in m_down, but no change is queued for it.
    if (const BYTE dik = SdlScancodeToDik(sdlScancode))
        m_changes.Record(EPDIDevice::Keyboard, dik, down, time);
}

void CPSdlInputBackend::OnEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.timestamp);
        break;
    case SDL_MOUSEMOTION:
        m_motionX += event.motion.xrel;
        m_motionY += event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.timestamp);
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped direction has its sign undone: y = 1 flipped counts as -1, so m_wheel drops by
        // 120.
        const LONG notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        m_wheel += notches * kWheelDelta;
        break;
    }
    default:
        break;
    }
}
