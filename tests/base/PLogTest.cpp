#include "base/PLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SPMessage {
    EPLogLevel  level;
    EPLogTag    tag;
    std::string text;
};

// The last bytes of a long text, those beyond ASCII in hexadecimal.
std::string Ending(const std::string& text)
{
    std::string ending;
    for (size_t i = text.size() > 48 ? text.size() - 48 : 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char hex[8];
        std::snprintf(hex, sizeof(hex), "\\x%02X", c);
        ending += c < 0x80 ? std::string(1, char(c)) : std::string(hex);
    }
    return ending;
}

// Attaches a sink that keeps every message whole; restores the previous one.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = GetLog().SetSink([this](EPLogLevel level, EPLogTag tag, const std::string& text) {
            messages.push_back({level, tag, text});
        });
    }
    void TearDown() override { GetLog().SetSink(std::move(previous)); }

    std::vector<SPMessage> messages;
    CPLog::Sink            previous;
};

// The sink receives the level and the tag beside the text, which stays as formatted.
TEST_F(LogTest, TheSinkReceivesLevelTagAndText)
{
    GetLog().Printf(EPLogLevel::Warning, EPLogTag::Texture, "Texture: [%s] not found; not loaded\n", "a.tga");
    GetLog().Printf(EPLogLevel::Note, EPLogTag::Script, "\nНачинается анализ скрипта - %s\n", "main");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, EPLogLevel::Warning);
    EXPECT_EQ(messages[0].tag, EPLogTag::Texture);
    EXPECT_EQ(messages[0].text, "Texture: [a.tga] not found; not loaded\n");
    EXPECT_EQ(messages[1].level, EPLogLevel::Note);
    EXPECT_EQ(messages[1].tag, EPLogTag::Script);
    EXPECT_EQ(messages[1].text, "\nНачинается анализ скрипта - main\n");
}

// One message reaches the sink bounded at 4 KB, as the scripting page promises: a script's text
// quoted by a game function keeps its first bytes and says how much was left out, never
// splitting a UTF-8 character, whichever of its bytes the bound falls after.
TEST_F(LogTest, AMessageIsCutAtItsBoundSayingWhatWasLeftOut)
{
    const size_t bound = 4096;
    const std::string cyrillic = "\xD0\xB6";       // one character of two bytes
    const std::string euro = "\xE2\x82\xAC";       // of three
    const std::string clef = "\xF0\x9D\x84\x9E";   // of four
    const struct {
        std::string text;
        std::string kept;                        // the text's first bytes the sink receives
        size_t      leftOut;                     // 0: the text whole, no mark
    } cases[] = {
        {std::string(bound, 'a'), std::string(bound, 'a'), 0},
        {std::string(bound + 1, 'a'), std::string(bound, 'a'), 1},
        {std::string(bound - 1, 'a') + cyrillic, std::string(bound - 1, 'a'), 2},
        {std::string(bound - 2, 'a') + cyrillic + "b", std::string(bound - 2, 'a') + cyrillic, 1},
        {std::string(bound - 1, 'a') + euro, std::string(bound - 1, 'a'), 3},
        {std::string(bound - 2, 'a') + euro, std::string(bound - 2, 'a'), 3},
        {std::string(bound - 3, 'a') + euro + "b", std::string(bound - 3, 'a') + euro, 1},
        {std::string(bound - 1, 'a') + clef, std::string(bound - 1, 'a'), 4},
        {std::string(bound - 3, 'a') + clef, std::string(bound - 3, 'a'), 4},
        {std::string(1 << 20, 'x'), std::string(bound, 'x'), (1u << 20) - bound},
    };
    for (const auto& c : cases) {
        messages.clear();
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Game, "%s", c.text.c_str());
        ASSERT_EQ(messages.size(), 1u);
        const std::string expected =
            c.leftOut ? c.kept + "... (" + std::to_string(c.leftOut) + " more bytes left out)" : c.kept;
        EXPECT_TRUE(messages[0].text == expected) << "text of " << c.text.size() << " bytes: "
                                                  << messages[0].text.size() << " received, ending "
                                                  << Ending(messages[0].text) << "; " << expected.size()
                                                  << " expected, ending " << Ending(expected);
    }
}

// A payer with an allowance of bytes, which keeps what it is asked for and logs once that it is
// spent.
class CPAllowance : public IPLogPayer {
public:
    explicit CPAllowance(uint64_t bytes) : m_left(bytes) {}
    bool TakeLogBytes(uint64_t bytes) override
    {
        asked.push_back(bytes);
        if (bytes <= m_left) {
            m_left -= bytes;
            return true;
        }
        if (!m_said)
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script, "spent");
        m_said = true;
        return false;
    }

    std::vector<uint64_t> asked;

private:
    uint64_t m_left;
    bool     m_said = false;
};

