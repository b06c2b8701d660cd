// PlayerFixture.h - the player's car as the level loader builds it, on a code-built ground: the
// build's game folder (the demo "jeep.rdf" and "Sounds.dat"), a ground quad in the physics
// world, a CPPlayer holding a copy of the jeep at height 2.5 with its body, vehicle controller
// and forward sensor; the sounds on the recording back-end, a recording script manager, game
// data in memory and a settable frame delta. Commands (and whatever else a test records) land
// in one journal, in the order they came. The services come from the engine assembly.
#pragma once
#include "app/PEngine.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Sound/NAudio.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"
#include "support/RecordingWorld.h"
#include "world/player/PPlayer.h"
#include "world/shots/PWeaponsSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PlayerFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 16.0f;   // exact in binary: sums land on the marks

    void SetUp() override;
    void TearDown() override;

    // A CPPlayer built as the level loader builds it; with body false, only the copy of the
    // model (no body, no controller).
    CPPtr<CPPlayer> BuildCar(bool body = true);
    // One frame of the delta: the physics task (as the kernel runs it before the level), then
    // the car's Update.
    void Frame(float delta = kFrame);
    void Frames(int count, float delta = kFrame);

    // The journal's entries equal to entry.
    int Count(const std::string& entry) const;
    // The recorded state of a named sound's voice (null without one).
    const CPRecordingAudioBackend::SPVoiceState* Voice(const char* name) const;
    int VoiceOf(const char* name) const;
    bool Playing(const char* name) const;
    bool Looping(const char* name) const;
    static CPPhysicData* Data(const CPPtr<CPPlayer>& car)
    {
        return dynamic_cast<CPPhysicData*>(car->GetPhysicData().Get());
    }

    std::vector<std::string>              journal;
    std::vector<SPSpawn>                  spawns;
    CPLogCapture                          log;
    CPRecordingAudioBackend               backend;
    std::string                           previousDir;
    CPRecordingDevice*                    device = nullptr;
    unsigned                              services = WorldEngineDef().services & ~kServiceAI;
    std::unique_ptr<CPEngine>             engine;    // the world without a renderer
    CPGlobalTimer*                        timer = nullptr;
    CPGameData*                           gameData = nullptr;
    CNAudio*                              audio = nullptr;
    CPRenderObjectLoader*                 loader = nullptr;
    CPPhysics*                            physics = nullptr;
    CPWeaponsSystem*                      weapons = nullptr;   // "mine1" and "player_death" record
    std::vector<CPPtr<CPGameObject>>      keep;      // the ground node and its mesh
    CPPtr<CPPlayer>                       car;
};
