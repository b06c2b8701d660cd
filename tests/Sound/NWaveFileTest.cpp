// The WAV reader: chunk layouts, formats, lying sizes, piecewise reads and the write mode.
#include "Sound/NWaveFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Packs v as two little-endian bytes, low byte first: 0x0102 gives "\x02\x01", the order the WAV
// fields use.
std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

// One mono 22050 Hz 16-bit PCM format body, shared by most cases; the reader reports a format size
// of 18 for it, whether the chunk ends after it or carries a zero extra-size field.
const std::string kPcm = PcmFormatBytes(1, 22050, 16);
// Each successful case must read these bytes back unchanged, so a chunk that is skipped or
// misaligned shows up as wrong data.
const std::string kSamples = "abcdefghij";       // 10 bytes, 5 frames of 16-bit mono

// A non-PCM format (tag 2) with the extra-size field and its extra bytes.
std::string NonPcmFormat(uint16_t extraSize, const std::string& extra)
{
    // Starts from the PCM body and overwrites byte 0, the low byte of the format tag, so the tag
    // becomes 2 and the reader must honour the extra-size field.
    std::string format = kPcm;
    format[0] = 2;
    // With extraSize 2 and "xy" the chunk ends with the size field and its two bytes, and the
    // reader then reports 18 + 2 = 20.
    return format + U16(extraSize) + extra;
}

HRESULT OpenBytes(CNWaveFile& wave, const std::string& bytes)
{
    // The name only labels the buffer; no file is touched, so these cases need no game directory.
    return wave.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test.wav");
}

} // namespace

