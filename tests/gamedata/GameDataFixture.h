// GameDataFixture.h - a game-data object over an empty temporary game folder, with the log
// captured; files are written into the folder or handed over as text.
#pragma once
#include "core/PConfig.h"
#include "gamedata/PGameData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

class CPGameDataFixture : public ::testing::Test {
protected:
    void TearDown() override { g_difficulty = 0; }

    // Takes text as the file's contents, as Load would after reading it.
    void Read(EPGameDataFile file, const std::string& text)
    {
        data.ReadText(file, text.data(), static_cast<int>(text.size()));
    }
    // Writes the file into the game folder, as "Data/<name>".
    void Write(EPGameDataFile file, const std::string& text)
    {
        const std::string name = CPGameData::GetFileName(file);
        dir.Write("Data/" + name.substr(name.find('\\') + 1), text);
    }

    CPTempDir    dir;
    CPLogCapture log;
    CPGameData   data;
};