// While a payer is named, every line is charged as the log's file holds it (FormatLogLine and its
// end), whoever writes it; one it refuses reaches no sink, while a shorter one that fits still
// comes. The payer's own word that it is spent is free, so it comes. Lines of another thread, and
// lines after the scope, are charged to nobody.
TEST_F(LogTest, ThePayerOfTheThreadIsChargedEveryLineAndARefusedOneReachesNoSink)
{
    const std::string quoted(5000, 'n');         // cut at the bound, as a game function quotes a script
    CPAllowance allowance(10000);
    {
        const CPLogPayer payer(&allowance);
        GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "clock: %s", quoted.c_str());
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: PressKey: no key \"%s\"", quoted.c_str());
        GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "clock: %s", quoted.c_str());   // more than is left
        GetLog().Printf(EPLogLevel::Report, EPLogTag::Script, "ok");
        std::thread([] { GetLog().Printf(EPLogLevel::Report, EPLogTag::Audio, "AUDIO: elsewhere"); }).join();
    }
    GetLog().Printf(EPLogLevel::Report, EPLogTag::App, "after");
    std::vector<std::string> starts;
    for (const SPMessage& message : messages)
        starts.push_back(message.text.substr(0, 12));
    const std::vector<std::string> expected = {"clock: nnnnn", "Input: Press", "spent", "ok", "AUDIO: elsew", "after"};
    ASSERT_EQ(starts, expected);
    const std::vector<uint64_t> charged = {
        FormatLogLine(EPLogLevel::Report, EPLogTag::App, messages[0].text).size() + 1,   // "[0] App: clock: ..."
        FormatLogLine(EPLogLevel::Error, EPLogTag::Input, messages[1].text).size() + 1,  // "[0] Input: PressKey..."
        FormatLogLine(EPLogLevel::Report, EPLogTag::App, messages[0].text).size() + 1,
        std::string("[0] Script: ok\n").size(),
    };
    EXPECT_EQ(allowance.asked, charged);
}

// Every component has a name of its own, so no two components' lines read alike.
TEST(LogTag, EveryTagHasItsOwnName)
{
    std::set<std::string> names;
    for (int i = 0; i < int(EPLogTag::Count); ++i) {
        const std::string name = GetLogTagName(EPLogTag(i));
        EXPECT_FALSE(name.empty()) << "tag " << i;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_STREQ(GetLogTagName(EPLogTag::Count), "");
}

// A line of the log file: the level number, the tag unless the text already begins with it, the text.
TEST(LogLine, PutsTheTagInFrontOnce)
{
    const struct {
        EPLogLevel  level;
        EPLogTag    tag;
        const char* text;
        const char* line;
    } kCases[] = {
        {EPLogLevel::Error, EPLogTag::Render, "Инициализация рендеринга", "[0] Render: Инициализация рендеринга"},
        {EPLogLevel::Error, EPLogTag::Render, "Render: no device for the batching buffers",
         "[0] Render: no device for the batching buffers"},
        {EPLogLevel::Warning, EPLogTag::Level, "LEVEL: x is not a size\n", "[1] LEVEL: x is not a size\n"},
        {EPLogLevel::Note, EPLogTag::Script, "Scripts: [list.dat] names \"x\"", "[3] Scripts: [list.dat] names \"x\""},
        {EPLogLevel::Error, EPLogTag::DXError, "DXError if Sound\\NAudio on line 57\n", "[0] DXError if Sound\\NAudio on line 57\n"},
        {EPLogLevel::Report, EPLogTag::Objects, "\nEnd dump\n", "[0] Objects: \nEnd dump\n"},
        {EPLogLevel::Error, EPLogTag::Physics, "CAR: 'jeep' has no rigid body", "[0] PHYSICS: CAR: 'jeep' has no rigid body"},
        {EPLogLevel::Error, EPLogTag::App, "", "[0] App: "},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FormatLogLine(c.level, c.tag, c.text), c.line) << c.text;
}

// KORSAVIA_LOG is read as every variable of the game is, blanks at either end dropped; "-" is
// standard error. A file that cannot be opened is said on standard error, since the log cannot.
TEST(LogFromEnvironment, TakesTheValueTrimmedAndSaysAFileThatCannotBeOpened)
{
    CPTempDir folder;
    const std::string missing = folder.Path() + "/missing/game.log";
    const struct {
        std::string value;
        const char* file;                        // where the line goes: a file of the folder, or
                                                 // "" for standard error
        std::string said;                        // on standard error besides the line; the sink is
                                                 // then none
    } cases[] = {
        {" -", "", ""},
        {"\t" + folder.Path() + "/game.log \r\n", "game.log", ""},
        {missing, "", "KORSAVIA_LOG is \"" + missing + "\", which cannot be opened: No such file or directory; the log writes nowhere\n"},
    };
    const std::string line = "[0] App: probe\n";
    for (const auto& c : cases) {
        setenv("KORSAVIA_LOG", c.value.c_str(), 1);
        testing::internal::CaptureStderr();
        const CPLog::Sink sink = MakeEnvironmentLogSink();
        if (sink)
            sink(EPLogLevel::Error, EPLogTag::App, "probe");
        const std::string standardError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bool(sink), c.said.empty()) << c.value;
        EXPECT_EQ(standardError, c.said.empty() && !*c.file ? line : c.said) << c.value;
        if (*c.file) {
            EXPECT_EQ(folder.Read(c.file), line) << c.value;
        }
    }
    for (const char* blank : {"", " \t"}) {
        setenv("KORSAVIA_LOG", blank, 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(MakeEnvironmentLogSink()) << "blank: no log";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "blank: nothing asked for, nothing to say";
    }
    unsetenv("KORSAVIA_LOG");
    EXPECT_FALSE(std::filesystem::exists(" -")) << "no file named after the blank and the dash";
}

} // namespace