TEST(WaveFile, ReadsLayoutsAndRefusesDamage)
{
    // On a refused file, formatSize and dataSize are expected to be 0, the same as for a reader
    // that was never opened.
    const struct {
        const char* what;
        std::string bytes;
        HRESULT     result;
        DWORD       formatSize;
        DWORD       dataSize;
    } cases[] = {
        {"plain PCM", MakePcmWave(1, 22050, 16, kSamples), S_OK, 18, 10},
        {"chunks before, between and after",
         MakeRiff({{"LIST", "info"}, {"fmt ", kPcm}, {"fact", "1234"}, {"data", kSamples}, {"cue ", "xx"}}), S_OK, 18, 10},
        {"data before fmt", MakeRiff({{"data", kSamples}, {"fmt ", kPcm}}), S_OK, 18, 10},
        {"odd chunk padded", MakeRiff({{"junk", "abc"}, {"fmt ", kPcm}, {"data", kSamples}}), S_OK, 18, 10},
        {"fmt longer than 16", MakeRiff({{"fmt ", kPcm + U16(0)}, {"data", kSamples}}), S_OK, 18, 10},
        {"non-PCM with 2 extra bytes", MakeRiff({{"fmt ", NonPcmFormat(2, "xy")}, {"data", kSamples}}), S_OK, 20, 10},
        {"RIFF size 0", MakeRiff({{"fmt ", kPcm}, {"data", kSamples}}, 0), S_OK, 18, 10},
        {"RIFF size too large", MakeRiff({{"fmt ", kPcm}, {"data", kSamples}}, 0x7FFFFFFF), S_OK, 18, 10},
        {"data claims more than the file", MakeRiff({{"fmt ", kPcm}, {"data", kSamples, 0xFFFFFFF0}}), S_OK, 18, 10},
        {"empty data", MakeRiff({{"fmt ", kPcm}, {"data", ""}}), S_OK, 18, 0},
        {"fmt of 14 bytes", MakeRiff({{"fmt ", kPcm.substr(0, 14)}, {"data", kSamples}}), E_FAIL, 0, 0},
        {"fmt claims 16, holds 14", MakeRiff({{"fmt ", kPcm.substr(0, 14), 16}}), E_FAIL, 0, 0},
        {"non-PCM without extra size", MakeRiff({{"fmt ", NonPcmFormat(0, "").substr(0, 16)}, {"data", kSamples}}), E_FAIL, 0, 0},
        {"non-PCM extra beyond chunk", MakeRiff({{"fmt ", NonPcmFormat(40, "xy")}, {"data", kSamples}}), E_FAIL, 0, 0},
        {"no fmt", MakeRiff({{"data", kSamples}}), E_FAIL, 0, 0},
        {"no data", MakeRiff({{"fmt ", kPcm}}), E_FAIL, 0, 0},
        {"huge chunk before fmt", MakeRiff({{"junk", "ab", 0xFFFFFFF0}, {"fmt ", kPcm}, {"data", kSamples}}), E_FAIL, 0, 0},
        {"not RIFF", "RIFX" + MakePcmWave(1, 22050, 16, kSamples).substr(4), E_FAIL, 0, 0},
        {"not WAVE", MakePcmWave(1, 22050, 16, kSamples).replace(8, 4, "AVI "), E_FAIL, 0, 0},
        {"header cut short", MakePcmWave(1, 22050, 16, kSamples).substr(0, 11), E_FAIL, 0, 0},
        {"cut inside fmt", MakePcmWave(1, 22050, 16, kSamples).substr(0, 26), E_FAIL, 0, 0},
        {"empty", "", E_FAIL, 0, 0},
    };
    // A fresh reader and log capture for each case keep one case's state and messages out of the
    // next.
    for (const auto& c : cases) {
        CPLogCapture log;
        CNWaveFile wave;
        // Both getters are checked after a failure too, so a refused open must leave no partial
        // sizes behind.
        EXPECT_EQ(OpenBytes(wave, c.bytes), c.result) << c.what;
        EXPECT_EQ(wave.GetFormatSize(), c.formatSize) << c.what;
        EXPECT_EQ(wave.GetSize(), c.dataSize) << c.what;
        // A format exists exactly when the open succeeded; failing cases skip the reads below.
        EXPECT_EQ(wave.GetFormat() != nullptr, c.result == S_OK) << c.what;
        if (c.result != S_OK)
            continue;
        // The rate inside the stored format proves the fmt body was parsed at the right offset,
        // even when other chunks come before it.
        EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, 22050u) << c.what;
        std::string data(c.dataSize, '\0');
        // Starts at 99, not 0, so a Read that left the count untouched would not look like an
        // empty read.
        DWORD read = 99;
        // Asks for 100 bytes, more than any case holds, so a single call must stop at the data's
        // end; for "data claims more than the file" that end is the 10 bytes really present, not
        // the claimed size.
        EXPECT_EQ(wave.Read(reinterpret_cast<BYTE*>(&data[0]), 100, &read), S_OK) << c.what;
        EXPECT_EQ(read, c.dataSize) << c.what;
        // For "empty data" both sides are empty strings, so the check still holds with nothing
        // read.
        EXPECT_EQ(data, kSamples.substr(0, c.dataSize)) << c.what;
    }
}

TEST(WaveFile, ExtraBytesOfOtherFormatsAreKept)
{
    CNWaveFile wave;
    // A tag-2 format whose extra-size field is 2, followed by the two extra bytes "xy".
    ASSERT_EQ(OpenBytes(wave, MakeRiff({{"fmt ", NonPcmFormat(2, "xy")}, {"data", kSamples}})), S_OK);
    const WAVEFORMATEX* format = wave.GetFormat();
    EXPECT_EQ(format->wFormatTag, 2);
    EXPECT_EQ(format->cbSize, 2);
    // The extra bytes must sit directly after the WAVEFORMATEX fields in the same block, where
    // cbSize says they are.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(format) + sizeof(WAVEFORMATEX), "xy", 2), 0);
}

