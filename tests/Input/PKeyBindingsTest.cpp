#include "Input/PDefaultActions.h"
#include "Input/PKeyBindings.h"
#include "base/PStringUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class KeyBindingsTest : public ::testing::Test {
protected:
    void Parse(const std::string& text) { bindings.Parse(text.data(), static_cast<int>(text.size()), "test"); }
    // The action bound to the key's slot; "-" when the slot is unbound.
    std::string SlotAction(int code) const
    {
        const SPKeyBinding& slot = bindings.GetSlot(code);
        return slot.bound ? slot.text : "-";
    }
    std::string KeyOf(const std::string& action) const
    {
        const SPKeyBinding* entry = bindings.FindAction(action);
        return entry ? entry->keyName : "<none>";
    }
    CPTempDir     dir;
    CPLogCapture  log;
    CPKeyBindings bindings;
};

TEST_F(KeyBindingsTest, LoadFillsSlotsMapAndOrder)
{
    Parse("fire;Fire;Space\r\n"
          "// a comment line\r\n"
          "[section]\r\n"
          "idle1;First idle;undefined\r\n"
          "idle2;Second idle;undefined\r\n"
          "fire;Fire again;LCtrl\r\n"
          "short;Short\r\n"
          "odd;Odd;Shift;extra\r\n");

    EXPECT_TRUE(bindings.IsLoaded());
    EXPECT_EQ(bindings.GetActionOrder(),
              (std::vector<std::string>{"fire", "idle1", "idle2", "fire", "short", "odd"}));
    EXPECT_EQ(SlotAction(0x39), "fire");         // Space stays bound to the first line's action
    EXPECT_EQ(SlotAction(0x1D), "fire");
    EXPECT_EQ(SlotAction(0x00), "idle2");        // "undefined" lines share slot 0, the last wins
    const SPKeyBinding* fire = bindings.FindAction("fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->text, "Fire again");         // the last line of a repeated action
    EXPECT_EQ(fire->code, 0x1D);
    EXPECT_EQ(bindings.FindAction("idle1")->text, "First idle");

    // A key name outside the table binds no slot, is logged, and is kept as written.
    const SPKeyBinding* odd = bindings.FindAction("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->keyName, "Shift");
    EXPECT_TRUE(odd->bound);
    EXPECT_EQ(KeyOf("short"), "");
    EXPECT_TRUE(log.Contains("\"Shift\""));
    for (int code = 0; code < 256; ++code) {
        if (code != 0x00 && code != 0x1D && code != 0x39) {
            EXPECT_EQ(SlotAction(code), "-") << code;
        }
    }

    EXPECT_EQ(bindings.Format(), "fire;Fire again;LCtrl\r\n"
                                 "idle1;First idle;undefined\r\n"
                                 "idle2;Second idle;undefined\r\n"
                                 "fire;Fire again;LCtrl\r\n"
                                 "short;Short;\r\n"
                                 "odd;Odd;Shift\r\n");
}

TEST_F(KeyBindingsTest, SetActionRebindsTheMapAndTheKeysFollowAfterSaveAndReload)
{
    dir.Write("Actions.cfg", "jump;Jump;Space\r\nshoot;Shoot;Enter\r\n");
    ASSERT_EQ(bindings.Load("Actions.cfg"), S_OK);

    bindings.SetAction("Jump", "Enter");
    EXPECT_EQ(KeyOf("jump"), "Enter");
    EXPECT_EQ(bindings.FindAction("jump")->code, 0x1C);
    EXPECT_EQ(KeyOf("shoot"), "undefined");
    EXPECT_EQ(bindings.FindAction("shoot")->code, 0x00);
    EXPECT_TRUE(bindings.FindAction("shoot")->bound);
    EXPECT_EQ(SlotAction(0x39), "jump");         // the keys still work the old way
    EXPECT_EQ(SlotAction(0x1C), "shoot");

    ASSERT_EQ(bindings.Save("Actions.cfg"), S_OK);
    ASSERT_EQ(bindings.Load("actions.cfg"), S_OK);
    EXPECT_EQ(SlotAction(0x1C), "jump");
    EXPECT_EQ(SlotAction(0x39), "-");
    EXPECT_EQ(SlotAction(0x00), "shoot");
    EXPECT_EQ(dir.Read("Actions.cfg"), "jump;Jump;Enter\r\nshoot;Shoot;undefined\r\n");
}

// SaveChanged writes the bindings only when they differ from what the file was loaded as or
// last saved with: the loaded file keeps its comments until a key is rebound, the rebinding is
// written once, and the keys in use stay as they were until the next load.
TEST_F(KeyBindingsTest, SaveChangedWritesARebindingOnceAndLeavesTheKeysInUse)
{
    const char kFile[] = "// my keys\r\njump;Jump;Space\r\nshoot;Shoot;Enter\r\n";
    dir.Write("Actions.cfg", kFile);
    ASSERT_EQ(bindings.Load("Actions.cfg"), S_OK);
    EXPECT_EQ(bindings.SaveChanged("Actions.cfg"), S_FALSE);
    EXPECT_EQ(dir.Read("Actions.cfg"), kFile);

    bindings.SetAction("Jump", "Enter");
    EXPECT_EQ(bindings.SaveChanged("Actions.cfg"), S_OK);
    EXPECT_EQ(dir.Read("Actions.cfg"), "jump;Jump;Enter\r\nshoot;Shoot;undefined\r\n");
    EXPECT_EQ(bindings.SaveChanged("Actions.cfg"), S_FALSE);
    EXPECT_EQ(SlotAction(0x39), "jump");         // the keys follow at the next load
    EXPECT_EQ(SlotAction(0x1C), "shoot");

    bindings.SetAction("Shoot", "Space");
    ASSERT_EQ(bindings.Save("Actions.cfg"), S_OK);   // the scripts' SaveActions, or the exit's
    EXPECT_EQ(bindings.SaveChanged("Actions.cfg"), S_FALSE);
}

TEST_F(KeyBindingsTest, SetActionWithAnUnknownLabelOrKeyOnlyFreesTheKey)
{
    Parse("jump;Jump;Space\r\nshoot;Shoot;Enter\r\n");
    bindings.SetAction("Nobody", "Enter");       // the key is freed, nobody takes it
    EXPECT_EQ(KeyOf("shoot"), "undefined");
    EXPECT_EQ(KeyOf("jump"), "Space");

    bindings.SetAction("Jump", "NoSuchKey");     // nothing holds it, nothing takes it
    EXPECT_EQ(KeyOf("jump"), "Space");
}

TEST_F(KeyBindingsTest, EveryKeyNameAndOddLabelSurvivesSaveAndReload)
{
    const std::vector<std::string> keys = {",", "Numpad ,", "\\", "'", "NumPad 8", "`", "="};
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i)
        text += "a" + std::to_string(i) + ";Label " + std::to_string(i) + ";W\r\n";
    const std::string quotedLine = "quoted;\"Say \"\"hi\"\"; a;b\";\";\"\r\n"; // the ";" key
    text += quotedLine;
    Parse(text);
    for (size_t i = 0; i < keys.size(); ++i)
        bindings.SetAction("Label " + std::to_string(i), keys[i]);
    const std::string saved = bindings.Format();

    ASSERT_EQ(bindings.Save("Actions.cfg"), S_OK);
    CPKeyBindings reloaded;
    ASSERT_EQ(reloaded.Load("Actions.cfg"), S_OK);
    EXPECT_EQ(reloaded.Format(), saved);
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string action = "a" + std::to_string(i);
        EXPECT_EQ(reloaded.FindAction(action)->keyName, keys[i]);
        EXPECT_EQ(reloaded.GetSlot(reloaded.FindAction(action)->code).text, action) << keys[i];
    }
    ASSERT_NE(reloaded.FindAction("quoted"), nullptr);
    EXPECT_EQ(reloaded.FindAction("quoted")->text, "Say \"hi\"; a;b");
    EXPECT_EQ(reloaded.FindAction("quoted")->keyName, ";");
    EXPECT_EQ(reloaded.GetSlot(0x27).text, "quoted");
    EXPECT_NE(saved.find(quotedLine), std::string::npos) << saved;
}

