// Texture effects: the factory's checks and messages, the four kinds over time, clones, and the
// rule that an effect moves once per frame however often it is applied.
#include "Render/textures/PAnimTextureEffect.h"
#include "Render/textures/PFadeTextureEffect.h"
#include "Render/textures/PFlickTextureEffect.h"
#include "Render/textures/PMovingTextureEffect.h"
#include "Render/textures/PTextureEffectFactory.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The frame counter and delta start at zero and the random generator at seed 1, so the effects
// that draw random numbers start the same in every run.
class TextureEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_frameCounter = 0;
        g_frameDelta = 0.0f;
        SeedRand(1);
    }
    void TearDown() override
    {
        g_frameCounter = 0;
        g_frameDelta = 0.0f;
    }
    // Applies the effect to one vertex in each of `frames` frames of dt seconds; the last result.
    static SPVertex Run(CPTextureEffect& effect, int frames, float dt, SPVertex vertex = Plain())
    {
        // Each pass bumps the frame counter, so the effect advances once per pass; the input
        // vertex stays the same and only the last output is returned.
        SPVertex out = vertex;
        for (int i = 0; i < frames; ++i) {
            ++g_frameCounter;
            g_frameDelta = dt;
            effect.Apply(&out, &vertex, 1);
        }
        return out;
    }
    // The texture coordinates are (0.5, 0.5), so cell centres and scroll offsets read straight off
    // the output; the normal (0.6, -0.8, 0) feeds the flick's second coordinates.
    static SPVertex Plain() { return SPVertex{1, 2, 3, 0.6f, -0.8f, 0, 0x80402010, 0x11223344, 0.5f, 0.5f, 7, 8}; }

    CPLogCapture log;
};

// Kind names are matched without regard to case, an unknown kind such as "blink" gives no effect
// and logs nothing, and each failing case logs exactly one line holding its message.
TEST_F(TextureEffectTest, FactoryChecksCountsAndParameters)
{
    const std::string digits400(400, '9');
    const struct {
        const char* kind;
        std::vector<std::string> parameters;
        bool        made;
        const char* message;                     // logged, or "" for none
    } cases[] = {
        {"anim", {"4", "2", "8"}, true, ""},
        {"ANIM", {"1.5", "2", "8"}, true, ""},                 // 1.5 reads as 1
        {"anim", {"4"}, false, "Неправильное количество параметров для эффекта анимированнях текстур\n"},
        {"anim", {"1e3", "2", "8"}, false, "Эффект анимарованных текстур: первый параметр должен быть целым числом\n"},
        {"anim", {"4", "x", "8"}, false, "Эффект анимарованных текстур: второй параметр должен быть целым числом\n"},
        {"anim", {"4", "2", "8f"}, false,
         "Эффект анимарованных текстур: третий параметр должен быть действительным числом\n"},
        {"anim", {"0", "2", "8"}, false, "cannot be played"},  // no cells
        {"anim", {"-3", "2", "8"}, false, "cannot be played"},
        {"anim", {"100", "100", "8"}, false, "cannot be played"}, // more than kMaxCells
        {"flick", {"1", "10", "200"}, true, ""},
        {"flick", {"1", "10"}, false, "Неправильное количество параметров для мерцания\n"},
        {"flick", {"1", "10", "2 0"}, false, "Эффект мерцания: третий параметр должен быть целым числом\n"},
        {"movingtex", {"0.5", "0"}, true, ""},
        {"movingtex", {"0.5", "0", "1"}, false, "Неправильное количество параметров для движущейся текстуры\n"},
        {"movingtex", {digits400, "0"}, false,                 // reads as infinity
         "Эффект движущейся текстуры: первый параметр должен быть действительным числом\n"},
        {"FADE", {"100"}, true, ""},
        {"fade", {}, false, "Неправильное количество параметров для эффекта растворения\n"},
        {"fade", {"-"}, true, ""},                              // digits, "." and "-" only: passes, reads 0
        {"blink", {"1"}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " with " + std::to_string(c.parameters.size()) + " parameters");
        // The log is cleared for each case so only that case's lines are counted.
        log.Clear();
        const bool made = CPTextureEffectFactory(c.kind, c.parameters) != nullptr;
        EXPECT_EQ(made, c.made);
        if (c.message[0] == '\0') {
            EXPECT_TRUE(log.Lines().empty());
        } else {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find(c.message), std::string::npos) << log.Lines()[0];
        }
    }
    // The first two parameters multiply to the cell count; "1.5" reads as 1, so 1 * 2 gives 2
    // cells.
    auto anim = CPTextureEffectFactory("anim", {"1.5", "2", "8"});
    EXPECT_EQ(static_cast<CPAnimTextureEffect&>(*anim).GetCellCount(), 2);
}

