#include "app/PApplication.h"
#include "app/PFrameStats.h"

#include "app/PAppScriptFunctions.h"
#include "app/PScriptTables.h"
#include "app/PWindowSize.h"
#include "physics/PCarParticles.h"

#include "AI/AI_Task.h"
#include "Input/NInput.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "core/PArchiveSet.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PStaleTemporaries.h"
#include "core/PKernel.h"
#include "base/PLog.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"
#include "interface/PFontManager.h"
#include "interface/PInterface.h"
#include "physics/PPhysics.h"
#include "core/PUtilities.h"
#include "platform/IPPlatform.h"
#include "platform/PPathResolver.h"
#include "script/PScriptManager.h"
#include "world/shots/PWeaponsSystem.h"

#include <cstdio>
#include <cstdlib>

bool g_appExiting = false;

namespace {

std::unique_ptr<IPAppWindow> g_appWindow;       // lives until the process hands over

// The steps of the shut-down at which the shortened shut-downs begin.
enum : int { kShutDownAll = 1, kShutDownFromBindings = 2, kShutDownFromSweep = 6 };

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

// Automated runs: KORSAVIA_MAX_FRAMES=N closes the window after N passes of the main loop.
void ApplyFrameLimit(IPAppWindow& window)
{
    const char* limit = std::getenv("KORSAVIA_MAX_FRAMES");
    const int passes = limit ? std::atoi(limit) : 0;
    if (passes > 0)
        window.SetAutoClose(passes);
}

// Runs that must not depend on the machine's speed: KORSAVIA_FRAME_DELTA=<seconds> (above 0, at
// most 1) makes every frame advance the game's clock by exactly that much.
void ApplyFixedFrameDelta()
{
    const char* text = std::getenv("KORSAVIA_FRAME_DELTA");
    if (!text || !*text)
        return;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end != '\0' || !(seconds > 0.0) || !CPGlobalTimer::SetFixedDelta(seconds)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "KORSAVIA_FRAME_DELTA \"%s\" ignored: seconds above 0 and at most 1 expected", text);
        return;
    }
    GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Fixed frame delta - %g s", seconds);
}

template <class T>
CPPtr<T> NewTask(int priority)
{
    CPPtr<T> task(new T);
    task->SetPriority(priority);
    return task;
}

// The car's tyre marks and dust become particles of the manager.
void AddCarParticleToManager(const SPCarParticle& particle)
{
    CPParticlesManager* manager = CPParticlesManager::GetInstance();
    if (!manager)
        return;
    SPParticleDesc desc;
    desc.type = particle.type;
    desc.position = particle.position;
    desc.velocity = particle.velocity;
    desc.startSize = particle.startSize;
    desc.growth = particle.sizeGrowth;
    desc.life = particle.lifetime;
    desc.fade = particle.fade != 0;
    manager->AddParticle(desc);
}

} // namespace

struct CPApplication::SPStartupTasks {
    CPPtr<CPMusic>            music;
    CPPtr<CPRender>           render;
    CPPtr<CPGlobalTimer>      timer;
    CPPtr<CPLuaScript>        main;
    CPPtr<CPParticlesManager> particles;
    CPPtr<CPWeaponsSystem>    weapons;
    CPPtr<CNInput>            input;
    CPPtr<AI_Task>            ai;
    CPPtr<CPPhysics>          physics;
};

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

void CPApplication::CreateSingletons()
{
    new CPConfig;
    new CPKernel;
    new CPScriptManager;
    new CPMaterialManager;
    // A material's item list points into the frame's render blocks: empty them all once the
    // loop is over, before anything is torn down.
    CPKernel::GetInstance()->AddEndOfLoopHook([] {
        if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
            materials->ClearItemLists();
    });
    new CPRenderObjectLoader;
    new CPEnemiesData;
    new CNAudio;
    new CPAnimationLibrary;
    new CPGameData;
}