TEST_F(KeyBindingsTest, FieldsWithCommentMarkersOrBlanksSurviveSaveLoadSave)
{
    // Quoted runs let a loaded field hold "//", "/*", "*/", a lone blank or a bracket.
    Parse("\"a/\"/\"b\";\"/\"*\"x\";\" \"\r\n"
          "\" \";\"*\"/\"\";[\r\n"
          "\"[x\";y;\"z]\"\r\n");
    ASSERT_EQ(bindings.GetActionOrder(), (std::vector<std::string>{"a//b", " ", "[x"}));
    EXPECT_EQ(bindings.FindAction("a//b")->text, "/*x");
    EXPECT_EQ(bindings.FindAction("a//b")->keyName, " ");
    EXPECT_EQ(bindings.FindAction(" ")->text, "*/");
    EXPECT_EQ(bindings.FindAction("[x")->keyName, "z]");
    const std::string saved = bindings.Format();
    ASSERT_EQ(bindings.Save("Actions.cfg"), S_OK);
    CPKeyBindings reloaded;
    ASSERT_EQ(reloaded.Load("Actions.cfg"), S_OK);
    EXPECT_EQ(reloaded.GetActionOrder(), bindings.GetActionOrder());
    EXPECT_EQ(reloaded.Format(), saved);
}

