// PEngine.h - the engine assembly: every service of the program, made in one fixed order and
// gone in the reverse of it. The program, the test fixtures and the benchmarks build their
// engines here, each from a definition (PEngineDef.h) that says which services it takes.
//
// Start-up: the constructor makes the singletons (settings, kernel, scripts, materials, models,
// enemy types, sound, animations, game data); the caller reads its data and makes its window;
// StartTasks makes the tasks (music, renderer, timer, the script "main", particles, weapons,
// input, AI, physics) with their priorities from the frame-order table and then the fonts.
//
// Shut-down is the members' destruction: they are declared so that the reverse of the
// declaration is the shut-down order, and the steps between (the scripts' farewell and the
// sound cache, the key bindings written, the interfaces given back, the sweeps, the settings
// written, the census) are members of their own, armed when what they close was made. A start
// that stopped early (the renderer or the input refused) therefore shuts down only what it made:
// the shortened shut-downs come out of the same declaration. The singletons go in the order the
// shell has always deleted them: the kernel, the settings, materials, models, enemy types,
// sound, animations, game data. Before all of them, a level that is still there (the window was
// closed in the middle of a mission) is stopped and destroyed, as the scripts do when the player
// leaves through the menu. docs/architecture.md lists the order by the parts' names, which the
// definition's onShutDown hears as each part goes.
//
// During the run the settings and the key bindings are also written as they change, at the end
// of a pass of the kernel (PSettingsKeeper.h), once the settings file was read and the input
// made.
//
// One assembly at a time: every service is a singleton (GetInstance() reaches it).
#pragma once
#include "app/PEngineDef.h"
#include "app/PSettingsKeeper.h"
#include "core/PPtr.h"

#include <functional>
#include <memory>
#include <utility>

class AI_Task;
class CNAudio;
class CNInput;
class CPAnimationLibrary;
class CPConfig;
class CPEnemiesData;
class CPFontManager;
class CPGameData;
class CPGlobalTimer;
class CPKernel;
class CPLuaScript;
class CPMaterialManager;
class CPMusic;
class CPParticlesManager;
class CPPhysics;
class CPRender;
class CPRenderObjectLoader;
class CPScriptManager;
class CPWeaponsSystem;
class IPTask;

class CPEngine {
public:
    enum class EPStart { Started, RendererRefused, InputRefused };

    explicit CPEngine(const SPEngineDef& def);   // makes the singletons of def
    ~CPEngine();                                 // the shut-down, by the members' order
    CPEngine(const CPEngine&) = delete;
    CPEngine& operator=(const CPEngine&) = delete;

    // The settings file of the definition read now (its save at the end armed); whether the file
    // was there before (a first start sizes the window itself).
    bool LoadSettings();
    // Makes the tasks of the definition in the shell's order and starts or adds them. A refused
    // renderer stops the start before anything after it is made; a refused input stops it before
    // the fonts (each logged). The window, when given, replaces the definition's.
    EPStart StartTasks(IPAppWindow* window = nullptr);
    void Run();                                  // the kernel's main loop, until it ends

    CPConfig*             Config() const { return m_config.Get(); }
    CPKernel*             Kernel() const { return m_kernel.Get(); }
    CPScriptManager*      Scripts() const { return m_scripts.Get(); }
    CPMaterialManager*    Materials() const { return m_materials.Get(); }
    CPRenderObjectLoader* Loader() const { return m_loader.Get(); }
    CNAudio*              Audio() const { return m_audio.Get(); }
    CPGameData*           GameData() const { return m_gameData.Get(); }
    CPRender*             Render() const { return m_render.Get(); }
    CPGlobalTimer*        Timer() const { return m_timer.Get(); }
    CPParticlesManager*   Particles() const { return m_particles.Get(); }
    CPWeaponsSystem*      Weapons() const { return m_weapons.Get(); }
    CNInput*              Input() const { return m_input.Get(); }
    AI_Task*              AI() const { return m_ai.Get(); }
    CPPhysics*            Physics() const { return m_physics.Get(); }

private:
    // A shut-down step: runs once, at its member's destruction, when armed; the shut-down trace
    // then hears its name.
    class CPStep {
    public:
        CPStep(const char* name, const CPEngine* engine) : m_name(name), m_engine(engine) {}
        CPStep(const CPStep&) = delete;
        CPStep& operator=(const CPStep&) = delete;
        ~CPStep();
        void Arm(std::function<void()> run) { m_run = std::move(run); }
    private:
        std::function<void()> m_run;
        const char*           m_name;
        const CPEngine*       m_engine;
    };

