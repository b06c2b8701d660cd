// PArchiveFixture.h - helpers of the file and archive tests: game archives built in the
// working directory by the engine's own archive builder.
#pragma once
#include "core/PArchiveBuilder.h"
#include "core/PFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline std::vector<uint8_t> ToBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The bytes of an archive holding the given key -> contents pairs.
inline std::vector<uint8_t> BuildArchive(const std::vector<std::pair<std::string, std::string>>& files)
{
    CPArchiveBuilder builder;
    std::string reason;
    for (const auto& file : files)
        EXPECT_TRUE(builder.AddFile(file.first, ToBytes(file.second), reason)) << file.first << ": " << reason;
    std::vector<uint8_t> archive;
    EXPECT_TRUE(builder.Build(archive, reason)) << reason;
    return archive;
}

// Writes bytes to the game path name (plain), in the folder "Data" (made when missing).
inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories("Data");
    CPFileWriter writer(name);
    writer.Write(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(writer.Save(), 0) << name;
}