TEST_F(KeyBindingsTest, AMissingFileLeavesTheTablesAndSaysSo)
{
    Parse("fire;Fire;Space\r\n");
    EXPECT_LT(bindings.Load("Actions.cfg"), 0);
    EXPECT_TRUE(log.Contains("Actions.cfg"));
    EXPECT_EQ(SlotAction(0x39), "fire");
    EXPECT_EQ(bindings.GetActionOrder().size(), 1u);

    CPKeyBindings never;
    EXPECT_LT(never.Load("Actions.cfg"), 0);
    EXPECT_FALSE(never.IsLoaded());
}

// With the game's defaults set, a file found nowhere gives the defaults (saved there later like
// any bindings), and a loose file that cannot be read is set aside first, never saved over.
TEST_F(KeyBindingsTest, WithDefaultsAMissingOrUnreadableFileGivesTheDefaults)
{
    const std::string defaults = "fire;Fire;LCtrl\r\nmenu;Menu;Esc\r\n";
    bindings.SetDefaults(defaults);
    ASSERT_EQ(bindings.Load("Actions.cfg"), S_OK);
    EXPECT_EQ(bindings.Format(), defaults);
    EXPECT_EQ(SlotAction(0x01), "menu");
    EXPECT_TRUE(log.Contains("[Actions.cfg] is missing; the default bindings are used", EPLogLevel::Warning));
    ASSERT_EQ(bindings.Save("Actions.cfg"), S_OK);
    EXPECT_EQ(dir.Read("Actions.cfg"), defaults);

    std::remove("Actions.cfg");
    std::filesystem::create_directory("Actions.cfg");   // there, but no file to read
    CPKeyBindings unreadable;
    unreadable.SetDefaults(defaults);
    log.Clear();
    ASSERT_EQ(unreadable.Load("Actions.cfg"), S_OK);
    EXPECT_EQ(unreadable.Format(), defaults);
    EXPECT_TRUE(std::filesystem::is_directory("Actions.cfg.bad"));
    EXPECT_TRUE(log.Contains("[Actions.cfg] cannot be read; it is kept as [Actions.cfg.bad]", EPLogLevel::Error));
    ASSERT_EQ(unreadable.Save("Actions.cfg"), S_OK);
    EXPECT_EQ(dir.Read("Actions.cfg"), defaults);
}

