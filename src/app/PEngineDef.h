// PEngineDef.h - what an engine assembly (CPEngine) is made of: the services to make, the tasks
// to start, the window, the sound output, and stand-ins for the script manager and the weapons
// system. Start from one of the profiles and take away what a test replaces or does not need:
//
//   SPEngineDef def = WorldEngineDef();
//   def.services &= ~kServiceAI;
//
// No reference to the definition is kept beyond the assembly's own copy.
#pragma once
#include <functional>
#include <memory>
#include <string>

class CPScriptManager;
class CPWeaponsSystem;
class IPAppWindow;
class IPAudioBackend;
template <class T> class CPPtr;

// The services, one bit each, in the order the assembly makes them.
enum EPService : unsigned {
    kServiceConfig      = 1u << 0,   // CPConfig
    kServiceKernel      = 1u << 1,   // CPKernel
    kServiceScripts     = 1u << 2,   // CPScriptManager (or the definition's stand-in)
    kServiceMaterials   = 1u << 3,   // CPMaterialManager
    kServiceLoader      = 1u << 4,   // CPRenderObjectLoader
    kServiceEnemiesData = 1u << 5,   // CPEnemiesData
    kServiceAudio       = 1u << 6,   // CNAudio, started on the window once the tasks start
    kServiceAnimations  = 1u << 7,   // CPAnimationLibrary
    kServiceGameData    = 1u << 8,   // CPGameData
    kServiceMusic       = 1u << 9,   // CPMusic (a task)
    kServiceRender      = 1u << 10,  // CPRender (a task)
    kServiceTimer       = 1u << 11,  // CPGlobalTimer (a task)
    kServiceMainScript  = 1u << 12,  // the script "main" of the script manager (a task)
    kServiceParticles   = 1u << 13,  // CPParticlesManager (a task), fed the car's tyre marks
    kServiceWeapons     = 1u << 14,  // CPWeaponsSystem (a task; or the definition's stand-in)
    kServiceInput       = 1u << 15,  // CNInput (a task)
    kServiceAI          = 1u << 16,  // AI_Task, added by the level's start
    kServicePhysics     = 1u << 17,  // CPPhysics, added by the level's start
    kServiceFonts       = 1u << 18,  // CPFontManager, its fonts loaded
    kServicesAll        = (1u << 19) - 1,
};

struct SPEngineDef {
    unsigned services = 0;           // EPService bits: what is made
    // Of the tasks made: those added to the kernel (started, and run every pass), and those only
    // started (the caller runs their steps by hand). A task in neither is made and left stopped.
    unsigned added = 0;
    unsigned started = 0;
    IPAppWindow* window = nullptr;   // the kernel's and the sound device's window; may be null
    // The sound output while the assembly lives (null: the device's own, OpenAL).
    IPAudioBackend* audioBackend = nullptr;
    bool placeListener = false;      // the 3-D listener at the origin, facing -y with +z up
    // The program's settings file: loaded by LoadSettings, written back once the tasks have gone
    // (empty: neither).
    std::string settingsFile;
    bool census = false;             // the shut-down logs and dumps the live objects
    // Hears each part of the assembly as it goes at shut-down, by the name docs/architecture.md
    // lists the shut-down by: a service dropped, a step run (empty: nobody).
    std::function<void(const char* part)> onShutDown;
    // Stand-ins made in place of the real ones (empty: the real ones).
    std::function<std::unique_ptr<CPScriptManager>()> makeScripts;
    std::function<CPPtr<CPWeaponsSystem>()>           makeWeapons;
};

// The program: every service, the window's device and OpenAL, the settings file, the census.
SPEngineDef ProgramEngineDef();
// A level's world without a renderer: settings, scripts, materials and models, sound, game data,
// the timer (never run: the caller sets the frame delta), the weapons, the AI and the physics.
SPEngineDef WorldEngineDef();
// Headless: the world and the renderer, on the sound output given (a recording or the null one)
// and whichever device the back-end is set to (the recording device); the kernel runs the
// renderer and the weapons, the clock stays the caller's.
SPEngineDef HeadlessEngineDef(IPAudioBackend* audio);
