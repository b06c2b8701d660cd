#include "app/PApplication.h"
#include "app/PFrameStats.h"

#include "app/PAppScriptFunctions.h"
#include "app/PEngine.h"
#include "app/PScriptTables.h"
#include "app/PWindowSize.h"

#include "Render/PRender.h"
#include "base/PEnvironment.h"
#include "base/PLog.h"
#include "core/PArchiveSet.h"
#include "core/PConfig.h"
#include "core/PFile.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PStaleTemporaries.h"
#include "core/PUtilities.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"
#include "platform/IPPlatform.h"
#include "platform/PCloseSignals.h"
#include "script/PScriptBudget.h"
#include "script/PScriptManager.h"
#include "script/PScriptOpenFiles.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

bool g_appExiting = false;

namespace {

std::unique_ptr<IPAppWindow> g_appWindow;       // lives until the process hands over

// The counted pointer of the frame timer, through which the window suspends and resumes it.
CPPtr<IPTask> TimerTask() { return CPPtr<IPTask>(CPGlobalTimer::GetInstance()); }

void SuspendTimer()
{
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->SuspendTask(TimerTask());
    g_appActive = false;
}

void ResumeTimer()
{
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->ResumeTask(TimerTask());
}

void ResetRenderDevice()
{
    if (CPRender* render = CPRender::GetInstance())
        render->ResetDevice();
}

// Automated runs: KORSAVIA_MAX_FRAMES=N closes the window after N passes of the main loop (0,
// the default: no limit).
void ApplyFrameLimit(IPAppWindow& window)
{
    const int64_t passes = WholeNumberFromEnvironment("KORSAVIA_MAX_FRAMES", 0, 0, INT_MAX, EPLogTag::App);
    if (passes > 0)
        window.SetAutoClose(int(passes));
}

// Runs that must not depend on the machine's speed: KORSAVIA_FRAME_DELTA=<seconds> makes every
// frame advance the game's clock by exactly that much (0, the default: the measured time).
void ApplyFixedFrameDelta()
{
    const double seconds = SecondsFromEnvironment("KORSAVIA_FRAME_DELTA", 0.0, CPGlobalTimer::kShortestFixedDelta,
                                                  CPGlobalTimer::kLongestFixedDelta, EPLogTag::App);
    if (seconds > 0.0 && CPGlobalTimer::SetFixedDelta(seconds))
        GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Fixed frame delta - %g s", seconds);
}

// The files the process may hold open: the soft limit is raised toward this many, and the
// scripts together may hold at most a quarter of what it allows (script/PScriptOpenFiles.h).
constexpr size_t kProcessOpenFiles = 4096;

// The data every later part needs, read before the window opens: the enemy types, the scripts,
// the settings (a first start sizes the window itself) and the game data tables.
void LoadData(CPEngine& engine)
{
    CPEnemiesData::GetInstance()->Load("data\\enemies.dat");
    GetScriptManager()->LoadAll();
    ApplyDefaultWindowSize(engine.LoadSettings());
    CPGameData::GetInstance()->Load();
}

} // namespace

HRESULT CreateAppWindow(bool windowed, int width, int height, const char* title)
{
    std::unique_ptr<IPAppWindow> window = GetPlatform().CreateAppWindow(windowed, width, height, title);
    if (!window)
        return E_FAIL;
    window->SetWindowProc(WndProc);
    ApplyFrameLimit(*window);
    g_appWindow = std::move(window);
    return S_OK;
}

IPAppWindow* GetAppWindow() { return g_appWindow.get(); }
void DestroyAppWindow() { g_appWindow.reset(); }

void WndProc(const SPWindowEvent& event)
{
    switch (event.message) {
    case EPWindowMessage::Close:
    case EPWindowMessage::Destroy:
        CPScriptBudget::InterruptStep();         // the scripts' farewell may not hold the close
        if (g_appWindow)
            g_appWindow->PostQuitMessage();
        if (CPKernel* kernel = CPKernel::GetInstance())
            kernel->KillAll();
        break;
    case EPWindowMessage::Size:
        if (event.param == kSizeMinimized || event.param == kSizeMaxHide) {
            SuspendTimer();
        } else {
            ResetRenderDevice();
            ResumeTimer();
            g_appActive = true;
        }
        break;
    case EPWindowMessage::Activate:
        if (g_appExiting)
            break;
        if (event.param == kActivateActive || event.param == kActivateClick) {
            ResumeTimer();
            ResetRenderDevice();
            g_appActive = true;
        } else {
            SuspendTimer();
        }
        break;
    case EPWindowMessage::Char:
        if (CPScriptManager* scripts = GetScriptManager()) {
            char text[16];
            std::snprintf(text, sizeof(text), "%d", event.param);
            scripts->SendCommandToCategory("interface", "key", text);
        }
        break;
    case EPWindowMessage::Quit:
        break;
    }
}