// With the game's defaults set: a binding the file lacks keeps its default key, and a file that
// yields none (empty, or lost in an unclosed comment) is set aside, never saved over with
// nothing.
TEST_F(KeyBindingsTest, MissingBindingsKeepTheirDefaultsAndAFileWithNoneIsSetAside)
{
    const std::string defaults = "fire;Fire;LCtrl\r\nmenu;Menu;Esc\r\njump;Jump;Space\r\n";
    const struct { const char* file; const char* fire; const char* menu; const char* jump; bool setAside; } cases[] = {
        {"fire;Fire;Enter\r\n",              "Enter", "Esc", "Space",     false},
        {"fire;Fire;Space\r\n",              "Space", "Esc", "undefined", false},  // its key is taken
        {"",                                   "LCtrl", "Esc", "Space",     true},
        {"/* fire;Fire;Enter\r\nmenu;Menu;F1\r\n", "LCtrl", "Esc", "Space",     true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::remove("Actions.cfg.bad");
        dir.Write("Actions.cfg", c.file);
        CPKeyBindings loaded;
        loaded.SetDefaults(defaults);
        log.Clear();
        ASSERT_EQ(loaded.Load("Actions.cfg"), S_OK);
        EXPECT_EQ(loaded.FindAction("fire")->keyName, c.fire);
        EXPECT_EQ(loaded.FindAction("menu")->keyName, c.menu);
        EXPECT_EQ(loaded.FindAction("jump")->keyName, c.jump);
        EXPECT_EQ(loaded.GetSlot(0x01).text, "menu");
        EXPECT_EQ(dir.Read("Actions.cfg.bad"), c.setAside ? c.file : "");
        EXPECT_EQ(log.Contains("[Actions.cfg] holds no key binding; it is kept as [Actions.cfg.bad]"), c.setAside);
        EXPECT_EQ(log.Contains("[Actions.cfg] has no binding for \"menu\"; it takes its default key \"Esc\""),
                  !c.setAside);
        ASSERT_EQ(loaded.Save("Actions.cfg"), S_OK);
        EXPECT_NE(dir.Read("Actions.cfg").find("menu;Menu;Esc"), std::string::npos) << "never saved empty";
    }
}

// The game's bindings in each line-end form read alike, and what is written back after reading
// them is the same sound file (a CR-only file once read as one line: "forward" had the key name
// "W\rback..." and no key, and that line was saved back).
TEST_F(KeyBindingsTest, CrLfOrBothLineEndsReadAlikeAndSaveSound)
{
    const std::string crlf = kDefaultActions;
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\r") ? "CR" : end == std::string("\n") ? "LF" : "CR LF");
        std::string file;
        for (size_t start = 0, stop; (stop = crlf.find("\r\n", start)) != std::string::npos; start = stop + 2)
            file += crlf.substr(start, stop - start) + end;
        dir.Write("Actions.cfg", file);
        CPKeyBindings loaded;
        loaded.SetDefaults(kDefaultActions);
        log.Clear();
        ASSERT_EQ(loaded.Load("Actions.cfg"), S_OK);
        EXPECT_EQ(loaded.GetSlot(0x11).text, "forward");    // W accelerates
        EXPECT_EQ(loaded.FindAction("forward")->keyName, "W");
        EXPECT_EQ(loaded.GetActionOrder().size(), 16u);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{});
        ASSERT_EQ(loaded.Save("Actions.cfg"), S_OK);
        EXPECT_EQ(dir.Read("Actions.cfg"), crlf);
    }
}

