// PSdlInputBackend.h - the game's input back-end: keyboard and mouse from SDL2.
//
// Hooks into the SDL window's input events (CPSdlWindow::SetInputObserver), which the window
// drains every pass of the main loop. Keys are kept by SDL scan code and reported by
// DirectInput scan code (PSdlScanCodes.h); mouse motion and wheel are summed from the events
// until the next read, so no event of a frame is lost; the wheel counts 120 per notch. Key and
// button changes are also kept in order for the devices' buffered data, so a tap or a click
// shorter than a frame still reaches the game.
// While the mouse is acquired SDL's relative mouse mode is on: the system cursor is hidden
// and held in the window, and motion keeps coming at the window's edges.
#pragma once
#include "platform/input/IPInputBackend.h"
#include "platform/input/PInputChanges.h"

#include <array>

union SDL_Event;

class CPSdlInputBackend : public IPInputBackend {
public:
    CPSdlInputBackend();                         // installs itself as the window's input observer
    ~CPSdlInputBackend() override;               // removes the observer

    void OnAcquire(EPDIDevice device, bool acquired) override;
    void ReadKeyboard(BYTE keys[256]) override;
    void ReadMouse(DIMOUSESTATE& state) override;
    bool TakeChanges(EPDIDevice device, std::vector<DIDEVICEOBJECTDATA>& out) override;

    // Takes one keyboard, mouse button, motion or wheel event; others are ignored.
    void OnEvent(const SDL_Event& event);

    static constexpr int kScancodeCount = 512;   // SDL_NUM_SCANCODES

private:
    void OnButton(int sdlButton, bool down, DWORD time);
    void OnKey(int sdlScancode, bool down, DWORD time);

    std::array<bool, kScancodeCount> m_down{};   // by SDL scan code
    LONG m_motionX = 0;                          // summed since the last read
    LONG m_motionY = 0;
    LONG m_wheel = 0;
    BYTE m_buttons[4] = {0, 0, 0, 0};            // DirectInput order, 0x80 while down
    CPInputChanges m_changes;
};
