// The seed files of the interface's fuzz targets, each read the way its target reads it.
#include "InterfaceTestSupport.h"

#include "interface/PFontManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<std::string> Seeds(const std::string& target)
{
    std::vector<std::string> seeds;
    const std::filesystem::path folder = std::filesystem::path(KORSAVIA_SOURCE_DIR) / "fuzz" / "corpus" / target;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

TEST(InterfaceFuzzSeeds, FontListSeedsGiveFonts)
{
    const std::vector<std::string> seeds = Seeds("fonts_dat");
    ASSERT_FALSE(seeds.empty());
    for (const std::string& seed : seeds)
        EXPECT_FALSE(ParseFontList(seed.data(), int(seed.size())).empty());
}

TEST(InterfaceFuzzSeeds, FontFileSeedsAreReadOrRefusedWhole)
{
    const std::vector<std::string> seeds = Seeds("font_fnt");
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
    const std::vector<std::string> seeds = Seeds("interface_int");
    ASSERT_FALSE(seeds.empty());
    size_t elements = 0;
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
