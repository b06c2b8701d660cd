// PApplication.h - the program's life: the engine assembly made (PEngine.h, which holds the
// start-up and shut-down order), the data read, the window opened, the main loop run; and the
// window procedure that turns window messages into kernel operations.
#pragma once
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "base/PWinTypes.h"
#include "platform/PWindowEvent.h"

class IPAppWindow;

extern bool g_appExiting;                        // set once the application object is gone

class CPApplication : public CPSingleton<CPApplication> {
public:
    virtual ~CPApplication() = default;

    // Start-up, main loop, shut-down; in a working folder that is no game folder (IsGameFolder)
    // nothing at all: said on standard error, nothing read or written there, kExitNoGameFolder.
    void Run();
    // The program's exit status: 0, or 1 when the window or the renderer could not be made
    // (said on standard error and in the log), or kExitNoGameFolder.
    int GetExitStatus() const { return m_exitStatus; }

    static constexpr int kExitNoGameFolder = 2;

private:
    void ReportStartFailure(const char* what);   // standard error and the log; status 1
    void ReportNoGameFolder();                   // standard error only; kExitNoGameFolder

    int m_exitStatus = 0;
};

// Creates the application window (framed when windowed) and keeps it until DestroyAppWindow,
// which the program calls last of all; answers S_OK or E_FAIL.
HRESULT CreateAppWindow(bool windowed, int width, int height, const char* title);
IPAppWindow* GetAppWindow();                     // null until created
void DestroyAppWindow();

// The window procedure: close, size, activation and typed characters.
void WndProc(const SPWindowEvent& event);

// The entry point: runs the application, then hands over to the two external documents (none
// when the working folder is no game folder).
int GameMain();

// Whether the working folder is a game folder: one where the game finds its script list,
// "Data\Scripts\list.dat", loose or in the archives of Data (opened before). The game starts,
// reads and writes only in one.
bool IsGameFolder();

// The start-up's clean-up, before anything is read: removes the temporary files that
// replacements cut short by a kill left anywhere in the game folder (the game's saves and
// settings, the files scripts rewrite), and nothing else (core/PStaleTemporaries.h): not one a
// writer still holds (another copy of the game in the same folder), and nothing at all when the
// working folder is no game folder (IsGameFolder; logged). Answers how many were removed.
int RemoveGameTemporaries();
