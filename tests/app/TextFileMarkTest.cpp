// Some editors begin a text file with a byte-order mark (Windows Notepad's "UTF-8" does), some
// repeat it or leave half of one, and Notepad's "Unicode" saves UTF-16 with its mark. Every
// reader of the game's text files reads such a file as it reads the same file plain, and the
// files the game writes carry no mark. A UTF-16 file the game's code page cannot hold is not
// read: the settings files are set aside, never overwritten by the defaults used instead.
#include "Input/PDefaultActions.h"
#include "Input/PKeyBindings.h"
#include "Sound/PSoundList.h"
#include "base/PStringUtils.h"
#include "core/PConfig.h"
#include "core/PFile.h"
#include "platform/d3d/PFxParser.h"

#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Form = std::function<std::string(const std::string&)>;

// The UTF-16 form of an ASCII text, its mark first; extra: units after it, little-endian.
std::string Utf16(const std::string& ascii, bool bigEndian, const std::string& extra = "")
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii)
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes + extra;
}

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
    {"as UTF-16, little-endian", [](const std::string& t) { return Utf16(t, false); }},
    {"as UTF-16, big-endian", [](const std::string& t) { return Utf16(t, true); }},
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

// A UTF-16 text with a character the code page lacks (U+4E2D) on its second line.
std::string Unreadable(const std::string& firstLine)
{
    return Utf16(firstLine, false, std::string("\x2D\x4E\r\0\n\0", 6));
}

TEST_F(TextFileMarkTest, AUtf16FileTheCodePageCannotHoldIsRefusedAndTheSettingsFilesAreSetAside)
{
    const std::string actions = Unreadable("forward;Accelerate;W\r\n");
    game.Write("Actions.cfg", actions);
    CPKeyBindings bindings;
    bindings.SetDefaults(kDefaultActions);
    bindings.Load("Actions.cfg");
    bindings.Save("Actions.cfg");
    EXPECT_EQ(bindings.GetSlot(0x11).text, "forward") << "the defaults";
    EXPECT_EQ(game.Read("Actions.cfg.bad"), actions);
    EXPECT_EQ(game.Read("Actions.cfg"), kDefaultActions);
    EXPECT_TRUE(log.Contains("Files: [actions.cfg] is UTF-16 text with a character on line 2", EPLogLevel::Error));
    EXPECT_TRUE(log.Contains("Input: [Actions.cfg] cannot be read; it is kept as [Actions.cfg.bad]", EPLogLevel::Error));

    const std::string settings = Unreadable("screenWidth = 800\r\n");
    for (const char* aside : {"config.cfg.bad", "config.cfg.bad2"}) {   // a second start keeps the first copy
        game.Write("config.cfg", settings);
        {
            CPConfig config;
            config.Load("config.cfg");
            EXPECT_EQ(g_screenWidth, 640) << "the default";
            EXPECT_EQ(config.GetRejectedLineCount(), 1) << "the options screen says the file was damaged";
            config.Save("config.cfg");
        }
        EXPECT_EQ(game.Read(aside), settings);
        EXPECT_TRUE(log.Contains(std::string("Config: [config.cfg] cannot be read; it is kept as [") + aside + "]",
                                 EPLogLevel::Error));
    }
    EXPECT_NE(game.Read("config.cfg").find("screenWidth = 640\r\n"), std::string::npos);
    CPConfig defaults;

    log.Clear();
    game.Write("Data/Scripts/list.dat", Unreadable("probe t_system\r\n"));
    CPScriptManager scripts;
    EXPECT_FALSE(scripts.LoadAll());
    EXPECT_EQ(log.Lines().size(), 1u) << "one line says why nothing loads";
    EXPECT_TRUE(log.Contains("Files: [data\\scripts\\list.dat] is UTF-16 text with a character on line 2", EPLogLevel::Error));
}

} // namespace
