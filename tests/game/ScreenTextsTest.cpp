// What the string table's screen texts tell a player holds for the game as it plays: the banner
// of a missed gate points to the ring on the ground, the circle the car's centre must reach from
// any direction (tests/world/CheckpointGateTest.cpp), not to the posts; and no briefing of a
// later mission, which the shop always comes before, sends the player to the shop.
#include "support/GameSourceFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of a key in the string table's source (UTF-8); empty when the table lacks it.
std::string TableText(const std::string& key)
{
    const std::string table = ReadGameFile("Data/strings.txt");
    const size_t at = table.find("\n" + key + "~");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size() + 2;
    return table.substr(start, table.find_first_of("\r\n", start) - start);
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(ScreenTexts, TheMissedGatesBannerNamesTheRingThatCounts)
{
    const std::string banner = TableText("hud_missed");
    EXPECT_TRUE(Holds(banner, "КРУГ")) << banner;
    EXPECT_FALSE(Holds(banner, "СТОЙК")) << "the posts are not what counts: " << banner;
}

TEST(ScreenTexts, NoLaterBriefingSendsThePlayerToTheShopBehindIt)
{
    int briefings = 0;
    for (int mission = 2; !TableText("brief" + std::to_string(mission) + "_title").empty(); ++mission) {
        ++briefings;
        for (int line = 1; line <= 3; ++line) {
            const std::string key = "brief" + std::to_string(mission) + "_line" + std::to_string(line);
            const std::string text = TableText(key);
            EXPECT_FALSE(Holds(text, "магазин") || Holds(text, "Магазин")) << key << ": " << text;
        }
    }
    EXPECT_GE(briefings, 2);
}

} // namespace
