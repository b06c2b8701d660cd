// The seed files of the interface's fuzz targets, each read the way its target reads it.
#include "InterfaceTestSupport.h"

#include "interface/PFontManager.h"
#include "support/FuzzSeeds.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceFuzzSeeds, FontListSeedsGiveFonts)
{
    // Every seed for the font list target must parse to at least one entry.
    const std::vector<std::string> seeds = FuzzSeeds("fonts_dat");
    ASSERT_FALSE(seeds.empty());
    for (const std::string& seed : seeds)
        EXPECT_FALSE(ParseFontList(seed.data(), int(seed.size())).empty());
}

TEST(InterfaceFuzzSeeds, FontFileSeedsAreReadOrRefusedWhole)
{
    // Seeds for the font file target are counted by whether ParseFontFile accepts them. At least
    // two must exist so that both outcomes appear, and all but one must be accepted.
    const std::vector<std::string> seeds = FuzzSeeds("font_fnt");
    ASSERT_GE(seeds.size(), 2u);
    int read = 0;
    for (const std::string& seed : seeds) {
        SPFont font;
        read += ParseFontFile(seed.data(), int(seed.size()), SPFontListEntry{}, font);
    }
    EXPECT_EQ(read, int(seeds.size()) - 1);                  // one seed has a short header
}

class InterfaceSeedTest : public CPInterfaceScriptTest {};

TEST_F(InterfaceSeedTest, ScreenSeedsBuildAndRoute)
{
    const std::vector<std::string> seeds = FuzzSeeds("interface_int");
    ASSERT_FALSE(seeds.empty());
    size_t elements = 0;
    // Each screen seed is built, activated with 450 and sent a mouse move, press and release at
    // (10, 10). Across all seeds at least one element must be built.
    for (const std::string& seed : seeds) {
        CPInterface* screen = Make(seed);
        screen->Activate(450);
        CPInterface::OnMouseMove(10.0f, 10.0f);
        CPInterface::OnMouseDownAll(0, 10.0f, 10.0f);
        CPInterface::OnMouseUpAll(0, 10.0f, 10.0f);
        elements += screen->GetElements().size();
    }
    EXPECT_GT(elements, 0u);
}

} // namespace