TEST(WaveFile, ClaimBeyondTheFileIsLoggedOnce)
{
    CPLogCapture log;
    CNWaveFile wave;
    // The data chunk claims 1000 bytes but holds 10; the open still succeeds, as in the table
    // above.
    ASSERT_EQ(OpenBytes(wave, MakeRiff({{"fmt ", kPcm}, {"data", kSamples, 1000}})), S_OK);
    // Rewinding must not repeat the warning: the log holds one line after the open and the reset
    // together.
    wave.ResetFile();
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("data chunk claims 1000 bytes"));
}

TEST(WaveFile, ReadsInPiecesAndResets)
{
    // 1500 bytes of 8-bit mono: 1000 in the first read and the remaining 500 in the second.
    const std::string samples(1500, 'q');
    CNWaveFile wave;
    ASSERT_EQ(OpenBytes(wave, MakePcmWave(1, 8000, 8, samples)), S_OK);
    std::vector<BYTE> buffer(1000);
    DWORD read = 0;
    EXPECT_EQ(wave.Read(buffer.data(), 1000, &read), S_OK);
    EXPECT_EQ(read, 1000u);
    EXPECT_EQ(wave.Read(buffer.data(), 1000, &read), S_OK);
    EXPECT_EQ(read, 500u);
    // A read at the end of the data succeeds with a count of 0 rather than failing.
    EXPECT_EQ(wave.Read(buffer.data(), 1000, &read), S_OK);   // at the end: success, nothing
    EXPECT_EQ(read, 0u);
    // ResetFile goes back to the first data byte, so the whole 1500 bytes can be read again in one
    // call.
    EXPECT_EQ(wave.ResetFile(), S_OK);
    std::vector<BYTE> all(1500);
    EXPECT_EQ(wave.Read(all.data(), 1500, &read), S_OK);
    EXPECT_EQ(read, 1500u);
    // Reading does not shrink the reported size: GetSize is the data chunk's length, not what is
    // left.
    EXPECT_EQ(wave.GetSize(), 1500u);
}

