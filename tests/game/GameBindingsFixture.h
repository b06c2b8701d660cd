// GameBindingsFixture.h - the game's script functions over a game-data object in an empty
// temporary game folder: a bare Lua state with the game tables registered, the log captured,
// a recording script manager for the commands to "gamemenu", the settable platform clock, and
// helpers for scrambled files.
#pragma once
#include "core/PConfig.h"
#include "core/PScramble.h"
#include "game/PSaveScriptFunctions.h"
#include "game/PScoreScriptFunctions.h"
#include "game/PShopScriptFunctions.h"
#include "game/PTimerScriptFunctions.h"
#include "gamedata/PGameData.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"
#include "support/LuaTableState.h"
#include "support/RecordingWorld.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GameBindingsFixture : public ::testing::Test {
protected:
    void TearDown() override { g_difficulty = 0; }

    // Writes bytes scrambled, as the engine's writer would, at the relative path.
    void WriteScrambled(const std::string& path, std::vector<uint8_t> bytes)
    {
        ScrambleBuffer(bytes.data(), bytes.size());
        dir.Write(path, std::string(bytes.begin(), bytes.end()));
    }
    // The unscrambled bytes of a file in the folder.
    std::vector<uint8_t> ReadUnscrambled(const std::string& path)
    {
        const std::string text = dir.Read(path);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        UnscrambleBuffer(bytes.data(), bytes.size());
        return bytes;
    }
    std::string Run(const std::string& code) { return lua.Run(code); }

    CPTempDir                dir;
    CPLogCapture             log;
    CPFakePlatform           platform;
    std::vector<std::string> journal;
    CPRecordingScripts       scripts{journal};
    CPGameData               data;
    CPLuaTableState          lua{g_shopScriptFunctions, g_scoreScriptFunctions, g_saveScriptFunctions,
                                 g_timerScriptFunctions};
};

// Little-endian builders of file bytes.
inline void PutInt(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}
inline void PutString(std::vector<uint8_t>& bytes, const std::string& text)
{
    PutInt(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