void CPApplication::Run()
{
    OpenArchives();
    if (!IsGameFolder()) {
        ReportNoGameFolder();
        return;
    }
    if (!GetLog().IsOpen())
        return;
    SetScriptFunctionTables(BuildScriptFunctionTables());
    FitScriptOpenFilesToTheProcess(kProcessOpenFiles);
    RemoveGameTemporaries();                     // of saves a kill cut short
    const CPFrameStats frameStats;               // KORSAVIA_FRAME_STATS: the frame figures at exit
    ProtectGameFile(GetLog().GetFilePath(), "KORSAVIA_LOG");
    ProtectGameFile(frameStats.GetFilePath(), "KORSAVIA_FRAME_STATS");
    CPEngine engine(ProgramEngineDef());         // shuts down as it goes out of scope
    StartProgramClock();
    ApplyFixedFrameDelta();
    InstallCloseSignals(&CPScriptBudget::InterruptStep);   // a step that holds on ends at once
    LoadData(engine);
    if (FAILED(CreateAppWindow(g_fullScreen == 0, g_screenWidth, g_screenHeight, "Korsavia")))
        ReportStartFailure("the window cannot be made");

    switch (engine.StartTasks(g_appWindow.get())) {
    case CPEngine::EPStart::RendererRefused:
        ReportStartFailure("the renderer cannot start");
        return;
    case CPEngine::EPStart::InputRefused:
        return;
    case CPEngine::EPStart::Started:
        engine.Run();
        return;
    }
}

void CPApplication::ReportStartFailure(const char* what)
{
    char text[160];
    std::snprintf(text, sizeof(text), "korsavia: %s (%dx%d, %s); see the log (KORSAVIA_LOG)", what, g_screenWidth,
                  g_screenHeight, g_fullScreen ? "full screen" : "windowed");
    std::fprintf(stderr, "%s\n", text);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "%s", text);
    m_exitStatus = 1;
}

// Said on standard error alone, before the log opens or anything is written: the folder is
// another program's, or the player's own, and gets nothing of the game's.
void CPApplication::ReportNoGameFolder()
{
    std::fprintf(stderr,
                 "korsavia: this folder is no game folder, so the game does not start here and writes nothing in it.\n"
                 "A game folder holds the game's data, Data/ with its script list Data/Scripts/list.dat (loose or in an\n"
                 "archive of Data), and the game's settings config.cfg and Actions.cfg.\n"
                 "To play, run ./play.sh in the game's checkout, which builds the game folder build/game and starts the\n"
                 "game there; or start the program in its game folder: cd build/game && ../korsavia\n");
    m_exitStatus = kExitNoGameFolder;
}

bool IsGameFolder()
{
    return CPFile(CPScriptManager::kListName).Exists();
}

int RemoveGameTemporaries()
{
    // Started from another folder the program finds no data of the game there: that folder, a
    // home folder say, is not walked at all.
    if (!IsGameFolder()) {
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Files,
                        "Files: the working folder holds no script list (%s): it is no game folder, and no temporary "
                        "file of an interrupted save is looked for in it", CPScriptManager::kListName);
        return 0;
    }
    return RemoveStaleTemporaries(".");
}

int GameMain()
{
    CPApplication* app = new CPApplication;
    app->Run();
    const int status = app->GetExitStatus();
    delete app;
    g_appExiting = true;
    if (status == CPApplication::kExitNoGameFolder)
        return status;                           // its documents are a game folder's

    OpenDocument("", "play.url", "");
    GetPlatform().Sleep(100);
    OpenDocument(".\\fscommand", "kelmo.exe", "");
    return status;
}
