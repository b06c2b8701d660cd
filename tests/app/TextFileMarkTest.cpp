// Some editors begin a text file with a byte-order mark (Windows Notepad's "UTF-8" does), some
// repeat it or leave half of one, Notepad's "Unicode" saves UTF-16 with its mark and other tools
// without one. Every reader of the game's text files reads such a file as it reads the same file
// plain, and the files the game writes carry no mark. A UTF-16 line the game's code page cannot
// hold costs that line, logged, not the file; a script is refused rather than run without it. A
// file none of whose lines is good (binary junk) is not text and not read: the settings files
// are set aside, never overwritten by the defaults used instead.
#include "Input/PDefaultActions.h"
#include "Input/PKeyBindings.h"
#include "Sound/PSoundList.h"
#include "base/PStringUtils.h"
#include "core/PConfig.h"
#include "core/PFile.h"
#include "platform/d3d/PFxParser.h"

#include "support/ScriptFixture.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Form = std::function<std::string(const std::string&)>;

std::string Plain(const std::string& text) { return text; }

// Each way an editor may save a text, by name.
const struct {
    const char* name;
    Form        form;
} kForms[] = {
    {"plain", Plain},
    {"with the UTF-8 mark", [](const std::string& t) { return kByteOrderMark + t; }},
    {"with two marks", [](const std::string& t) { return kByteOrderMark + (kByteOrderMark + t); }},
    {"with half a mark", [](const std::string& t) { return "\xEF\xBB" + t; }},
    {"as UTF-16, little-endian", [](const std::string& t) { return Utf16Text(t, false); }},
    {"as UTF-16, big-endian", [](const std::string& t) { return Utf16Text(t, true); }},
    {"as UTF-16 without a mark, little-endian", [](const std::string& t) { return Utf16Units(t, false); }},
    {"as UTF-16 without a mark, big-endian", [](const std::string& t) { return Utf16Units(t, true); }},
};

class TextFileMarkTest : public CPScriptFixture {
protected:
    // ", saved with a mark" when the file the game wrote begins with one.
    std::string MarkOf(const std::string& file) const
    {
        const std::string saved = game.Read(file);
        const bool marked = ByteOrderMarkLength(saved.data(), saved.size()) || Utf16MarkLength(saved.data(), saved.size());
        return marked ? ", saved with a mark" : "";
    }

    std::string ReadActions(const Form& form)
    {
        game.Write("Actions.cfg", form(kDefaultActions));
        CPKeyBindings bindings;
        bindings.SetDefaults(kDefaultActions);
        log.Clear();
        bindings.Load("Actions.cfg");
        const size_t logLines = log.Lines().size();
        bindings.Save("Actions.cfg");
        return "W sends " + bindings.GetSlot(0x11).text + ", Accelerate is on " +
               bindings.FindAction("forward")->keyName + ", " + std::to_string(logLines) + " log lines" +
               (game.Read("Actions.cfg") == kDefaultActions ? "" : ", saved changed");
    }

    std::string ReadConfig(const Form& form)
    {
        game.Write("config.cfg", form("screenWidth = 800\r\nscreenHeight = 600\r\n"));
        std::string read;
        {
            CPConfig config;
            config.Load("config.cfg");
            config.Save("config.cfg");
            read = std::to_string(g_screenWidth) + "x" + std::to_string(g_screenHeight) + ", " +
                   std::to_string(config.GetRejectedLineCount()) + " rejected" + MarkOf("config.cfg");
        }
        CPConfig defaults;                       // the settings back as other tests expect them
        return read;
    }

    // The script list, a script it names and a file that script runs with dofile.
    std::string RunScripts(const Form& form)
    {
        WriteScript("probe", form("dofile(\"Data/Scripts/kit.lua\")\nmarked = kit + 1\n"));
        game.Write("Data/Scripts/kit.lua", form("kit = 1\n"));
        game.Write("Data/Scripts/list.dat", form("probe t_system\r\n"));
        delete manager;
        manager = new CPScriptManager;
        manager->LoadAll();
        if (!Script("probe"))
            return "the list names no probe";
        Started("probe");
        Passes(1);
        return "marked = " + Text("probe", "marked");
    }

    // A text table as its loader takes it: read as a text file, then parsed.
    std::string ReadSoundList(const Form& form)
    {
        game.Write("Data/Sounds/Sounds.dat", form("boom;boom.wav;3d\r\n"));
        CPFile file("Data\\Sounds\\Sounds.dat");
        file.LoadText();
        const std::vector<SPSoundListEntry> entries = ParseSoundList(file.GetData(), int(file.GetLength()));
        return entries.empty() ? "no sound" : entries[0].name + " " + std::to_string(entries[0].kind);
    }

