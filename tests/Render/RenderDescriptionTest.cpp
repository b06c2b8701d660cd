// Render-object descriptions read from text: the head line, sections and element keys, the
// sprite, light and particle-system lists, the scale, and what is refused as malformed.
#include "Render/objects/PRenderDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The description is kept here; the next call replaces it.
CPRenderDescription& Parsed(const std::string& text)
{
    static CPRenderDescription description;
    EXPECT_TRUE(description.Parse(text.data(), text.size())) << text;
    return description;
}

TEST(RenderDescription, HeadValueNamesTheGeometry)
{
    const struct { const char* text; const char* head; bool animated; bool p3d; size_t animations; } cases[] = {
        {"mesh = Body.P3D\n", "Body.P3D", false, true, 0},             // case kept, kind by lower case
        {"anything = car.msh\n", "car.msh", false, false, 0},         // the key is not examined
        {"[body]\nmesh = x.p3d\n", "", false, false, 0},              // a section line as head line
        {"mesh = anim;idle,a.anm;walk,b.anm\n", "anim;idle,a.anm;walk,b.anm", true, false, 2},
        {"mesh = Anim;idle,a.anm\n", "Anim;idle,a.anm", false, false, 0}, // "anim" only in lower case
        {"mesh = 3d\n", "3d", false, false, 0},                      // shorter than three characters
        {"mesh\n", "", false, false, 0},                              // no value
        {"// a comment\nmesh = \"a b.p3d\"\n", "a b.p3d", false, true, 0},
    };
    for (const auto& c : cases) {
        CPRenderDescription& d = Parsed(c.text);
        EXPECT_EQ(d.GetHeadValue(), c.head) << c.text;
        EXPECT_EQ(d.IsAnimated(), c.animated) << c.text;
        EXPECT_EQ(d.IsP3dMesh(), c.p3d) << c.text;
        EXPECT_EQ(d.GetAnimations().size(), c.animations) << c.text;
    }
    CPRenderDescription& anim = Parsed("mesh = anim;Idle,Robot_Idle.anm;walk,walk.anm\n");
    EXPECT_EQ(anim.GetAnimations()[0].name, "Idle");
    EXPECT_EQ(anim.GetAnimations()[0].file, "Robot_Idle.anm");
    EXPECT_EQ(anim.GetAnimations()[1].file, "walk.anm");
}

TEST(RenderDescription, SectionsCollectLowerCasedElementKeys)
{
    CPRenderDescription& d = Parsed("mesh = car.p3d\n"
                                   "effectfile = ignored.fx\n"            // before any section
                                   "[Body]\n"
                                   "Effectfile = Metal.FX\n"
                                   "texturefile1 = \"Paint=Red.TGA\"\n"
                                   "sprite = glow, 1, 2, 3, 0.5, body\n"  // a list line, not a key
                                   "scale = 2\n"
                                   "[wheel]\n"
                                   "shadow = 0\n"
                                   "[BODY]\n"                             // the same table again
                                   "type = 3\n"
                                   "scale = 0.5\n");
    ASSERT_TRUE(d.HasSection("body"));
    CPElementTable& body = d.GetElements("body");
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(*body.Find("effectfile"), "metal.fx");
    EXPECT_EQ(*body.Find("texturefile1"), "paint=red.tga");
    EXPECT_EQ(*body.Find("type"), "3");
    EXPECT_EQ(body.Find("sprite"), nullptr);
    EXPECT_EQ(body.Find("scale"), nullptr);
    EXPECT_EQ(*d.GetElements("wheel").Find("shadow"), "0");
    EXPECT_FLOAT_EQ(d.GetScale(), 0.5f);                  // the last one wins
    EXPECT_EQ(d.GetSprites().size(), 1u);
    EXPECT_FALSE(d.HasSection("nothing"));
    EXPECT_TRUE(d.GetElements("nothing").empty());        // asked for: made empty
    EXPECT_TRUE(d.HasSection("nothing"));
}

TEST(RenderDescription, ListLinesKeepTheirFields)
{
    CPRenderDescription& d = Parsed("mesh = lamp.p3d\n"
                                   "sprite = Glow, 0.9, 0, 3.8, 0.55, Lamp\n"
                                   "light = lamp_light, lamp, -, 0.9, x, 3.5, 1, 0.8, 0.5, 0.1, 30\n"
                                   "psystem = smoke, body, 0, -2, 1, 0.1, Smoke, spark\n"
                                   "sprite = bare\n");
    ASSERT_EQ(d.GetSprites().size(), 2u);
    const SPSpriteLine& s = d.GetSprites()[0];
    EXPECT_EQ(s.name, "glow");
    EXPECT_EQ(s.parent, "lamp");
    EXPECT_FLOAT_EQ(s.position[2], 3.8f);
    EXPECT_FLOAT_EQ(s.size, 0.55f);
    EXPECT_EQ(d.GetSprites()[1].name, "bare");             // missing fields: empty and zero
    EXPECT_EQ(d.GetSprites()[1].parent, "");
    ASSERT_EQ(d.GetLights().size(), 1u);
    const SPLightLine& l = d.GetLights()[0];
    EXPECT_EQ(l.parent, "lamp");
    EXPECT_FLOAT_EQ(l.position[1], 0.0f);                  // "x" is not a number
    EXPECT_FLOAT_EQ(l.colour[1], 0.8f);
    EXPECT_FLOAT_EQ(l.attenuation, 0.1f);
    EXPECT_FLOAT_EQ(l.range, 30.0f);
    ASSERT_EQ(d.GetParticleSystems().size(), 1u);
    const SPParticleSystemLine& p = d.GetParticleSystems()[0];
    EXPECT_EQ(p.parent, "body");
    EXPECT_FLOAT_EQ(p.timeStep, 0.1f);
    EXPECT_EQ(p.systems, (std::vector<std::string>{"smoke", "spark"}));
}

