#include "core/PUtilities.h"

#include "support/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(Utilities, TrimsBlanksOnly)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"  a b \t", "a b"}, {"\r\n\t ", ""}, {"", ""}, {"x", "x"}, {"\va\v", "\va\v"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(TrimString(s), c.out) << "[" << c.in << "]";
        EXPECT_EQ(s, c.out);
    }
    EXPECT_TRUE(IsBlank('\r'));
    EXPECT_FALSE(IsBlank('\v'));
}

TEST(Utilities, NumberStringsCheckCharactersOnly)
{
    const struct { const char* s; bool isInt; bool isFloat; } cases[] = {
        {"12", true, true}, {"-", true, true}, {"", true, true}, {"3.5", false, true},
        {"1-.2", false, true}, {"12a", false, false}, {"+1", false, false}, {" 1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIntString(c.s), c.isInt) << c.s;
        EXPECT_EQ(IsFloatString(c.s), c.isFloat) << c.s;
    }
}

TEST(Utilities, LowerCasingChangesOnlyAsciiLetters)
{
    std::string s = "Data\\Meshes\\CAR_01.RDF \xC0\xDF";      // two Cyrillic capitals stay
    EXPECT_EQ(ToLowerString(s), "data\\meshes\\car_01.rdf \xC0\xDF");
}

TEST(Utilities, OpenDocumentGoesToThePlatform)
{
    CPFakePlatform platform;
    OpenDocument(".\\fscommand", "kelmo.exe", "");
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"open .\\fscommand|kelmo.exe|"}));
}

} // namespace