    std::string ReadEffect(const Form& form)
    {
        game.Write("Data/Effects/probe.fx", form("technique t { pass p { AlphaBlendEnable = true; } }\n"));
        CPFile file("Data\\Effects\\probe.fx");
        file.LoadText();
        SPFxDesc desc;
        std::vector<std::string> errors;
        CPFxParser::Parse(std::string(file.GetData(), file.GetLength()), desc, errors);
        return errors.empty() ? std::to_string(desc.techniques.size()) + " technique" : errors[0];
    }
};

TEST_F(TextFileMarkTest, EveryReaderReadsMarkedAndUtf16FilesAsPlainOnesAndNoWriterWritesAMark)
{
    const struct {
        const char*                            file;
        std::function<std::string(const Form&)> read;
        const char*                            expected;
    } cases[] = {
        {"Actions.cfg", [this](const Form& f) { return ReadActions(f); }, "W sends forward, Accelerate is on W, 0 log lines"},
        {"config.cfg", [this](const Form& f) { return ReadConfig(f); }, "800x600, 0 rejected"},
        {"list.dat, a .lua and its dofile", [this](const Form& f) { return RunScripts(f); }, "marked = 2"},
        {"Sounds.dat", [this](const Form& f) { return ReadSoundList(f); }, "boom 1"},
        {"an .fx effect", [this](const Form& f) { return ReadEffect(f); }, "1 technique"},
    };
    for (const auto& c : cases)
        for (const auto& form : kForms)
            EXPECT_EQ(c.read(form.form), c.expected) << c.file << " " << form.name;
}

// A UTF-16 text, little-endian and without a mark, of the lines given with a character the
// code page lacks (U+4E2D) in a comment between them.
std::string WithForeignComment(const std::string& before, const std::string& after)
{
    return Utf16Units(before + "// ", false) + std::string("\x2D\x4E", 2) + Utf16Units("\r\n" + after, false);
}

TEST_F(TextFileMarkTest, AUtf16LineTheCodePageCannotHoldCostsThatLineAndRefusesAScript)
{
    game.Write("Actions.cfg", WithForeignComment("forward;Accelerate;Up\r\n", "fire;Fire;W\r\n"));
    CPKeyBindings bindings;
    bindings.SetDefaults(kDefaultActions);
    bindings.Load("Actions.cfg");
    EXPECT_EQ(bindings.FindAction("forward")->keyName, "Up");
    EXPECT_EQ(bindings.GetSlot(0x11).text, "fire") << "the line after the comment";
    EXPECT_TRUE(log.Contains("actions.cfg:2: UTF-16 text with a character the game's code page (Windows-1251) lacks, refused",
                             EPLogLevel::Error));
    EXPECT_EQ(game.Read("Actions.cfg.bad"), "") << "not set aside";

    game.Write("config.cfg", WithForeignComment("screenWidth = 800\r\n", "screenHeight = 600\r\n"));
    {
        CPConfig config;
        config.Load("config.cfg");
        EXPECT_EQ(g_screenWidth, 800);
        EXPECT_EQ(g_screenHeight, 600);
        EXPECT_EQ(config.GetRejectedLineCount(), 1) << "the options screen says a line was lost";
    }
    EXPECT_TRUE(log.Contains("config.cfg:2: UTF-16 text", EPLogLevel::Error));
    CPConfig defaults;

    log.Clear();
    WriteScript("probe", "marked = 1\n");
    WriteScript("refused", WithForeignComment("x = 1\n", "x = 2\n"));
    game.Write("Data/Scripts/list.dat", WithForeignComment("probe t_system\r\n", "refused t_system\r\n"));
    delete manager;
    manager = new CPScriptManager;
    EXPECT_TRUE(manager->LoadAll());
    EXPECT_TRUE(log.Contains("data\\scripts\\list.dat:2: UTF-16 text", EPLogLevel::Error));
    ASSERT_TRUE(Script("probe")) << "the list's other lines are read";
    ASSERT_TRUE(Script("refused"));
    EXPECT_TRUE(log.Contains("refused:2: UTF-16 text with a character the game's code page (Windows-1251) lacks, refused",
                             EPLogLevel::Error))
        << "the script does not compile: its line is not dropped";
}

