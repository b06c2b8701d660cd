// PALDevice.h - the one OpenAL output of the process, shared by the sounds and the music.
//
// The first user opens the default output device and makes its context current; the last one
// closes it. OpenAL Soft picks the device: with ALSOFT_DRIVERS=null (tests, CI) it mixes into
// nothing, and on a machine without any device Acquire answers false, so the game runs silent.
// Tests may put a loopback device in its place, which mixes only when asked and hands the
// samples over (ALC_SOFT_loopback): that proves the whole path without a sound card.
//
// Not thread safe: every call comes from the main loop's thread.
#pragma once

class CPALDevice {
public:
    // The whole mix's gain (the listener's). The game's sounds peak at 0.7 to 0.95 of full scale
    // each and each plays one voice at a time; at this gain even every one of them at once
    // (about four times full scale at gain 1) stays below full scale, so the mix never clips.
    static constexpr float kMixGain = 0.2f;

    // Opens the output on first use (counted); false when no device can be opened.
    static bool Acquire();
    // Gives one use back; the output closes with the last one (a loopback output stays until
    // CloseLoopback).
    static void Release();
    static bool IsOpen();                        // a context is current

    // Replaces the output by a loopback device of the given rate with two float channels, so
    // that Render mixes on demand. Only while no output is open; false when the extension is
    // missing or the device cannot be made.
    static bool OpenLoopback(int frequency);
    // Mixes frames stereo frames (left, right interleaved) into out; nothing without loopback.
    static void Render(float* out, int frames);
    // Closes the loopback output; every user must have released it.
    static void CloseLoopback();
};
