// KeyboardRun.h - the real program in this process, played from the keyboard: a probe
// (ProbeGame.h) plays it and names the keys it wants held; before every frame the run presses
// and lets go of them on the keyboard device (the injected back-end under the input task's
// DirectInput), so the game folder's Actions.cfg binds them and the input task reports them to
// the scripts, as a player's keyboard would. Headless: the off-screen window, null audio, the
// fixed frame delta, a wall clock that moves as the game's does.
//
// The probe's side, kProbeKeys (after kProbeCommon): Hold(...) holds the keys named (names of
// the key table: "W", "Enter", "LCtrl"; none: lets all go) from the next frame on; Mark(name)
// shows the run a mark with the screen shown now and waits a frame, so the run sees every mark.
#pragma once

#include "platform/input/PInjectedInputBackend.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"

#include <functional>
#include <set>
#include <string>

inline const char kProbeKeys[] = R"LUA(
probeKeys, probeMark = "", ""
local function Hold(...) probeKeys = table.concat({...}, " ") end
local marks = 0
local function Mark(name)
    marks = marks + 1
    probeMark = marks .. " " .. name .. " " .. tostring(current)
    Frames(1)
end
)LUA";

class CPKeyboardRun {
public:
    // What a mark shows: its name and the screen shown when it was made.
    using MarkHook = std::function<void(const std::string& name, const std::string& screen)>;

    CPKeyboardRun();                             // the fixed frame delta set
    ~CPKeyboardRun();                            // every setting back, the window gone
    CPKeyboardRun(const CPKeyboardRun&) = delete;
    CPKeyboardRun& operator=(const CPKeyboardRun&) = delete;

    // Whether this machine can make the off-screen window (else the caller skips).
    bool CanRun() const { return m_window && m_window->GetNativeHandle(); }
    // Runs the program in the working folder (a probe game, ProbeGame.h) until it ends or
    // maxPasses passes of its loop; onMark hears each mark before the frame after it. Answers
    // what it printed on standard output; exitCode: GameMain's answer; passes: the passes run.
    std::string Run(int maxPasses, const MarkHook& onMark, int& exitCode, int& passes);

private:
    void FollowTheProbe(const MarkHook& onMark);

    CPLogCapture           m_log;
    CPFakePlatform         m_platform;
    CPScriptedWindow*      m_window = nullptr;   // the platform's, handed to the program
    CPInjectedInputBackend m_keyboard;           // under the program's input task
    std::set<int>          m_held;               // scan codes down now
    std::string            m_lastMark;
};
