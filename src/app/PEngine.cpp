/*
 * Defines the engine definitions for the program, the world-only fixtures and headless runs, and
 * performs the assembly. The constructor arms the final sweep and the audio-backend restore, then
 * makes the singleton services the definition asks for. StartTasks then makes the tasks in a fixed
 * sequence, giving each its frame-order priority and either adding it to the kernel or starting it
 * directly. Each shut-down step is armed only once what it closes exists, so destroying the
 * members in reverse declaration order tears down only what was made. Save callbacks given to
 * m_keeper run at each kernel pass end.
 */
#include "app/PEngine.h"

#include "AI/AI_Task.h"
#include "Input/NInput.h"
#include "Render/PRender.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Render/particles/PParticlesManager.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "app/PAppScriptFunctions.h"
#include "base/PLog.h"
#include "core/PConfig.h"
#include "core/PFrameOrder.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "gamedata/PEnemiesData.h"
#include "gamedata/PGameData.h"
#include "interface/PFontManager.h"
#include "interface/PInterface.h"
#include "physics/PCarParticles.h"
#include "physics/PPhysics.h"
#include "platform/PPathResolver.h"
#include "platform/audio/IPAudioBackend.h"
#include "script/PScriptManager.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

namespace {

// The services a world needs without window, music, input or particles; HeadlessEngineDef adds the
// kernel and the renderer to these.
constexpr unsigned kWorldServices = kServiceConfig | kServiceScripts | kServiceMaterials | kServiceLoader |
                                    kServiceAudio | kServiceGameData | kServiceTimer | kServiceWeapons |
                                    kServiceAI | kServicePhysics;

// The car's tyre marks and dust become particles of the manager.
void AddCarParticleToManager(const SPCarParticle& particle)
{
    // With no particle manager, car particles are dropped.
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
    // fade is an integer flag on the car particle; any nonzero value means fading.
    desc.fade = particle.fade != 0;
    manager->AddParticle(desc);
}

} // namespace

SPEngineDef ProgramEngineDef()
{
    SPEngineDef def;
    def.services = kServicesAll;
    // Only the services named here go into the kernel; a made task outside added is started
    // directly only when def.started names it.
    def.added = kServiceMusic | kServiceRender | kServiceTimer | kServiceMainScript | kServiceParticles |
                kServiceWeapons | kServiceInput;
    def.placeListener = true;
    def.settingsFile = "config.cfg";
    def.census = true;
    return def;
}

SPEngineDef WorldEngineDef()
{
    SPEngineDef def;
    def.services = kWorldServices;
    return def;
}

SPEngineDef HeadlessEngineDef(IPAudioBackend* audio)
{
    SPEngineDef def;
    def.services = kWorldServices | kServiceKernel | kServiceRender;
    // Render is named twice: it must be made and also added to the kernel. AI and physics are made
    // as world services but are not added.
    def.added = kServiceRender | kServiceWeapons;
    def.audioBackend = audio;
    return def;
}

CPEngine::CPEngine(const SPEngineDef& def)
    : m_def(def),
      m_finalSweep("last sweep", this),
      m_audioBackend("sound output", this),
      m_gameData("CPGameData", this),
      m_animations("CPAnimationLibrary", this),
      m_audio("CNAudio", this),
      m_enemiesData("CPEnemiesData", this),
      m_loader("CPRenderObjectLoader", this),
      m_materials("CPMaterialManager", this),
      m_config("CPConfig", this),
      m_kernel("CPKernel", this),
      m_saveSettings("settings", this),
      m_refusedRender("refused CPRender", this),
      m_music("CPMusic", this),
      m_sweepTasks("task sweep", this),
      m_scripts("CPScriptManager", this),
      m_render("CPRender", this),
      m_timer("CPGlobalTimer", this),
      m_main("main", this),
      m_particles("CPParticlesManager", this),
      m_weapons("CPWeaponsSystem", this),
      m_input("CNInput", this),
      m_ai("AI_Task", this),
      m_physics("CPPhysics", this),
      m_carParticles("car particles", this),
      m_closeBindings("bindings", this),
      m_closeGame("scripts", this),
      m_fonts("CPFontManager", this),
      m_closeLevel("level", this)
{
    // Declared just after m_keeper, this step runs almost last, so the census lists only what
    // outlived every other part.
    m_finalSweep.Arm([this] {
        if (m_def.census) {
            IPMMObject::DumpObjects();
            GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Peak resident size - %ld KiB\n", PeakResidentKiB());
        }
        // What the census still lists as released (the music player) goes now, so its stream
        // gives the audio output back and the device closes before the process ends.
        IPMMObject::DeleteReleasedObjects();
    });
    // The swap is undone by m_audioBackend, which is declared before m_audio, so the previous
    // backend returns only after CNAudio is gone.
    if (m_def.audioBackend) {
        IPAudioBackend* previous = SetAudioBackend(m_def.audioBackend);
        m_audioBackend.Arm([previous] { SetAudioBackend(previous); });
    }
    MakeSingletons();
    // Destroyed after the tasks declared below it (scripts, renderer, timer, main and the rest)
    // and before the music and the kernel, this step deletes what they released.
    m_sweepTasks.Arm([this] {
        IPMMObject::DeleteReleasedObjects();
        if (m_def.census)
            GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "Vertices size - %d", 0);
    });
}

