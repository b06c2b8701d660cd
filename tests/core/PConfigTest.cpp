/*
 * Checks how CPConfig turns "key = value" lines into global int and float settings, loads them
 * from a file, and writes them back in a fixed table order. The fixture gives each test a
 * temporary working folder, a captured log and a new config, and tears them down by deleting the
 * config and then the objects released to IPMMObject. Building a CPConfig restores every setting
 * to its default, so tests that reload from scratch delete and rebuild it first. The dator test
 * checks the text forms and sign operations on their own, and a probe dator records how list
 * values reach it.
 */
#include "core/PConfig.h"

#include "core/PFloatDator.h"
#include "core/PIntDator.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // The config is deleted before the released objects are freed, so anything it lets go of
    // during deletion is freed in the same teardown.
    void TearDown() override
    {
        delete config;
        IPMMObject::DeleteReleasedObjects();
    }

    // Members are built in order, so the temporary folder exists before the config; tests reach
    // files in it by bare relative names.
    CPTempDir    dir;
    CPLogCapture log;
    CPConfig*    config = new CPConfig;
};

// Save's exact bytes for the defaults: fourteen CRLF-ended lines in the table's order, which is
// not alphabetical.
const char kDefaultFile[] =
    "fullScreen = 0\r\nscreenBPP = 16\r\nmusicVolume = 0.5\r\nmouse = 0\r\nbrightness = 0.5\r\n"
    "bitrate = 8\r\nchannels = 2\r\nstatistic = 0\r\nbboxes = 0\r\nsoundVolume = 0.5\r\n"
    "difficulty = 0\r\nscreenWidth = 640\r\nfrequency = 22050\r\nscreenHeight = 480\r\n";

// "+key" sets 1, while "-key" and a bare key set 0. With "=", the value comes from the text after
// the first "=", and only a leading number counts: "800x600" gives 800. A leading sign before the
// key does not add to the setting.
TEST_F(ConfigTest, LinesSetTypedSettings)
{
    // Before each line the setting holds 7 (an int) or 0.25 (a float).
    const struct { const char* line; int* intSetting; float* floatSetting; double expected; } cases[] = {
        {"fullScreen = 1", &g_fullScreen, nullptr, 1},
        {"+fullScreen", &g_fullScreen, nullptr, 1},
        {"-fullScreen", &g_fullScreen, nullptr, 0},
        {"fullScreen", &g_fullScreen, nullptr, 0},                 // a bare key clears
        {"+soundVolume", nullptr, &g_soundVolume, 1},
        {"-soundVolume", nullptr, &g_soundVolume, 0},
        {"screenWidth=800", &g_screenWidth, nullptr, 800},
        {"  screenWidth   =  1024  \r", &g_screenWidth, nullptr, 1024},
        {"+screenWidth = 1280", &g_screenWidth, nullptr, 1280},    // the sign is no sum here
        {"screenWidth = 800x600", &g_screenWidth, nullptr, 800},
        {"frequency = 44100 = 8", &g_frequency, nullptr, 44100},   // split at the first "="
        {"mouse = -1.5", nullptr, &g_mouse, -1.5},
        {"brightness=1e-3", nullptr, &g_brightness, 0.001},
        // ignored: other case, a blank before the sign, no number, out of range, no key
        {"ScreenWidth = 800", &g_screenWidth, nullptr, 7},
        {" +fullScreen", &g_fullScreen, nullptr, 7},
        {"screenWidth = abc", &g_screenWidth, nullptr, 7},
        {"screenWidth =", &g_screenWidth, nullptr, 7},
        {"screenWidth = 99999999999", &g_screenWidth, nullptr, 7},
        {"soundVolume = x0.5", nullptr, &g_soundVolume, 0.25},
        {"= 5", &g_screenWidth, nullptr, 7},
        {"", &g_screenWidth, nullptr, 7},
    };
    // The sentinel is reset before every line, so a case passes only by its own effect and never
    // by a leftover value.
    for (const auto& c : cases) {
        if (c.intSetting)
            *c.intSetting = 7;
        else
            *c.floatSetting = 0.25f;
        config->ParseLine(c.line);
        if (c.intSetting)
            EXPECT_EQ(*c.intSetting, c.expected) << "[" << c.line << "]";
        else
            EXPECT_FLOAT_EQ(*c.floatSetting, static_cast<float>(c.expected)) << "[" << c.line << "]";
    }
    // Of the rejected values, only the non-number is checked for a log line, and that line quotes
    // the text.
    EXPECT_TRUE(log.Contains("\"abc\" is not a number"));
}

