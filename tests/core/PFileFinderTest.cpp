/*
 * Checks CPFileFinder: its static wildcard matcher and a FindFirst-then-FindNext walk over a
 * folder. Names and path parts match regardless of case, "\\" separates them, and each found name
 * keeps the case it has on disk.
 */
#include "core/PFileFinder.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileFinder, WildcardsMatchIgnoringCase)
{
    // "*" matches any run of characters, including none, and "?" matches exactly one; "*.*" also
    // matches a name without a dot.
    const struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "readme", true},      {"*.*", "a.b", true},         {"*", "", true},
        {"*.dat", "GAME1.DAT", true}, {"*.dat", "game1.dats", false}, {"game?.dat", "game1.dat", true},
        {"game?.dat", "game10.dat", false}, {"g*e*.dat", "game10.dat", true}, {"*a*a", "banana", true},
        {"rock_fire.tga", "Rock_Fire.TGA", true}, {"rock_fire.tga", "rock_fire.tg", false},
        {"a*", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPFileFinder::MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileFinder, FindsLooseFilesInOrder)
{
    CPTempDir dir;
    dir.Write("Data/Textures/Rock_fire.tga", "");
    dir.Write("Data/game2.dat", "");
    dir.Write("Data/game1.dat", "");
    std::filesystem::create_directory("Data/Sub");

    auto name = [](const CPFileFinder& f) { return f.GetName() + (f.IsFolder() ? "/" : ""); };
    CPFileFinder all("data\\*.*");
    // FindFirst answers 0 when something matches, and FindNext answers false once no entries are
    // left.
    ASSERT_EQ(all.FindFirst(), 0);
    std::vector<std::string> names = {name(all)};
    while (all.FindNext())
        names.push_back(name(all));
    // Entries come sorted by name, so here the capitalised folders come first.
    EXPECT_EQ(names, (std::vector<std::string>{"Sub/", "Textures/", "game1.dat", "game2.dat"}));

    CPFileFinder one("Data\\Textures\\rock_fire.tga");
    ASSERT_EQ(one.FindFirst(), 0);
    EXPECT_EQ(one.GetName(), "Rock_fire.tga");
    EXPECT_FALSE(one.FindNext());

    EXPECT_NE(CPFileFinder("Data\\Textures\\none_fire.tga").FindFirst(), 0);
    EXPECT_NE(CPFileFinder("Missing\\*.*").FindFirst(), 0);
    // A pattern that ends in a separator matches nothing.
    EXPECT_NE(CPFileFinder("Data\\").FindFirst(), 0);
}

} // namespace