CPEngine::~CPEngine() = default;

CPEngine::CPStep::~CPStep()
{
    // An unarmed step does nothing and stays silent in the trace, which is how a shortened start
    // leaves out the steps it never reached.
    if (!m_run)
        return;
    m_run();
    m_engine->TraceShutDown(m_name);
}

void CPEngine::TraceShutDown(const char* part) const
{
    if (m_def.onShutDown)
        m_def.onShutDown(part);
}

void CPEngine::MakeSingletons()
{
    if (Makes(kServiceConfig))
        m_config = std::make_unique<CPConfig>();
    if (Makes(kServiceKernel)) {
        m_kernel = std::make_unique<CPKernel>();
        // At each kernel pass end, the keeper writes the settings and bindings that changed.
        m_kernel->AddEndOfPassHook([this] { m_keeper.OnPassEnd(); });
    }
    if (Makes(kServiceScripts))
        m_scripts = m_def.makeScripts ? m_def.makeScripts() : std::make_unique<CPScriptManager>();
    if (Makes(kServiceMaterials)) {
        m_materials = std::make_unique<CPMaterialManager>();
        // A material's item list points into the frame's render blocks: empty them all once the
        // loop is over, before anything is torn down.
        if (m_kernel)
            m_kernel->AddEndOfLoopHook([] {
                if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
                    materials->ClearItemLists();
            });
    }
    if (Makes(kServiceLoader))
        m_loader = std::make_unique<CPRenderObjectLoader>();
    if (Makes(kServiceEnemiesData))
        m_enemiesData = std::make_unique<CPEnemiesData>();
    if (Makes(kServiceAudio))
        m_audio = std::make_unique<CNAudio>();
    if (Makes(kServiceAnimations))
        m_animations = std::make_unique<CPAnimationLibrary>();
    if (Makes(kServiceGameData))
        m_gameData = std::make_unique<CPGameData>();
}

bool CPEngine::LoadSettings()
{
    std::string path;
    // Checked before Load, so the answer says whether the file was there at this start.
    const bool existed = ResolveExistingPath(m_def.settingsFile, path);
    m_config->Load(m_def.settingsFile);
    // The whole file is written at shut-down by this step, which is destroyed before m_config,
    // while m_keeper writes only changes at pass ends. m_config is dereferenced unchecked, so the
    // definition must include kServiceConfig.
    m_saveSettings.Arm([this] { m_config->Save(m_def.settingsFile); });
    m_keeper.Add([this] { m_config->SaveChanged(m_def.settingsFile); });
    return existed;
}

void CPEngine::StartAudio()
{
    if (!m_audio)
        return;
    m_audio->Init(m_def.window);
    if (!m_def.placeListener)
        return;
    // The listener sits at the origin, facing -Y, with +Z up.
    m_audio->SetListenerPosition({0, 0, 0}, {0, 0, 0});
    m_audio->SetListenerOrientation({0, -1, 0}, {0, 0, 1}); // front, top
}

bool CPEngine::StartTask(const CPPtr<IPTask>& task, unsigned service, int priority)
{
    // The priority is set on every path, before the task is added or started.
    task->SetPriority(priority);
    // added takes precedence: a service in both masks is only added to the kernel. A service in
    // neither is left made but idle, and the call answers true.
    if (m_def.added & service)
        return m_kernel->AddTask(task);
    if (m_def.started & service)
        return task->Start();
    return true;
}