// With the game's defaults, an action whose key names no key takes its default key (none when
// the file gave that key to another action), and the log says so as an error; an action the
// defaults do not know keeps no key, also said as an error.
TEST_F(KeyBindingsTest, AKeyNameOfNoKeyTakesTheDefaultAndIsAnError)
{
    const std::string defaults = "fire;Fire;LCtrl\r\nmenu;Menu;Esc\r\n";
    const struct { const char* file; const char* fire; const char* onLCtrl; const char* line; } cases[] = {
        {"fire;Shoot;Shift\r\n", "LCtrl", "fire",
         "action \"fire\" names no known key (\"Shift\"); it takes its default key \"LCtrl\""},
        {"fire;Shoot\r\n", "LCtrl", "fire",
         "action \"fire\" names no known key (\"\"); it takes its default key \"LCtrl\""},
        {"fire;Shoot;w\r\nmenu;Menu;LCtrl\r\n", "undefined", "menu",
         "action \"fire\" names no known key (\"w\"); its default key \"LCtrl\" is another action's, so no key sends it"},
        {"fire;Shoot;Esc\r\nodd;Odd;Nope\r\n", "Esc", "-",
         "action \"odd\" names no known key (\"Nope\"); no key sends it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("Actions.cfg", c.file);
        bindings.SetDefaults(defaults);
        log.Clear();
        ASSERT_EQ(bindings.Load("Actions.cfg"), S_OK);
        EXPECT_EQ(KeyOf("fire"), c.fire);
        EXPECT_EQ(bindings.FindAction("fire")->text, "Shoot");        // the file's label stays
        EXPECT_EQ(SlotAction(0x1D), c.onLCtrl);
        EXPECT_TRUE(log.Contains("[Actions.cfg] " + std::string(c.line), EPLogLevel::Error))
            << (log.Lines().empty() ? "no log line" : log.Lines()[0]);
    }
}

// A damaged file is set aside under the first name no file has (any letter case), so an earlier
// copy, such as the player's own bindings set aside by an earlier start, is never replaced.
TEST_F(KeyBindingsTest, ASetAsideFileNeverReplacesAnEarlierCopy)
{
    const std::string players = "forward;Accelerate;Up\r\nfire;Fire;RCtrl\r\n";
    dir.Write("Actions.cfg.bad", players);
    dir.Write("actions.cfg.BAD2", "earlier");
    const struct { const char* file; const char* asideAs; } cases[] = {
        {"", "Actions.cfg.bad3"},
        {"/* fire;Fire;W\r\n", "Actions.cfg.bad4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("Actions.cfg", c.file);
        CPKeyBindings loaded;
        loaded.SetDefaults("fire;Fire;LCtrl\r\n");
        log.Clear();
        ASSERT_EQ(loaded.Load("Actions.cfg"), S_OK);
        EXPECT_TRUE(std::filesystem::exists(c.asideAs));
        EXPECT_EQ(dir.Read(c.asideAs), c.file);
        EXPECT_TRUE(log.Contains("[Actions.cfg] holds no key binding; it is kept as [" + std::string(c.asideAs) + "]",
                                 EPLogLevel::Error));
        EXPECT_EQ(dir.Read("Actions.cfg.bad"), players);
        EXPECT_EQ(dir.Read("actions.cfg.BAD2"), "earlier");
    }
}

// Two actions on one key: the later line takes the key, as the binding rules say, and the log
// says at error level which actions share it. "undefined" (no key) is everyone's to share.
TEST_F(KeyBindingsTest, OneKeyOnTwoActionsIsAnError)
{
    const struct { const char* file; const char* onW; const char* line; } cases[] = {
        {"forward;Accelerate;W\r\nfire;Fire;W\r\n", "fire",
         "line 2: key \"W\" is bound to \"forward\" and to \"fire\"; the later line wins, so W sends \"fire\" and not \"forward\""},
        {"forward;Accelerate;W\r\n// x\r\nback;Reverse;S\r\nfire;Fire;W\r\n", "fire",
         "line 4: key \"W\" is bound to \"forward\" and to \"fire\""},
        {"forward;Accelerate;W\r\nforward;Accelerate;W\r\n", "forward", nullptr},   // one action named twice
        {"a;A;undefined\r\nb;B;undefined\r\nforward;Accelerate;W\r\n", "forward", nullptr},
        {"a;A;Shift\r\nb;B;Shift\r\nforward;Accelerate;W\r\n", "forward", nullptr},  // no key at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        log.Clear();
        Parse(c.file);
        EXPECT_EQ(SlotAction(0x11), c.onW);
        if (c.line)
            EXPECT_TRUE(log.Contains("[test] " + std::string(c.line), EPLogLevel::Error))
                << (log.Lines().empty() ? "no log line" : log.Lines()[0]);
        else
            EXPECT_FALSE(log.Contains("is bound to")) << log.Lines()[0];
    }
}

// The reader skips the UTF-8 marks at the start of the file (one cut short too) and reads a file
// that begins with a UTF-16 mark as UTF-16, so a first action whose name begins with those bytes
// is written in quotes: the saved file begins with no mark and reads back the same.
TEST_F(KeyBindingsTest, AFirstActionBeginningWithAMarkIsSavedQuoted)
{
    for (const std::string mark : {"\xEF\xBB\xBF", "\xEF\xBB", "\xFF\xFE", "\xFE\xFF"}) {
        Parse("\"" + mark + "x\";X;W\r\n");
        ASSERT_EQ(bindings.GetActionOrder(), std::vector<std::string>{mark + "x"});
        const std::string saved = bindings.Format();
        EXPECT_EQ(ByteOrderMarkLength(saved.data(), saved.size()) + Utf16MarkLength(saved.data(), saved.size()), 0u) << saved;
        CPKeyBindings reloaded;
        reloaded.Parse(saved.data(), int(saved.size()), "saved");
        EXPECT_EQ(reloaded.GetActionOrder(), bindings.GetActionOrder());
        EXPECT_EQ(reloaded.Format(), saved);
    }
}

TEST(DefaultActions, TheShippedFileHoldsTheDefaults)
{
    std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/game/Actions.cfg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string shipped = text.str(), defaults = kDefaultActions;
    for (std::string* s : {&shipped, &defaults})       // the same lines, whatever their ends
        s->erase(std::remove(s->begin(), s->end(), '\r'), s->end());
    EXPECT_EQ(shipped, defaults);
}

} // namespace