bool CPApplication::StartTasks(SPStartupTasks& tasks)
{
    CPKernel* kernel = CPKernel::GetInstance();

    tasks.music = NewTask<CPMusic>(12);
    kernel->AddTask(tasks.music);

    CNAudio* audio = CNAudio::GetInstance();
    audio->Init(g_appWindow.get());
    audio->SetListenerPosition({0, 0, 0}, {0, 0, 0});
    audio->SetListenerOrientation({0, -1, 0}, {0, 0, 1}); // front, top

    kernel->SetWindow(g_appWindow.get());

    tasks.render = NewTask<CPRender>(10000);
    if (!kernel->AddTask(tasks.render)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Не удалось запустить рендер");
        ReportStartFailure("the renderer cannot start");
        ShutDown(tasks, kShutDownFromSweep);
        return false;
    }
    tasks.timer = NewTask<CPGlobalTimer>(10);
    kernel->AddTask(tasks.timer);

    tasks.main = GetScriptManager()->GetScript("main");
    if (tasks.main) {
        tasks.main->SetPriority(20);
        kernel->AddTask(tasks.main);
    } else {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Script \"main\" is missing: the game runs without it");
    }

    tasks.particles = NewTask<CPParticlesManager>(9000);
    kernel->AddTask(tasks.particles);
    SetCarParticleSink(AddCarParticleToManager);
    tasks.weapons = NewTask<CPWeaponsSystem>(390);
    kernel->AddTask(tasks.weapons);

    tasks.input = NewTask<CNInput>(12);
    tasks.ai = new AI_Task;
    tasks.physics = new CPPhysics;
    if (!kernel->AddTask(tasks.input)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Не удалось запустить ввод");
        ShutDown(tasks, kShutDownFromBindings);
        return false;
    }
    new CPFontManager;
    CPFontManager::GetInstance()->Load();
    return true;
}

void CPApplication::Run()
{
    OpenArchives();
    if (!GetLog().IsOpen())
        return;
    SetScriptFunctionTables(BuildScriptFunctionTables());
    RemoveStaleTemporaries("", "config\\.cfg|Actions\\.cfg");   // of saves a kill cut short
    RemoveStaleTemporaries("Data", "scores\\.dat");
    RemoveStaleTemporaries("Data\\Saves", "save[0-9]+\\.sav");
    CreateSingletons();
    StartProgramClock();
    ApplyFixedFrameDelta();
    CPEnemiesData::GetInstance()->Load("data\\enemies.dat");
    GetScriptManager()->LoadAll();
    std::string configPath;
    const bool configured = ResolveExistingPath("config.cfg", configPath);
    CPConfig::GetInstance()->Load("config.cfg");
    ApplyDefaultWindowSize(configured);
    CPGameData::GetInstance()->Load();
    if (FAILED(CreateAppWindow(g_fullScreen == 0, g_screenWidth, g_screenHeight, "Korsavia")))
        ReportStartFailure("the window cannot be made");

    const CPFrameStats frameStats;               // KORSAVIA_FRAME_STATS: the frame figures at exit
    SPStartupTasks tasks;
    if (!StartTasks(tasks))
        return;
    CPKernel::GetInstance()->Run();
    ShutDown(tasks, kShutDownAll);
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

void CPApplication::ShutDown(SPStartupTasks& tasks, int firstStep)
{
    if (firstStep <= kShutDownAll) {
        delete CPFontManager::GetInstance();
        delete CPScriptManager::GetInstance();
        CNAudio::GetInstance()->ClearNamedSounds();
        CNAudio::GetInstance()->UnloadCachedSounds();
    }
    if (firstStep <= kShutDownFromBindings) {
        tasks.input->WriteActionsFile();
        CPInterface::ReleaseScriptInterfaces();
        IPMMObject::DeleteReleasedObjects();
        SetCarParticleSink(nullptr);
        tasks.physics.Reset();
        tasks.ai.Reset();
        tasks.input.Reset();
        tasks.weapons.Reset();
        tasks.particles.Reset();
        tasks.main.Reset();
        tasks.timer.Reset();
        tasks.render.Reset();
    }
    delete CPScriptManager::GetInstance();       // still there when the start stopped early
    IPMMObject::DeleteReleasedObjects();
    GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Vertices size - %d", 0);
    tasks.music.Reset();
    tasks.render.Reset();                        // still held when the renderer was refused

    CPConfig::GetInstance()->Save("config.cfg");

    delete CPKernel::GetInstance();
    delete CPConfig::GetInstance();
    delete CPMaterialManager::GetInstance();
    delete CPRenderObjectLoader::GetInstance();
    delete CPEnemiesData::GetInstance();
    delete CNAudio::GetInstance();
    delete CPAnimationLibrary::GetInstance();
    delete CPGameData::GetInstance();
    IPMMObject::DumpObjects();
    GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Peak resident size - %ld KiB\n", PeakResidentKiB());
    // What the census still lists as released (the music player) goes now, so its stream gives
    // the audio output back and the device closes before the process ends.
    IPMMObject::DeleteReleasedObjects();
}

int GameMain()
{
    CPApplication* app = new CPApplication;
    app->Run();
    const int status = app->GetExitStatus();
    delete app;
    g_appExiting = true;

    OpenDocument("", "play.url", "");
    GetPlatform().Sleep(100);
    OpenDocument(".\\fscommand", "kelmo.exe", "");
    return status;
}
