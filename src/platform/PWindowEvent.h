// PWindowEvent.h - the window messages the shell handles, in the Win32 numbering of their
// parameters, as delivered by the platform window (SDL2) or a scripted test source.
#pragma once

enum class EPWindowMessage {
    Close,      // the user closes the window
    Destroy,    // the window is being destroyed
    Size,       // param: kSizeRestored, kSizeMinimized, kSizeMaximized, kSizeMaxHide
    Activate,   // param: kActivateInactive, kActivateActive, kActivateClick
    Char,       // param: the character code (a byte of the game's code page, or a control code)
    Quit,       // posted by PostQuitMessage; never dispatched to the window procedure
};

enum : int { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2, kSizeMaxHide = 4 };
enum : int { kActivateInactive = 0, kActivateActive = 1, kActivateClick = 2 };

struct SPWindowEvent {
    EPWindowMessage message = EPWindowMessage::Quit;
    int             param = 0;
};