TEST_F(TextureEffectTest, FadeTurnsWhiteAndLosesAlphaAtItsSpeed)
{
    CPFadeTextureEffect fade(100.0f);
    // Ten frames of 0.1 s at 100 per second take the alpha from 255 to 155, which is 0x9B; the
    // colour becomes white and every other field is copied unchanged.
    SPVertex out = Run(fade, 10, 0.1f);
    EXPECT_EQ(fade.GetAlpha(), 155.0f);
    EXPECT_EQ(out.diffuse, 0x9BFFFFFFu);
    const SPVertex in = Plain();
    EXPECT_EQ(out.specular, in.specular);
    EXPECT_EQ(out.nx, in.nx);
    EXPECT_EQ(out.u, in.u);
    EXPECT_EQ(out.v2, in.v2);

    // Sixteen more frames would take 160 from 155; the alpha stops at 0.
    out = Run(fade, 16, 0.1f);                   // 2.6 s in all
    EXPECT_EQ(fade.GetAlpha(), 0.0f);
    EXPECT_EQ(out.diffuse, 0x00FFFFFFu);
    fade.Reset();
    EXPECT_EQ(fade.GetAlpha(), 255.0f);

    CPFadeTextureEffect rising(-100.0f);         // cannot pass opaque (it would wrap to invisible)
    // A negative speed raises the alpha and stops it at 255.
    EXPECT_EQ(Run(rising, 30, 0.1f).diffuse, 0xFFFFFFFFu);
}

TEST_F(TextureEffectTest, AnimPlaysTheAtlasRowByRow)
{
    // A 4 x 2 atlas at 8 cells per second moves one cell per 0.125 s frame; cell 3 is centred at u
    // (3 + 0.5) / 4 = 0.875, v 0.25, and cell 4 starts the second row at u 0.125, v 0.75.
    CPAnimTextureEffect anim(4, 2, 8.0f);
    const struct { int frames; int cell; float u, v; } steps[] = {
        // (0.5, 0.5) of the mesh maps to the middle of the cell
        {0, 0, 0.125f, 0.25f},  {1, 1, 0.375f, 0.25f}, {2, 3, 0.875f, 0.25f},
        {1, 4, 0.125f, 0.75f},  {3, 7, 0.875f, 0.75f}, {1, 0, 0.125f, 0.25f},   // 1 s: back at 0
    };
    SPVertex out{};
    for (const auto& s : steps) {
        // A step with no frames still runs one frame, of zero length, so the vertex is written
        // without the cell moving.
        if (s.frames > 0)
            out = Run(anim, s.frames, 0.125f);
        else
            out = Run(anim, 1, 0.0f);
        EXPECT_EQ(anim.GetCurrentCell(), s.cell);
        EXPECT_NEAR(out.u, s.u, 1e-6f) << s.cell;
        EXPECT_NEAR(out.v, s.v, 1e-6f) << s.cell;
    }

    // Going backwards from cell 0 wraps to the last cell, 7.
    CPAnimTextureEffect backwards(4, 2, -8.0f);  // a negative rate plays backwards, inside the atlas
    const int expected[] = {7, 6, 5, 4, 3, 2, 1, 0, 7};
    for (int cell : expected) {
        Run(backwards, 1, 0.125f);
        EXPECT_EQ(backwards.GetCurrentCell(), cell);
    }
    // 3e9 cells per second over 1000 s is 3e12 cells per frame, yet the cell stays within the four
    // of the atlas.
    CPAnimTextureEffect fast(2, 2, 3e9f);        // steps beyond 32-bit integers stay in the atlas
    Run(fast, 3, 1000.0f);
    EXPECT_GE(fast.GetCurrentCell(), 0);
    EXPECT_LT(fast.GetCurrentCell(), 4);
}

