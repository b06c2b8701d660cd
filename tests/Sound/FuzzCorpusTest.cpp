// The seed files of the sound fuzz targets: each is read the way its target reads it.
#include "Sound/NWaveFile.h"
#include "Sound/PSoundList.h"
#include "support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each seed of the wav_reader target must open from memory with S_OK and give a non-empty buffer;
// the list itself must not be empty, so a seed folder that yields nothing fails here instead of
// passing with no checks.
TEST(SoundFuzzSeeds, WavSeedsAreValidFiles)
{
    const std::vector<std::string> seeds = FuzzSeeds("wav_reader");
    ASSERT_FALSE(seeds.empty());
    for (const std::string& seed : seeds) {
        CNWaveFile wave;
        EXPECT_EQ(wave.OpenMemory(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), "seed"), S_OK);
        EXPECT_GT(wave.GetSize(), 0u);
    }
}

TEST(SoundFuzzSeeds, SoundListSeedsGiveSounds)
{
    const std::vector<std::string> seeds = FuzzSeeds("sounds_dat");
    ASSERT_FALSE(seeds.empty());
    // A seed of the sounds_dat target passes when the parse yields at least one entry.
    for (const std::string& seed : seeds)
        EXPECT_FALSE(ParseSoundList(seed.data(), int(seed.size())).empty());
}

TEST(SoundList, FieldsKindsAndComments)
{
    // The line comment, the block comment holding "z;z.wav" and the bracketed section line yield
    // no entries, leaving four: hum (with a CRLF ending), the quoted pair, flat and the lone name.
    const std::string text = "// a comment\nhum;hum.wav\r\n\"a;b\";\"c d.wav\";3D;extra\n"
                             "/* off\nz;z.wav\n*/\n[section]\nflat;f.wav;2d\nname only\n";
    const std::vector<SPSoundListEntry> entries = ParseSoundList(text.data(), int(text.size()));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "hum");
    EXPECT_EQ(entries[0].fileName, "hum.wav");
    EXPECT_EQ(entries[0].kind, 0);
    EXPECT_EQ(entries[1].name, "a;b");
    EXPECT_EQ(entries[1].fileName, "c d.wav");
    EXPECT_EQ(entries[1].kind, 1);
    // A third field of "2d" gives the same kind 0 as no third field at all.
    EXPECT_EQ(entries[2].kind, 0);
    EXPECT_EQ(entries[3].name, "name only");
    // A line with no separator still becomes an entry, with an empty file name.
    EXPECT_EQ(entries[3].fileName, "");
}