// A crash leaves zero bytes where a file's last lines were, and old editors end a file with DOS
// end marks: a stray byte costs its line, logged with the line, and the rest of the file is read.
TEST_F(TextFileMarkTest, AStrayByteCostsItsLineAndAnEndMarkEndsTheFile)
{
    WriteScript("main", "marked = 1\n");
    game.Write("Data/Scripts/list.dat", "// the game's scripts\0\r\nmain t_system main\r\n"s);
    delete manager;
    manager = new CPScriptManager;
    EXPECT_TRUE(manager->LoadAll());
    EXPECT_TRUE(Script("main")) << "the list is read past its comment";
    EXPECT_TRUE(log.Contains("data\\scripts\\list.dat:1: a zero byte or a control character, line skipped", EPLogLevel::Error));

    game.Write("config.cfg", "screenWidth = 800\r\nfullScreen = 1\r\n"s + std::string(4096, '\0'));
    {
        CPConfig config;
        config.Load("config.cfg");
        EXPECT_EQ(g_screenWidth, 800);
        EXPECT_EQ(g_fullScreen, 1);
        EXPECT_EQ(config.GetRejectedLineCount(), 1) << "the options screen says a line was lost";
    }
    EXPECT_EQ(game.Read("config.cfg.bad"), "") << "not set aside";
    EXPECT_TRUE(log.Contains("config.cfg:3: a zero byte or a control character, line skipped", EPLogLevel::Error));
    CPConfig defaults;

    game.Write("Actions.cfg", kDefaultActions + "\x1A\x1A"s);
    CPKeyBindings bindings;
    bindings.SetDefaults(kDefaultActions);
    log.Clear();
    bindings.Load("Actions.cfg");
    bindings.Save("Actions.cfg");
    EXPECT_EQ(log.Lines(), std::vector<std::string>()) << "the end marks are no binding, and no damage";
    EXPECT_EQ(game.Read("Actions.cfg"), kDefaultActions);
}

// A script never runs with a line of it changed: one of the list with a zero byte, as a crash
// leaves, is refused by its line; every other byte is the compiler's to judge, as it always was.
TEST_F(TextFileMarkTest, AListedScriptWithAZeroByteIsRefusedByItsLineAndOtherBytesCompile)
{
    WriteScript("zero", "x = 1\n-- a comment\0\nx = 2\n"s);
    WriteScript("escape", "x = \"\x1B[1m\" .. \"\x1B[0m\"\n");
    game.Write("Data/Scripts/list.dat", "zero t_system\r\nescape t_system\r\n");
    delete manager;
    manager = new CPScriptManager;
    manager->LoadAll();
    EXPECT_TRUE(log.Contains("zero:2: a zero byte, which script text never holds, refused", EPLogLevel::Error));
    ASSERT_TRUE(Script("escape"));
    Started("escape");
    Passes(1);
    EXPECT_EQ(Text("escape", "x"), "\x1B[1m\x1B[0m");
}

TEST_F(TextFileMarkTest, AFileThatIsNotTextIsRefusedAndTheSettingsFilesAreSetAside)
{
    const std::string junk = JunkBytes(256, 7);
    game.Write("Actions.cfg", junk);
    CPKeyBindings bindings;
    bindings.SetDefaults(kDefaultActions);
    bindings.Load("Actions.cfg");
    bindings.Save("Actions.cfg");
    EXPECT_EQ(bindings.GetSlot(0x11).text, "forward") << "the defaults";
    EXPECT_EQ(game.Read("Actions.cfg.bad"), junk);
    EXPECT_EQ(game.Read("Actions.cfg"), kDefaultActions);
    EXPECT_TRUE(log.Contains("actions.cfg: not text (no line without a zero byte or a control character), refused",
                             EPLogLevel::Error));
    EXPECT_TRUE(log.Contains("Input: [Actions.cfg] cannot be read; it is kept as [Actions.cfg.bad]", EPLogLevel::Error));

    for (const char* aside : {"config.cfg.bad", "config.cfg.bad2"}) {   // a second start keeps the first copy
        game.Write("config.cfg", junk);
        {
            CPConfig config;
            config.Load("config.cfg");
            EXPECT_EQ(config.GetRejectedLineCount(), 1) << "the options screen says the file was damaged";
            config.Save("config.cfg");
        }
        EXPECT_EQ(game.Read(aside), junk);
        EXPECT_TRUE(log.Contains(std::string("Config: [config.cfg] cannot be read; it is kept as [") + aside + "]",
                                 EPLogLevel::Error));
    }
    EXPECT_NE(game.Read("config.cfg").find("screenWidth = 640\r\n"), std::string::npos);
    CPConfig defaults;

    log.Clear();
    WriteScript("junk", junk);
    game.Write("Data/Scripts/list.dat", "junk t_system\r\n");
    delete manager;
    manager = new CPScriptManager;
    manager->LoadAll();
    EXPECT_TRUE(log.Contains("junk:2: a zero byte, which script text never holds, refused", EPLogLevel::Error));
    game.Write("Data/Scripts/list.dat", junk);
    EXPECT_FALSE(manager->LoadAll());
    EXPECT_TRUE(log.Contains("data\\scripts\\list.dat: not text", EPLogLevel::Error));
}

} // namespace