    // A service: a singleton held by a unique_ptr, or a task by a counted pointer. It goes at
    // its member's destruction; the shut-down trace then hears its name, when it held one.
    template <class Holder> class CPPart {
    public:
        CPPart(const char* name, const CPEngine* engine) : m_name(name), m_engine(engine) {}
        CPPart(const CPPart&) = delete;
        CPPart& operator=(const CPPart&) = delete;
        ~CPPart()
        {
            if (!m_held)
                return;
            m_held = Holder();
            m_engine->TraceShutDown(m_name);
        }
        template <class Value> CPPart& operator=(Value&& value)
        {
            m_held = std::forward<Value>(value);
            return *this;
        }
        using Pointer = decltype(std::declval<const Holder&>().operator->());
        const Holder& Held() const { return m_held; }
        Pointer Get() const { return m_held ? &*m_held : nullptr; }
        Pointer operator->() const { return Get(); }
        explicit operator bool() const { return bool(m_held); }
        void Reset() { m_held = Holder(); }      // early, without a word to the trace
    private:
        Holder          m_held;
        const char*     m_name;
        const CPEngine* m_engine;
    };

    bool Makes(unsigned service) const { return (m_def.services & service) != 0; }
    void MakeSingletons();
    void StartAudio();
    bool StartTask(const CPPtr<IPTask>& task, unsigned service, int priority);
    void MakeWorldTasks();
    void ArmShutDownSteps();
    void TraceShutDown(const char* part) const;

    // Declared in the reverse of the shut-down order: the first member goes last. The constructor
    // names each part as docs/architecture.md lists the shut-down ("The engine assembly"), and
    // EngineTest holds the order, and the two shortened ones, to that list.
    SPEngineDef                                   m_def;
    CPSettingsKeeper                              m_keeper;           // the settings written as they change
    CPStep                                        m_finalSweep;       // the census, then the sweep
    CPStep                                        m_audioBackend;     // the definition's given back
    CPPart<std::unique_ptr<CPGameData>>           m_gameData;
    CPPart<std::unique_ptr<CPAnimationLibrary>>   m_animations;
    CPPart<std::unique_ptr<CNAudio>>              m_audio;
    CPPart<std::unique_ptr<CPEnemiesData>>        m_enemiesData;
    CPPart<std::unique_ptr<CPRenderObjectLoader>> m_loader;
    CPPart<std::unique_ptr<CPMaterialManager>>    m_materials;
    CPPart<std::unique_ptr<CPConfig>>             m_config;
    CPPart<std::unique_ptr<CPKernel>>             m_kernel;           // releases its tasks
    CPStep                                        m_saveSettings;     // "config.cfg" written
    CPPart<CPPtr<CPRender>>                       m_refusedRender;    // as the refused start left it
    CPPart<CPPtr<CPMusic>>                        m_music;
    CPStep                                        m_sweepTasks;       // the tasks' sweep, the vertex line
    CPPart<std::unique_ptr<CPScriptManager>>      m_scripts;          // here when the game never ran
    CPPart<CPPtr<CPRender>>                       m_render;
    CPPart<CPPtr<CPGlobalTimer>>                  m_timer;
    CPPart<CPPtr<CPLuaScript>>                    m_main;
    CPPart<CPPtr<CPParticlesManager>>             m_particles;
    CPPart<CPPtr<CPWeaponsSystem>>                m_weapons;
    CPPart<CPPtr<CNInput>>                        m_input;
    CPPart<CPPtr<AI_Task>>                        m_ai;
    CPPart<CPPtr<CPPhysics>>                      m_physics;
    CPStep                                        m_carParticles;     // the car's tyre marks unplugged
    CPStep                                        m_closeBindings;    // "Actions.cfg", interfaces, sweep
    CPStep                                        m_closeGame;        // the scripts' farewell, the sound cache
    CPPart<std::unique_ptr<CPFontManager>>        m_fonts;
    CPStep                                        m_closeLevel;       // a level the close left running
};