TEST_F(ConfigTest, ConstructionRestoresTheDefaultsAndAMissingFileKeepsThem)
{
    // Non-default values go in first, so the checks below prove the constructor restored the
    // defaults and not an earlier test.
    g_screenWidth = 1;
    g_musicVolume = 0.9f;
    delete config;
    config = new CPConfig;
    // The fresh folder has no config.cfg: Load leaves the defaults and logs nothing.
    config->Load("config.cfg");
    EXPECT_EQ(g_screenWidth, 640);
    EXPECT_EQ(g_musicVolume, 0.5f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigTest, LoadReadsEveryLineOfTheFile)
{
    // The file is written as "Config.cfg" but loaded as "config.cfg". The 1500-character line is
    // over the 1023 limit and is rejected, and the last line is read without a line feed.
    dir.Write("Config.cfg", "screenWidth = 1024\r\n" + std::string(1500, 'x') + "\r\n"
                            "unknownKey = 3\n\n+fullScreen\r\nscreenHeight=768");  // no final line feed
    config->Load("config.cfg");
    EXPECT_EQ(g_screenWidth, 1024);
    EXPECT_EQ(g_fullScreen, 1);
    EXPECT_EQ(g_screenHeight, 768);
    EXPECT_TRUE(log.Contains("longer than 1023"));
    EXPECT_EQ(config->GetRejectedLineCount(), 2);            // the long line, the unknown key

    // A damaged file: each line that sets nothing counts; blank lines do not; a new load recounts.
    // (A zero byte would make it no text at all: set aside whole, core/PTextDecoding.h.)
    const char damaged[] = "soundVolume = 0.7\r\n\r\nmusicVolume = \x01\x7f\r\n\xff\xfegarbage\r\n";
    dir.Write("config.cfg", std::string(damaged, sizeof(damaged) - 1));
    config->Load("config.cfg");
    EXPECT_FLOAT_EQ(g_soundVolume, 0.7f);
    EXPECT_FLOAT_EQ(g_musicVolume, 0.5f);                    // its default stays
    // The two are the musicVolume line and the garbage line; the empty line between them is not
    // counted.
    EXPECT_EQ(config->GetRejectedLineCount(), 2);
    dir.Write("config.cfg", "soundVolume = 0.2\r\n");
    config->Load("config.cfg");
    // The count starts again on each Load, so a clean file brings it back to 0.
    EXPECT_EQ(config->GetRejectedLineCount(), 0);
}

TEST_F(ConfigTest, LinesEndAtCrLfOrCrLf)
{
    // Each terminator is used alone; the doubled one makes an empty line, which must not be
    // counted as rejected.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\r") ? "CR" : end == std::string("\n") ? "LF" : "CRLF");
        // A fresh config resets the defaults, so each pass is judged only by its own file.
        delete config;
        config = new CPConfig;
        const std::string e = end;
        dir.Write("config.cfg", "screenWidth = 800" + e + "screenHeight = 600" + e + e + "+fullScreen" + e +
                                    "soundVolume = 0.25");
        config->Load("config.cfg");
        EXPECT_EQ(g_screenWidth, 800);
        EXPECT_EQ(g_screenHeight, 600);
        EXPECT_EQ(g_fullScreen, 1);
        EXPECT_FLOAT_EQ(g_soundVolume, 0.25f);
        EXPECT_EQ(config->GetRejectedLineCount(), 0);
    }
}

// A screen size the program cannot make falls back to its default, logged, and the default is
// what goes back into the file.
TEST_F(ConfigTest, ImpossibleScreenSizesFallBackToTheDefault)
{
    // "1e10" reads as 1, because only the leading integer counts, so the log names 1. In the
    // second case both values fall back, but only the height's line is checked.
    const struct { const char* lines; int width, height; const char* logged; } cases[] = {
        {"screenWidth = 100000\nscreenHeight = 100000\n", 640, 480, "screenWidth = 100000 lies outside 320..16384"},
        {"screenWidth = -1024\nscreenHeight = 0\n",       640, 480, "screenHeight = 0 lies outside 200..16384"},
        {"screenWidth = 1e10\nscreenHeight = 768\n",      640, 768, "screenWidth = 1 lies outside 320..16384"},
        {"screenWidth = 1024\nscreenHeight = 768\n",      1024, 768, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        delete config;
        config = new CPConfig;
        // Cleared per case so the valid case can require an empty log.
        log.Clear();
        dir.Write("config.cfg", c.lines);
        config->Load("config.cfg");
        EXPECT_EQ(g_screenWidth, c.width);
        EXPECT_EQ(g_screenHeight, c.height);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(std::string("Config: [config.cfg] ") + c.logged));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
        ASSERT_EQ(config->Save("config.cfg"), S_OK);
        // The saved width is the fallback, not the rejected value from the file.
        EXPECT_NE(dir.Read("config.cfg").find("screenWidth = " + std::to_string(c.width) + "\r\n"), std::string::npos);
    }
}

