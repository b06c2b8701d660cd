// Some editors begin a text file with the UTF-8 byte-order mark (Windows Notepad's "UTF-8" does).
// Every reader of the game's text files reads such a file as it reads the same file without the
// mark, and the files the game writes carry none.
#include "Input/PDefaultActions.h"
#include "Input/PKeyBindings.h"
#include "Sound/PSoundList.h"
#include "core/PConfig.h"
#include "platform/d3d/PFxParser.h"

#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kMark = "\xEF\xBB\xBF";

class TextFileMarkTest : public CPScriptFixture {
protected:
    // ", saved with the mark" when the file the game wrote begins with it.
    std::string MarkOf(const std::string& file) const
    {
        return game.Read(file).compare(0, kMark.size(), kMark) == 0 ? ", saved with the mark" : "";
    }

    std::string ReadActions(const std::string& start)
    {
        game.Write("Actions.cfg", start + kDefaultActions);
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

    std::string ReadConfig(const std::string& start)
    {
        game.Write("config.cfg", start + "screenWidth = 800\r\nscreenHeight = 600\r\n");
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
    std::string RunScripts(const std::string& start)
    {
        WriteScript("probe", start + "dofile(\"Data/Scripts/kit.lua\")\nmarked = kit + 1\n");
        game.Write("Data/Scripts/kit.lua", start + "kit = 1\n");
        LoadList(start + "probe t_system\r\n");
        if (!Script("probe"))
            return "the list names no probe";
        Started("probe");
        Passes(1);
        return "marked = " + Text("probe", "marked");
    }

    static std::string ReadSoundList(const std::string& start)
    {
        const std::string text = start + "boom;boom.wav;3d\r\n";
        const std::vector<SPSoundListEntry> entries = ParseSoundList(text.data(), int(text.size()));
        return entries.empty() ? "no sound" : entries[0].name + " " + std::to_string(entries[0].kind);
    }

    static std::string ReadEffect(const std::string& start)
    {
        SPFxDesc desc;
        std::vector<std::string> errors;
        CPFxParser::Parse(start + "technique t { pass p { AlphaBlendEnable = true; } }\n", desc, errors);
        return errors.empty() ? std::to_string(desc.techniques.size()) + " technique" : errors[0];
    }
};

TEST_F(TextFileMarkTest, EveryReaderSkipsALeadingMarkAndNoWriterWritesOne)
{
    const struct {
        const char*                                   file;
        std::function<std::string(const std::string&)> read;
        const char*                                   expected;
    } cases[] = {
        {"Actions.cfg", [this](const std::string& s) { return ReadActions(s); },
         "W sends forward, Accelerate is on W, 0 log lines"},
        {"config.cfg", [this](const std::string& s) { return ReadConfig(s); }, "800x600, 0 rejected"},
        {"list.dat, a .lua and its dofile", [this](const std::string& s) { return RunScripts(s); }, "marked = 2"},
        {"Sounds.dat", ReadSoundList, "boom 1"},
        {"an .fx effect", ReadEffect, "1 technique"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(""), c.expected) << c.file << " without the mark";
        EXPECT_EQ(c.read(kMark), c.expected) << c.file << " with the mark";
    }
}

} // namespace
