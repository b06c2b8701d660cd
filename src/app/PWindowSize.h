// PWindowSize.h - the window's size when the game folder holds no "config.cfg" yet.
//
// The interface is laid out in 1024 x 768 units and scaled to the window (Render/PScreenSpace.h),
// so the first start opens a window of that size, or on a smaller desktop the largest 4:3 window
// that fits it; the settings written at exit then keep it.
#pragma once

constexpr int kDefaultWindowWidth = 1024;
constexpr int kDefaultWindowHeight = 768;

// width x height for a desktop of that size (0 or less: not known, which gives 1024 x 768):
// 1024 x 768 when it fits, else the largest 4:3 size within the desktop, its width a multiple of 4.
void DefaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height);

// When "config.cfg" did not exist before the settings were read: sets the configured screen
// size to the default for the platform's desktop and logs it. configured: the file existed.
void ApplyDefaultWindowSize(bool configured);