TEST(WaveFile, CallsWithoutFileOrArguments)
{
    CNWaveFile wave;
    BYTE byte = 0;
    DWORD read = 7;
    // Before any open, Read, ResetFile and Close all answer CO_E_NOTINITIALIZED; Read also must
    // not touch its arguments.
    EXPECT_EQ(wave.Read(&byte, 1, &read), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.ResetFile(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.Close(), CO_E_NOTINITIALIZED);
    // A null name is an argument error, distinct from the E_FAIL that a missing or bad file gives.
    EXPECT_EQ(wave.Open(nullptr, nullptr, CNWaveFile::kRead), E_INVALIDARG);
    ASSERT_EQ(OpenBytes(wave, MakePcmWave(1, 8000, 8, "abcd")), S_OK);
    EXPECT_EQ(wave.Read(nullptr, 1, &read), E_INVALIDARG);
    EXPECT_EQ(wave.Read(&byte, 1, nullptr), E_INVALIDARG);
    // "RIFF" alone is shorter than the 12-byte header; the failed open must also drop the file
    // opened just before.
    EXPECT_EQ(OpenBytes(wave, "RIFF"), E_FAIL);   // a failed open forgets the earlier file
    EXPECT_EQ(wave.GetFormat(), nullptr);
    EXPECT_EQ(wave.GetSize(), 0u);
}

TEST(WaveFile, OpensFilesByGamePathOnly)
{
    CPTempDir game;
    CPLogCapture log;
    // The file is written with mixed case and forward slashes; the opens below use backslashes.
    game.Write("Data/Sounds/Shot.WAV", MakePcmWave(1, 22050, 16, kSamples));
    CNWaveFile wave;
    // An all-lowercase, backslash-separated game path still finds Data/Sounds/Shot.WAV, so
    // matching ignores case.
    EXPECT_EQ(wave.Open("data\\sounds\\shot.wav", nullptr, CNWaveFile::kRead), S_OK);
    EXPECT_EQ(wave.GetSize(), 10u);
    EXPECT_EQ(wave.Open("Data\\Sounds\\missing.wav", nullptr, CNWaveFile::kRead), E_FAIL);
    // A path climbing out of the game directory with ".." is refused.
    EXPECT_EQ(wave.Open("..\\Shot.WAV", nullptr, CNWaveFile::kRead), E_FAIL);
}

// A sound's file is read whole, so it has a bound: 64 MB, past which it is refused with a line
// naming it. The files are sparse: the disk holds their headers alone.
TEST(WaveFile, AFileOfMoreThan64MBIsNotRead)
{
    // Sizes either side of the bound: 64 << 20 = 67108864 bytes opens, 67108865 is refused.
    const struct {
        const char* name;
        uint64_t    size;
        HRESULT     result;
    } cases[] = {
        {"Data/Sounds/at.wav", 64u << 20, S_OK},
        {"Data/Sounds/past.wav", (64u << 20) + 1, E_FAIL},
    };
    CPTempDir game;
    for (const auto& c : cases) {
        // Growing the file after its header pads it to c.size without writing the bytes, so the
        // test stays cheap on disk.
        std::filesystem::resize_file(game.Write(c.name, MakePcmWave(1, 22050, 16, kSamples)), c.size);
        CPLogCapture log;
        CNWaveFile wave;
        EXPECT_EQ(wave.Open(c.name, nullptr, CNWaveFile::kRead), c.result) << c.name;
        // The log line, with the name as given and the size in bytes, is expected only for the
        // refused file.
        EXPECT_EQ(log.Contains(std::string("WAV: [") + c.name + "] " + std::to_string(c.size) +
                               " bytes is more than a sound may have"),
                  c.result == E_FAIL) << c.name;
    }
}

TEST(WaveFile, WritesAFileItReadsBack)
{
    CPTempDir game;
    // Writing Data/keep creates the Data folder, because a write open does not create folders
    // itself.
    game.Write("Data/keep", "");                 // the folders on the way must exist
    // PCM tag 1, one channel, 11025 frames per second, 11025 bytes per second, 1-byte blocks, 8
    // bits, no extra bytes.
    WAVEFORMATEX format{1, 1, 11025, 11025, 1, 8, 0};
    {
        CNWaveFile out;
        ASSERT_EQ(out.Open("Data\\new.wav", &format, CNWaveFile::kWrite), S_OK);
        DWORD wrote = 0;
        EXPECT_EQ(out.Write(3, reinterpret_cast<const BYTE*>("xyz"), &wrote), S_OK);
        EXPECT_EQ(wrote, 3u);
        EXPECT_EQ(out.Close(), S_OK);
    }
    const std::string bytes = game.Read("Data/new.wav");
    // RIFF(12) + fmt(8+16) + fact(8+4) + data(8+3+pad 1)
    ASSERT_EQ(bytes.size(), 60u);
    // The fact chunk starts at 12 + 24 = 36, straight after the fmt chunk, with a little-endian
    // size of 4.
    EXPECT_EQ(bytes.substr(36, 8), std::string("fact\x04\0\0\0", 8));
    // Bytes 44 to 47 are the fact chunk's value, and after Close they are all zero.
    EXPECT_EQ(bytes.substr(44, 4), std::string(4, '\0'));    // the fact value is 0 when done
    CNWaveFile in;
    ASSERT_EQ(in.Open("Data\\new.wav", nullptr, CNWaveFile::kRead), S_OK);
    EXPECT_EQ(in.GetSize(), 3u);
    EXPECT_EQ(in.GetFormat()->nSamplesPerSec, 11025u);
    // A PCM format written with cbSize 0 reads back as 0.
    EXPECT_EQ(in.GetFormat()->cbSize, 0);
    CNWaveFile refused;
    // The ".." rule holds for writing too, even with a valid format.
    EXPECT_EQ(refused.Open("..\\out.wav", &format, CNWaveFile::kWrite), E_FAIL);
}