CPEngine::EPStart CPEngine::StartTasks(IPAppWindow* window)
{
    if (window)
        m_def.window = window;
    if (Makes(kServiceMusic)) {
        m_music = new CPMusic;
        StartTask(m_music.Held(), kServiceMusic, frame_order::kMusic);   // plays on without a device
    }
    StartAudio();
    if (m_kernel)
        m_kernel->SetWindow(m_def.window);
    if (Makes(kServiceRender)) {
        m_render = new CPRender;
        if (!StartTask(m_render.Held(), kServiceRender, frame_order::kRender)) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Не удалось запустить рендер");
            // The refused renderer moves to m_refusedRender, which is declared earlier and so
            // outlives the music and the task sweep. Reset stays silent, so the trace names only
            // "refused CPRender".
            m_refusedRender = m_render.Held();   // a counted pointer copies: let go of the first
            m_render.Reset();
            return EPStart::RendererRefused;
        }
    }
    if (Makes(kServiceTimer)) {
        m_timer = new CPGlobalTimer;
        StartTask(m_timer.Held(), kServiceTimer, frame_order::kTimer);
    }
    // Needs the script manager; a missing "main" is only logged, and the start continues.
    if (Makes(kServiceMainScript) && m_scripts) {
        m_main = m_scripts->GetScript("main");
        if (m_main)
            StartTask(m_main.Held(), kServiceMainScript, frame_order::kMainScript);
        else
            GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Script \"main\" is missing: the game runs without it");
    }
    if (Makes(kServiceParticles)) {
        m_particles = new CPParticlesManager;
        StartTask(m_particles.Held(), kServiceParticles, frame_order::kParticles);
        // The sink is cleared by m_carParticles, which is declared after m_particles and therefore
        // runs before the manager goes.
        SetCarParticleSink(AddCarParticleToManager);
        m_carParticles.Arm([] { SetCarParticleSink(nullptr); });
    }
    if (Makes(kServiceWeapons)) {
        m_weapons = m_def.makeWeapons ? m_def.makeWeapons() : CPPtr<CPWeaponsSystem>(new CPWeaponsSystem);
        StartTask(m_weapons.Held(), kServiceWeapons, frame_order::kWeapons);
    }
    MakeWorldTasks();
    // m_input exists only if MakeWorldTasks made it. An input refusal returns here, before
    // ArmShutDownSteps, so the level close and the scripts' farewell stay unarmed.
    if (m_input && !StartTask(m_input.Held(), kServiceInput, frame_order::kInput)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::App, "Не удалось запустить ввод");
        return EPStart::InputRefused;
    }
    if (Makes(kServiceFonts)) {
        m_fonts = std::make_unique<CPFontManager>();
        m_fonts->Load();
        ArmShutDownSteps();
    }
    return EPStart::Started;
}

// The input task is made before it starts, and the AI and the physics wait for a level's start
// to add them at their places in the frame.
void CPEngine::MakeWorldTasks()
{
    if (Makes(kServiceInput)) {
        m_input = new CNInput;
        // Destroyed after m_closeGame, so Actions.cfg is written and the interfaces are released
        // after the scripts' farewell; then released objects are swept.
        m_closeBindings.Arm([this] {
            m_input->WriteActionsFile();
            CPInterface::ReleaseScriptInterfaces();
            IPMMObject::DeleteReleasedObjects();
        });
        m_keeper.Add([this] { m_input->SaveChangedActions(); });
    }
    if (Makes(kServiceAI))
        m_ai = new AI_Task;
    if (Makes(kServicePhysics))
        m_physics = new CPPhysics;
}

// Once the game is complete (its fonts loaded): a level still there goes first at the end, while
// every service it reaches is whole; then the script manager, with the fonts, sends
// "release_all" to every script; then the sound cache empties.
void CPEngine::ArmShutDownSteps()
{
    // Declared last, so it runs first at shut-down, while every service is still present.
    m_closeLevel.Arm([] { CPLevel::DeleteLevel(); });
    m_closeGame.Arm([this] {
        // The manager goes here under this step's name "scripts"; the m_scripts member later finds
        // its holder empty and traces nothing.
        m_scripts.Reset();
        if (!m_audio)
            return;
        m_audio->ClearNamedSounds();
        m_audio->UnloadCachedSounds();
    });
}

void CPEngine::Run()
{
    // The kernel must exist: there is no null check.
    m_kernel->Run();
}