TEST_F(TextureEffectTest, MovingTextureScrollsAndWrapsInConstantTime)
{
    // Reseeding with 7 lets the test draw the same first random number the effect draws, from
    // which its starting U offset is expected.
    SeedRand(7);
    const float start = float(Rand()) * 0.5f;
    SeedRand(7);
    CPMovingTextureEffect moving(0.5f, 0.0f);
    const float startU = CPMovingTextureEffect::WrapToUnit(start);
    EXPECT_NEAR(moving.GetOffsetU(), startU, 1e-6f);
    EXPECT_EQ(moving.GetOffsetV(), 0.0f);

    // One 0.25 s frame at 0.5 per second moves U by 0.125; the output u is the input 0.5 plus the
    // offset, and v is untouched at speed 0.
    const SPVertex out = Run(moving, 1, 0.25f);
    EXPECT_NEAR(moving.GetOffsetU(), CPMovingTextureEffect::WrapToUnit(startU + 0.125f), 1e-6f);
    EXPECT_NEAR(out.u, 0.5f + moving.GetOffsetU(), 1e-6f);
    EXPECT_EQ(out.v, 0.5f);

    // Whole positive inputs such as 1 and 2 give 1, not 0, while -1 and 0 give 0; infinity and NaN
    // both give 0.
    const struct { float in, out; } wraps[] = {
        {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {1.5f, 0.5f}, {-0.25f, 0.75f}, {-1.0f, 0.0f},
        {0.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f}, {std::nanf(""), 0.0f},
    };
    for (const auto& w : wraps)
        EXPECT_EQ(CPMovingTextureEffect::WrapToUnit(w.in), w.out) << w.in;

    // Even at these speeds the offsets end up within 0 to 1 after five frames.
    CPMovingTextureEffect racing(3e38f, -3e38f);  // would loop for ever subtracting 1 at a time
    Run(racing, 5, 1.0f);
    for (float offset : {racing.GetOffsetU(), racing.GetOffsetV()}) {
        EXPECT_GE(offset, 0.0f);
        EXPECT_LE(offset, 1.0f);
    }
}

TEST_F(TextureEffectTest, FlickTakesSecondCoordinatesFromTheNormal)
{
    CPFlickTextureEffect flick(2.0f, 10, 200);
    // The second coordinates come from the normal, mapped from -1..1 to 0..1.
    const SPVertex out = Run(flick, 1, 0.5f);
    EXPECT_NEAR(out.u2, 0.8f, 1e-6f);            // (0.6 + 1) / 2
    EXPECT_NEAR(out.v2, 0.1f, 1e-6f);            // (-0.8 + 1) / 2
    EXPECT_EQ(out.diffuse, Plain().diffuse);     // the level reaches no vertex field
    EXPECT_GE(flick.GetLevel(), 10);
    EXPECT_LE(flick.GetLevel(), 200);
}

TEST_F(TextureEffectTest, AnEffectMovesOncePerFrameAndClonesAreIndependent)
{
    CPFadeTextureEffect fade(100.0f);
    SPVertex vertex = Plain(), out{};
    ++g_frameCounter;
    g_frameDelta = 0.5f;
    // Two applies within one frame of 0.5 s move the alpha once: 255 - 100 * 0.5 = 205.
    fade.Apply(&out, &vertex, 1);                // drawn
    fade.Apply(&out, &vertex, 1);                // and filed again as a shadow caster
    EXPECT_EQ(fade.GetAlpha(), 205.0f);
    ++g_frameCounter;
    // The next frame, applied in place, reaches 155, which is 0x9B in the vertex's colour.
    fade.Apply(&vertex, &vertex, 1);             // in place
    EXPECT_EQ(fade.GetAlpha(), 155.0f);
    EXPECT_EQ(vertex.diffuse, 0x9BFFFFFFu);

    CPAnimTextureEffect anim(2, 2, 1.0f);
    // At one cell per second a 1 s frame moves to cell 1; the clone starts there and moves on to 2
    // while the original stays at 1.
    Run(anim, 1, 1.0f);
    auto copy = anim.Clone();
    Run(*copy, 1, 1.0f);
    EXPECT_EQ(anim.GetCurrentCell(), 1);
    EXPECT_EQ(static_cast<CPAnimTextureEffect&>(*copy).GetCurrentCell(), 2);
    auto fadeCopy = fade.Clone();
    // Resetting the copy leaves the original's alpha as it was.
    fadeCopy->Reset();
    EXPECT_EQ(fade.GetAlpha(), 155.0f);
}

} // namespace