TEST_F(ConfigTest, SaveWritesTheFourteenLinesInTableOrder)
{
    // Save answers 0 on success, the same value as S_OK.
    ASSERT_EQ(config->Save("config.cfg"), 0);
    EXPECT_EQ(dir.Read("config.cfg"), kDefaultFile);

    // The unknown key is dropped on save. Floats are written in stream form: 1e-7 becomes "1e-07"
    // and 1 becomes "1".
    dir.Write("config.cfg", "unknownKey = 3\r\nscreenWidth = 1000\r\nmouse = 1e-7\r\nsoundVolume = 1\r\n"
                            "brightness = 22.25\r\n");
    config->Load("config.cfg");
    ASSERT_EQ(config->Save("config.cfg"), 0);
    const std::string saved = dir.Read("config.cfg");
    EXPECT_EQ(saved.find("unknownKey"), std::string::npos);
    // Each search text starts with "\r\n", so it matches a whole line and not the tail of another
    // key.
    for (const char* line : {"\r\nscreenWidth = 1000\r\n", "\r\nmouse = 1e-07\r\n", "\r\nsoundVolume = 1\r\n",
                             "\r\nbrightness = 22.25\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;

    config->ReleaseKeys();                        // the table still holds every setting
    config->ParseLine("screenWidth = 900");
    EXPECT_EQ(g_screenWidth, 900);
    ASSERT_EQ(config->Save("config.cfg"), 0);
    EXPECT_NE(dir.Read("config.cfg").find("screenWidth = 900\r\n"), std::string::npos);
}

// SaveChanged writes only settings that differ from what the file was read as or last written
// with: a file in its own hand-written form stays as it is until a setting changes, is written
// once for the change, and a file that cannot be written (read-only) is tried once per change,
// not at every call.
TEST_F(ConfigTest, SaveChangedWritesOnlyWhatChangedSinceTheLoadOrTheLastWrite)
{
    const char kHandWritten[] = "screenWidth=800\nsoundVolume =0.5\n";
    dir.Write("config.cfg", kHandWritten);
    config->Load("config.cfg");
    // S_FALSE: nothing differs from what was read, so the hand-written file keeps its spacing and
    // LF line ends.
    EXPECT_EQ(config->SaveChanged("config.cfg"), S_FALSE);
    EXPECT_EQ(dir.Read("config.cfg"), kHandWritten);

    g_soundVolume = 0.25f;                       // as SetSoundVolume does
    EXPECT_EQ(config->SaveChanged("config.cfg"), S_OK);
    // Once something changes, the whole file is rewritten in Format's form.
    EXPECT_EQ(dir.Read("config.cfg"), config->Format());
    EXPECT_NE(config->Format().find("soundVolume = 0.25\r\n"), std::string::npos);
    EXPECT_EQ(config->SaveChanged("config.cfg"), S_FALSE);

    g_mouse = 0.5f;
    ASSERT_EQ(config->Save("config.cfg"), S_OK);    // the exit's save, or another writer's
    // The explicit Save counts as the last write, so the mouse change it carried is not written
    // again.
    EXPECT_EQ(config->SaveChanged("config.cfg"), S_FALSE);

    std::filesystem::permissions("config.cfg", std::filesystem::perms::owner_read);
    g_mouse = 0.75f;
    // The first failure after a change is reported. The same unchanged value then gives S_FALSE,
    // not another attempt.
    EXPECT_EQ(config->SaveChanged("config.cfg"), E_FAIL);
    EXPECT_EQ(config->SaveChanged("config.cfg"), S_FALSE);
    const auto refusals = [this] {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [](const std::string& line) { return line.find("config.cfg not saved: it is read-only") != std::string::npos; });
    };
    EXPECT_EQ(refusals(), 1);
    g_mouse = 1.0f;
    // A new change is tried again and logs a second refusal.
    EXPECT_EQ(config->SaveChanged("config.cfg"), E_FAIL);
    EXPECT_EQ(refusals(), 2);
    std::filesystem::permissions("config.cfg", std::filesystem::perms::owner_all);
}

// The shipped settings file is exactly what the game writes back for the same values.
TEST_F(ConfigTest, TheShippedFileIsWhatTheGameWrites)
{
    const std::string shipped = KORSAVIA_SOURCE_DIR "/game/config.cfg";
    // The file is read in binary so its CRLF line ends reach the copy unchanged.
    std::ifstream in(shipped, std::ios::binary);
    dir.Write("config.cfg", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    config->Load("config.cfg");
    EXPECT_EQ(g_screenWidth, 1024);
    EXPECT_EQ(g_screenHeight, 768);
    EXPECT_EQ(g_fullScreen, 0);
    EXPECT_EQ(config->GetRejectedLineCount(), 0);
    ASSERT_EQ(config->Save("saved.cfg"), 0);
    // The copy must round-trip byte for byte, so the shipped file has to stay in Save's exact
    // form.
    EXPECT_EQ(dir.Read("saved.cfg"), dir.Read("config.cfg"));
}

TEST(Dator, TextFormsFollowTheStreams)
{
    float f = 0;
    CPPtr<CPDator> floatDator(new CPFloatDator(&f));
    // Float text follows the default stream form with six significant digits: 123456789 gives
    // "1.23457e+08", and negative zero keeps its sign.
    const struct { float value; const char* text; } floats[] = {
        {0.5f, "0.5"}, {1.0f, "1"}, {22.25f, "22.25"}, {1e-07f, "1e-07"}, {123456789.0f, "1.23457e+08"},
        {-0.0f, "-0"},
    };
    for (const auto& c : floats) {
        f = c.value;
        EXPECT_EQ(floatDator->ToString(), c.text);
        EXPECT_TRUE(floatDator->Equals(c.text));
        EXPECT_FALSE(floatDator->NotEquals(c.text));
    }
    int i = -3;
    CPPtr<CPDator> intDator(new CPIntDator(&i));
    EXPECT_EQ(intDator->ToString(), "-3");
    EXPECT_TRUE(intDator->NotEquals("-3.0"));
    intDator->AddAssign("10");
    intDator->SubAssign(" 2");
    // -3 + 10 - 2 = 5; SubAssign accepts the leading blank in " 2".
    EXPECT_EQ(i, 5);
    f = 1;
    floatDator->AddAssign("0.5");
    floatDator->SubAssign("0.25");
    // 1 + 0.5 - 0.25 is exact in binary floating point, so an exact comparison holds.
    EXPECT_EQ(f, 1.25f);
    // Both dators report the base class name, not their own.
    EXPECT_EQ(intDator->GetClassName(), "CPDator");
    EXPECT_EQ(floatDator->GetClassName(), "CPDator");
    EXPECT_FALSE(intDator->IsList());
}

// A list dator records what it is given.
class CPListProbe : public CPDator {
public:
    // Each call is stored with its sign ("=", "+" or "-") before the text, so the test can read
    // back the order and kind of calls.
    explicit CPListProbe(std::vector<std::string>* calls) : m_calls(calls) {}
    void Assign(const std::string& text) override { m_calls->push_back("=" + text); }
    void AddAssign(const std::string& text) override { m_calls->push_back("+" + text); }
    void SubAssign(const std::string& text) override { m_calls->push_back("-" + text); }
    bool IsList() const override { return true; }
    std::string ToString() const override { return "list"; }
    int GetSize() const override { return sizeof(*this); }

private:
    std::vector<std::string>* m_calls;
};

TEST_F(ConfigTest, AListTakesEachPieceByTheSign)
{
    std::vector<std::string> calls;
    // IsList makes the config split the value at ";" and hand each piece to the call that matches
    // the line's sign; a bare key assigns.
    config->Register("parts", CPPtr<CPDator>(new CPListProbe(&calls)));
    config->ParseLine("+parts = a;b");
    config->ParseLine("-parts = c");
    config->ParseLine("parts = d;e");
    EXPECT_EQ(calls, (std::vector<std::string>{"+a", "+b", "-c", "=d", "=e"}));
}

} // namespace
