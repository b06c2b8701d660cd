// NInput.h - the input task: reads the keyboard and the mouse once a frame and turns them into
// script commands.
//
// Keeps a software cursor in window pixels, hands mouse presses, releases and moves to the
// interface's mouse routing (IPMouseRouter.h), and sends to the scripts:
// - "key_action" to the category "action_listener": "prev_weapon,0" / "next_weapon,0" for the
//   wheel, "mouse<b>,1" / "mouse<b>,0" for buttons 0 to 2, "<action>,1" / "<action>,0" for a
//   bound key while the actions are enabled, and "up", "left", "down" or "right" with ",1" /
//   ",0" for W A S D, numeric pad 8 4 2 6 and the arrows, whatever the bindings;
// - "key_assign" with the key's name to the category "interface" for the first key released
//   after SetAssignKey;
// - "any_key" to the script "main" once in every frame in which a key was released.
// Names holding "," travel in double quotes, so the scripts receive them whole (the "," key,
// "Numpad ,"). The key bindings are those of "Actions.cfg" (PKeyBindings.h).
//
// Presses and releases are read as the devices' buffered data, in the order they came, so a
// click or a key tap shorter than a frame (a press and its release between two reads) is
// reported as both; the state read afterwards puts right whatever the buffer lost. Every
// change of a frame is reported at the cursor of that frame.
//
// One instance, made by the shell (priority 12) and reached through GetInstance.
#pragma once
#include "Input/PKeyBindings.h"
#include "core/IPTask.h"
#include "core/PSingleton.h"
#include "base/PWinTypes.h"

#include <string>

class IDirectInput8A;
class IDirectInputDevice8A;
class IPCommandSink;
struct DIMOUSESTATE;
struct DIDEVICEOBJECTDATA;

class CNInput : public IPTask, public CPSingleton<CNInput> {
public:
    CNInput();                                   // the game's default bindings to fall back on
    ~CNInput() override;                         // releases the devices

    // Loads "Actions.cfg" (over the game's defaults, so a missing file starts on them; refuses
    // only when no defaults are set and the file cannot be read), then makes and acquires the
    // keyboard and the mouse; a failing step is logged as a DXError with its step number and
    // refuses. false also when already running.
    bool Start() override;
    void Execute() override;                     // one frame; see the file comment
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CNInput"; }

    // The cursor in whole pixels (truncated toward zero).
    void GetCursorPos(int& x, int& y) const;

    // While the application is active acquires the mouse and the keyboard, otherwise lets them
    // go; results ignored. Answers 0.
    int  Acquire();
    // Lets the devices go and releases them and the DirectInput object.
    void ReleaseDevices();

    // Replaces the bindings with the file's. 0, or the file's failure result (negative) with
    // the bindings untouched.
    HRESULT LoadActions(const std::string& fileName);
    // Rebinds keyName to the action labelled label (CPKeyBindings::SetAction); the keys follow
    // at the next load.
    void SetAction(const std::string& label, const std::string& keyName);
    // Saves the bindings to "Actions.cfg" and loads them back. S_FALSE and nothing written while
    // no bindings were ever loaded (the file on disk stays as it is); the save's failure
    // (logged) with the bindings in memory kept; E_OUTOFMEMORY (logged) when the memory of the
    // script whose step saves refuses the file read back: the file is written, the bindings in
    // memory (the same) kept.
    HRESULT WriteActionsFile();
    // Saves the bindings to "Actions.cfg" when they differ from what the file was last loaded as
    // or saved with (a rebinding the scripts have not saved yet), without loading them back: the
    // keys follow at the next load, as after the save at exit. S_FALSE when nothing changed or no
    // bindings were ever loaded.
    HRESULT SaveChangedActions();

    void SetActionsEnabled(bool enabled) { m_enabled = enabled; } // bound keys report only while set
    bool AreActionsEnabled() const { return m_enabled; }
    void SetAssignKey() { m_assignMode = true; } // the next released key goes out as "key_assign"
    bool IsAssignMode() const { return m_assignMode; }

    CPKeyBindings&       GetBindings() { return m_bindings; }
    const CPKeyBindings& GetBindings() const { return m_bindings; }

    // Commands go to sink (not owned) instead of the script manager; null restores that.
    void SetCommandSink(IPCommandSink* sink) { m_sink = sink; }
    // The sink set, or the script manager; null when neither exists.
    IPCommandSink* GetSink() const;

    static constexpr const char* kActionsFile = "Actions.cfg";
    static constexpr int kBufferedChanges = 64;  // key or button changes kept between two frames

private:
    bool CreateDevices();
    bool ReadMouse(DIMOUSESTATE& state);         // false: the read failed (state: nothing new)
    void MoveCursor(const DIMOUSESTATE& state);
    void ReportButtons(const DIMOUSESTATE& state, bool read);
    void ReportButton(int button, bool down);    // only when it changes what was reported
    bool ReadKeyboard();                         // false: the read failed (keys as they were)
    void ReportKeys(bool read);
    // Reports a change of the key from what was reported last; true when it was a release.
    bool ReportKeyChange(int code, bool down);
    void ReportKey(int code, bool pressed);
    // The device's buffered changes since the last frame, oldest first; how many.
    int  TakeChanges(IDirectInputDevice8A* device, DIDEVICEOBJECTDATA* changes);
    void SendKeyAction(const std::string& name, bool pressed);
    void SendToCategory(const std::string& category, const std::string& command, const std::string& params);
    void SendToScript(const std::string& script, const std::string& command, const std::string& params);

    IDirectInput8A*       m_input = nullptr;     // owned references, null until Start
    IDirectInputDevice8A* m_keyboard = nullptr;
    IDirectInputDevice8A* m_mouse = nullptr;
    bool  m_buttons[3] = {false, false, false};  // mouse buttons as last reported
    float m_cursorX = 0.0f;                      // window pixels
    float m_cursorY = 0.0f;
    BYTE  m_keys[256] = {};                      // by scan code, bit 7 while down: the last read
    BYTE  m_reportedKeys[256] = {};              // the same as last reported
    CPKeyBindings  m_bindings;
    bool           m_enabled = true;
    bool           m_assignMode = false;
    IPCommandSink* m_sink = nullptr;
};
