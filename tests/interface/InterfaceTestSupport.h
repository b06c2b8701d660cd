// InterfaceTestSupport.h - what the interface tests share: files of the staged game folder,
// small fonts and screens written into a test's folder, and commands recorded by a script.
#pragma once
#include "interface/PInterface.h"
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

#include <string>
#include <vector>

// Copies files of the staged game folder into the test's game folder.
void InstallStagedFiles(const CPTempDir& game, const std::vector<std::string>& relativePaths);

// A font file of a 160 x 100 texture with 10 x 10 cells whose glyph lines are given.
std::string FontFile(const std::string& glyphLines);

// The scripts "menu" and "other" (category "interface") that record every command they take
// as "<command>:<params joined by ,>" in their global table "seen"; the interfaces of the tests
// name "menu" as their script.
class CPInterfaceScriptTest : public CPScriptFixture {
protected:
    void SetUp() override;
    void TearDown() override;                    // interfaces go before the scripts

    // Runs the scripts' steps and answers what the script recorded since the last call.
    std::vector<std::string> Seen(const std::string& script = "menu");
    // A new interface read from the text (layer 0), kept until the tear-down.
    CPInterface* Make(const std::string& text);

    std::vector<CPPtr<CPInterface>> made;
    // The game's own scripts (game/Data/Scripts) listed beside "menu" and "other", set before
    // SetUp: each its name and the rest of its list line; an empty rest writes the file only
    // (menukit.lua, which the screens' scripts read with dofile).
    std::vector<std::pair<std::string, std::string>> shippedScripts;
};
