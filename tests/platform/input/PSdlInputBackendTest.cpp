/*
 * Checks the SDL input backend: the table from SDL scan codes to DirectInput key codes, and how
 * events given to OnEvent become the keyboard array and mouse state that ReadKeyboard and
 * ReadMouse return. Key and button states persist across reads, while motion and wheel add up
 * until a read takes them. Acquiring the mouse drops motion made before it. The last test pushes
 * events into the SDL queue and expects them in the backend after the window pumps.
 */
#include "Input/PKeyNames.h"
#include "platform/PSdlWindow.h"
#include "platform/input/PSdlInputBackend.h"
#include "platform/input/PSdlScanCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each helper zero-initialises an event and sets only its type and the fields the tests vary.
SDL_Event KeyEvent(SDL_Scancode code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    return event;
}

SDL_Event ButtonEvent(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    return event;
}

SDL_Event WheelEvent(Sint32 notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = direction;
    return event;
}

SDL_Event MotionEvent(Sint32 dx, Sint32 dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

TEST(SdlScanCodes, KeepNumericPadArrowsAndLeftRightModifiersApart)
{
    // Arrows and editing keys differ from their numeric-pad twins, as do main and pad Enter, slash
    // and minus. Left and right modifiers get separate codes, and unknown and KP_00 give 0.
    const struct { SDL_Scancode sdl; int dik; } cases[] = {
        {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_KP_00, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlScancodeToDik(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
    // Values out of range, below 0 or at the table size, give 0.
    EXPECT_EQ(SdlScancodeToDik(-1), 0);
    EXPECT_EQ(SdlScancodeToDik(SDL_NUM_SCANCODES), 0);
}

// Every named key a PC keyboard has can be pressed; only keys of old Japanese keyboards that
// SDL does not report stay out of reach.
TEST(SdlScanCodes, ReachEveryNamedKey)
{
    std::set<int> reached;
    // Gathers every code that any SDL scan code produces, 0 included.
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl)
        reached.insert(SdlScancodeToDik(sdl));
    const std::set<std::string> unreachable = {"@", ":", "_", "Kanji", "Ax", "Unlabeled"};
    for (int code = 1; code < kKeyNameCount; ++code) {
        const std::string name = GetKeyName(code);
        if (name == "undefined")
            continue;
        // A named key must be reached exactly when it is not listed as unreachable, so a listed
        // key that becomes reachable fails too.
        EXPECT_EQ(reached.count(code) == 1, unreachable.count(name) == 0) << name;
    }
}

TEST(SdlInputBackend, KeysFollowEventsByDirectInputCode)
{
    CPSdlInputBackend backend;
    backend.OnEvent(KeyEvent(SDL_SCANCODE_KP_8, true));
    backend.OnEvent(KeyEvent(SDL_SCANCODE_RCTRL, true));
    backend.OnEvent(KeyEvent(SDL_SCANCODE_A, true));
    backend.OnEvent(KeyEvent(SDL_SCANCODE_A, false));
    BYTE keys[256];
    backend.ReadKeyboard(keys);
    // KP_8 and RCTRL are down at 0x48 and 0x9D. A went down and up, so it reads 0 like every other
    // code.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(keys[code], code == 0x48 || code == 0x9D ? 0x80 : 0) << std::hex << code;

    // Two SDL keys on one code: the code is down while either is.
    backend.OnEvent(KeyEvent(SDL_SCANCODE_BACKSLASH, true));
    backend.OnEvent(KeyEvent(SDL_SCANCODE_NONUSHASH, true));
    backend.OnEvent(KeyEvent(SDL_SCANCODE_BACKSLASH, false));
    backend.ReadKeyboard(keys);
    // BACKSLASH and NONUSHASH both give 0x2B. With NONUSHASH still held, releasing BACKSLASH
    // leaves the code down.
    EXPECT_EQ(keys[0x2B], 0x80);
}

TEST(SdlInputBackend, MouseSumsMotionAndWheelUntilReadAndKeepsButtons)
{
    CPSdlInputBackend backend;
    backend.OnEvent(MotionEvent(3, -2));
    backend.OnEvent(MotionEvent(4, 1));
    backend.OnEvent(WheelEvent(1));
    backend.OnEvent(WheelEvent(2));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_LEFT, true));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_RIGHT, true));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_X1, true));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_X2, true));   // no place in the record

    DIMOUSESTATE state{};
    // Motion sums to (3 + 4, -2 + 1) = (7, -1), and three notches at 120 each give an lZ of 360.
    // X1 takes the fourth button slot, and X2 has none in the four-button record.
    backend.ReadMouse(state);
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -1);
    EXPECT_EQ(state.lZ, 360);
    const BYTE expectedButtons[4] = {0x80, 0x80, 0, 0x80};   // left, right, middle, side
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(state.rgbButtons[b], expectedButtons[b]) << b;

    backend.OnEvent(WheelEvent(1, SDL_MOUSEWHEEL_FLIPPED));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_RIGHT, false));
    backend.OnEvent(ButtonEvent(SDL_BUTTON_MIDDLE, true));
    // The last read cleared motion and wheel, so one flipped notch gives -120 on its own. Buttons
    // keep their state, so left is still down.
    backend.ReadMouse(state);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lZ, -120);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);

    backend.OnEvent(MotionEvent(50, 50));        // moved before the game took the mouse
    // Motion made before acquiring is dropped, so the first read after acquiring reports none.
    backend.OnAcquire(EPDIDevice::Mouse, true);
    backend.ReadMouse(state);
    EXPECT_EQ(state.lX, 0);
    backend.OnAcquire(EPDIDevice::Mouse, false);
}

TEST(SdlInputBackend, TakesEventsThatTheWindowDrains)
{
    std::unique_ptr<CPSdlWindow> window = CPSdlWindow::Create(true, 320, 200, "input");
    if (!window)
        GTEST_SKIP() << "no off-screen SDL window on this machine";
    CPSdlInputBackend backend;
    SDL_Event key = KeyEvent(SDL_SCANCODE_SPACE, true);
    // The key carries the window's ID. The backend is never handed these events: only Pump runs
    // between pushing them and reading.
    key.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->GetNativeHandle()));
    SDL_Event wheel = WheelEvent(1);
    SDL_PushEvent(&key);
    SDL_PushEvent(&wheel);
    SDL_PushEvent(&wheel);
    window->Pump();

    BYTE keys[256];
    backend.ReadKeyboard(keys);
    EXPECT_EQ(keys[0x39], 0x80);
    DIMOUSESTATE state{};
    backend.ReadMouse(state);
    // Two notches at 120 each.
    EXPECT_EQ(state.lZ, 240);                    // both notches of the pass
}

} // namespace
