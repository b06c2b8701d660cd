// ColdLoadFixture.h - a loading call swept from a cold start: every try meets a fresh engine,
// as the game's first load does (nothing cached yet: no model, texture, effect, font page,
// sound or enemy type), and its refused charge (base/PMemoryCharge.h) is one of the points
// support/ChargeSweep.h finds.
//
// The engine is the headless assembly with its fonts, on the recording device and sound output,
// with a recording script manager and the shipped weapons, in a temporary game folder that sees
// the build's data (levels, missions and screens among them). A try of a call:
//   1. a fresh engine, the call's preparation with room;
//   2. the call with the point's charge refused: it must answer that it built nothing and
//      leave the game as it was (the same live objects and the same state before and after);
//   3. the call again with room: it must build what a clean first call builds (the same live
//      objects, by class name, and the same state).
// Every call runs with a builder, as a script's step names its budget.
#pragma once
#include "app/PEngine.h"
#include "base/PMemoryCharge.h"
#include "platform/audio/PRecordingAudioBackend.h"
#include "support/HandleWindow.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ColdLoadFixture : public ::testing::Test {
protected:
    // One loading call as a sweep tries it.
    struct SPCall {
        std::function<void()>        prepare;    // with room, before the call; may be empty
        std::function<bool()>        call;       // true: it built; false: refused
        std::function<std::string()> state;      // what the game holds that the call changes
    };

    void SetUp() override;
    void TearDown() override;

    void FreshEngine();                          // the engine made again: nothing loaded
    // Runs fn with payer as the thread's builder (a fresh payer with room when null).
    static void Build(std::shared_ptr<IPMemoryPayer> payer, const std::function<void()>& fn);
    // The class names of the live objects, released ones deleted first, sorted.
    static std::vector<std::string> Census();
    // The names one census holds more than the other, for a failure's message.
    static std::string CensusDifference(const std::vector<std::string>& expected, const std::vector<std::string>& seen);
    // The sweep of the call over its points (support/ChargeSweep.h, spread as there); a long one
    // may be split into shards, tests of their own, each taking every shards-th point.
    void Sweep(const SPCall& call, size_t spread, size_t shard = 0, size_t shards = 1);

    CPLogCapture                 log;
    std::vector<std::string>     journal;        // the recording scripts' commands
    CPRecordingAudioBackend      backend;
    std::unique_ptr<CPTempDir>   game;
    CPHandleWindow               window;
    std::unique_ptr<CPEngine>    engine;
};