TEST(RenderDescription, AnEmptySectionNameEndsTheText)
{
    CPRenderDescription& d = Parsed("mesh = a.p3d\n[a]\nshadow = 0\n[]\n[b]\nshadow = 1\n");
    EXPECT_TRUE(d.HasSection("a"));
    EXPECT_FALSE(d.HasSection("b"));
}

TEST(RenderDescription, MalformedTextsAreRefused)
{
    CPRenderDescription d;
    const std::string withZero("mesh = a.p3d\n\0[x]\n", 19);
    EXPECT_FALSE(d.Parse(withZero.data(), withZero.size()));
    const std::string huge(CPRenderDescription::kMaxBytes + 1, ' ');
    EXPECT_FALSE(d.Parse(huge.data(), huge.size()));
    std::string sections = "mesh = a.p3d\n";
    for (size_t i = 0; i <= CPRenderDescription::kMaxSections; ++i)
        sections += "[s" + std::to_string(i) + "]\n";
    EXPECT_FALSE(d.Parse(sections.data(), sections.size()));
    EXPECT_EQ(d.GetHeadValue(), "");                       // nothing kept
    EXPECT_TRUE(d.Parse("", 0));                          // empty: no geometry, not damaged
}

// Each animation entry is a file read whole when the model is built (the head's and the
// sections' "animation" entries alike), and each sprite, light and particle system a node of
// every copy of the model: a description names at most 64 animations and 256 list entries
// together (a psystem line counts its systems), or it is refused whole.
TEST(RenderDescription, AtMost64AnimationsAnd256ListEntries)
{
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    const std::string systems = "psystem = p,root,0,0,0,0.1" + repeat(",dust", 100) + "\n";
    const struct {
        std::string text;
        const char* damage;                      // "": taken
    } cases[] = {
        {"mesh = anim" + repeat(";a,a.anm", 64) + "\n", ""},
        {"mesh = anim" + repeat(";a,a.anm", 65) + "\n", "more than 64 animations"},
        {"mesh = anim" + repeat(";a,a.anm", 60) + "\n[x]\nanimation = a,p;b,p\n[y]\nanimation = c,p;d,p\n", ""},
        {"mesh = anim" + repeat(";a,a.anm", 60) + "\n[x]\nanimation = a,p;b,p\n[y]\nanimation = c,p;d,p;e,p\n",
         "more than 64 animations"},
        {"mesh = a.p3d\n" + repeat("sprite = s\n", 55) + "light = l\n" + systems + systems, ""},
        {"mesh = a.p3d\n" + repeat("sprite = s\n", 56) + "light = l\n" + systems + systems,
         "more than 256 sprites, lights and particle systems"},
        {"mesh = a.p3d\n" + repeat("sprite = s\n", 257), "more than 256 sprites, lights and particle systems"},
    };
    for (const auto& c : cases) {
        CPRenderDescription d;
        EXPECT_EQ(d.Parse(c.text.data(), c.text.size()), std::string(c.damage).empty()) << c.damage;
        EXPECT_EQ(d.GetDamage(), c.damage);
    }
}

// Every node of a section's name takes its values (a "param" text each, an effect for each
// "vertexeffect" entry): an element value holds at most 256 bytes, or the description is refused
// whole. List lines are not element values.
TEST(RenderDescription, AnElementValueHoldsAtMost256Bytes)
{
    const struct {
        std::string text;
        const char* damage;                      // "": taken
    } cases[] = {
        {"mesh = a.p3d\n[x]\nparam = " + std::string(256, 'p') + "\n", ""},
        {"mesh = a.p3d\n[x]\nparam = " + std::string(257, 'p') + "\n", "an element value longer than 256 bytes"},
        {"mesh = a.p3d\n[x]\nvertexeffect = " + std::string(300, ' ') + "fade 1\n", ""},   // trimmed first
        {"mesh = a.p3d\nsprite = " + std::string(300, 's') + "\n", ""},
    };
    for (const auto& c : cases) {
        CPRenderDescription d;
        EXPECT_EQ(d.Parse(c.text.data(), c.text.size()), std::string(c.damage).empty()) << c.damage;
        EXPECT_EQ(d.GetDamage(), c.damage);
    }
}

} // namespace
