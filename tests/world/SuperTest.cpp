// The super weapon: the brightness schedule at two frame rates, one DamageAll(100) per launch
// whatever the frame rate, "say_super" to "main", the named sound restarted when still playing,
// and the quad's corners and colours.
#include "PickupFixture.h"

#include "Render/objects/PRenderObject.h"
#include "core/PConfig.h"
#include "world/shots/PSuper.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixture that adds the "super" prototype on top of the pickup fixture; tests launch flashes
// through Launch and read the colour of the first drawn vertex through Colour.
class SuperTest : public PickupFixture {
protected:
    void SetUp() override
    {
        PickupFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so this stops Define from
        // running on a fixture that is not fully set up.
        if (HasFatalFailure())
            return;
        Define("super", "super", "super;none");   // "super" of the demo sound table
    }
    // The flash is spawned at the origin with zero vectors for position and direction, and the
    // cast relies on the "super" keyword building a CPSuper.
    CPSuper* Launch() { return static_cast<CPSuper*>(Spawn("super", Vec3(), Vec3())); }
    // Only vertex 0 is read here; the quad test at the end checks all four vertices.
    static uint32_t Colour(const CPSuper* flash) { return flash->GetQuad()->GetDrawnVertices()[0].diffuse; }
};

}   // namespace

// At 0.06 s a frame the brightness climbs 60, 120 and 180, then reaches 255 on the fourth step,
// and the drawn colour follows FlashColour at each value.
TEST_F(SuperTest, FramesOfSixHundredthsBrightenHoldAndFade)
{
    CPPtr<CPCountingEnemy> a = ListedEnemy(), b = ListedEnemy();
    CPSuper* flash = Launch();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(Colour(flash), 0xFF000000u) << "black at launch";
    const float expected[] = {60.0f, 120.0f, 180.0f, 255.0f};
    for (float value : expected) {
        // This is checked before each step, so any damage that lands before the step that reaches
        // 255 fails here.
        EXPECT_TRUE(a->hits.empty());
        Step(0.06f);
        EXPECT_FLOAT_EQ(flash->GetBrightness(), value);
        EXPECT_EQ(Colour(flash), CPSuper::FlashColour(value));
    }
    EXPECT_EQ(a->hits, std::vector<float>{100.0f}) << "damaged at the peak";
    EXPECT_EQ(b->hits, std::vector<float>{100.0f});
    // The count starts at 4 for the brightening steps; the cap of 100 ends the loop if the shot
    // never leaves the live list.
    int frames = 4;
    float last = 255.0f;
    while (!weapons->GetLiveShots().empty() && frames < 100) {
        Step(0.06f);
        ++frames;
        // The first fading frames may still read 255; after that each 0.06 s frame must drop 15.3,
        // which is 255 per second.
        if (flash->GetPhase() == CPSuper::kFading && flash->GetBrightness() < 255.0f) {
            EXPECT_NEAR(last - flash->GetBrightness(), 15.3f, 1e-3f);
        }
        last = flash->GetBrightness();
    }
    // 33 frames make 1.98 s and 34 make 2.04 s, so the shot must end on the first frame past 2.0.
    EXPECT_EQ(frames, 34) << "elapsed reaches 2.0 in the 34th frame";
    EXPECT_EQ(Colour(flash), 0xFF000000u);
    EXPECT_EQ(a->hits.size(), 1u) << "once per launch";
}

// The frame lengths run from one 0.3 s step down to 0.01 s; whatever the step, each launch must
// damage exactly once with 100.
TEST_F(SuperTest, OneDamagePerLaunchAtAnyFrameRate)
{
    for (const float frame : {0.3f, 0.01f, 1.0f / 60.0f, 0.15f}) {
        CPPtr<CPCountingEnemy> enemy = ListedEnemy();
        CPSuper* flash = Launch();
        Step(frame);
        // Only the 0.3 s run gets here: a single step that long must reach white and deal the
        // damage at once.
        if (frame >= 0.3f) {
            EXPECT_EQ(flash->GetBrightness(), 255.0f) << "one long frame jumps to white";
            EXPECT_EQ(enemy->hits.size(), 1u);
        }
        while (!weapons->GetLiveShots().empty())
            Step(frame);
        EXPECT_EQ(enemy->hits, std::vector<float>{100.0f}) << frame;
        // Clearing the list keeps this pass's enemy out of the next launch, so each later enemy is
        // the only one a launch can damage.
        ai->GetEntityList().Clear();
    }
}

TEST_F(SuperTest, LaunchSaysSuperAndRestartsItsSound)
{
    Launch();
    EXPECT_EQ(Count("[main]:say_super()"), 1);
    ASSERT_NE(Voice("super"), nullptr);
    EXPECT_TRUE(Playing("super"));
    const int plays = Voice("super")->plays;
    // The call log writes each call as its name, a space and the voice number, so this suffix
    // picks out this voice's calls.
    const std::string voice = " " + std::to_string(VoiceOf("super"));
    // After clearing, the positions searched below belong only to the second launch.
    backend.ClearCallLog();
    Launch();                                    // while it still plays
    EXPECT_EQ(Voice("super")->plays, plays + 1);
    EXPECT_EQ(Voice("super")->position, 0u);
    const std::vector<std::string>& calls = backend.GetCallLog();
    // find returns end() for a missing call, so a missing entry gets index calls.size() and sorts
    // after every call that was logged.
    const auto at = [&](const char* call) {
        return std::find(calls.begin(), calls.end(), call + voice) - calls.begin();
    };
    EXPECT_LT(at("PauseVoice"), at("SetVoicePosition")) << "stopped, then rewound";
    EXPECT_LT(at("SetVoicePosition"), at("PlayVoice")) << "then played";
    // This check fails if PlayVoice was never logged, which the two order checks above would not
    // catch.
    EXPECT_LT(at("PlayVoice"), std::ptrdiff_t(calls.size()));
    EXPECT_EQ(Count("[main]:say_super()"), 2);
}

TEST_F(SuperTest, TheQuadCoversTheScreenAsItIsAtEachLaunch)
{
    // The screen globals are saved so the end of the test can put them back for the tests that
    // follow.
    const int width = g_screenWidth, height = g_screenHeight;
    g_screenWidth = 1024;
    g_screenHeight = 600;
    CPSuper* flash = Launch();
    const std::vector<SPVertex>& v = flash->GetQuad()->GetDrawnVertices();
    ASSERT_EQ(v.size(), 4u);
    // The screen layers' units: the 1024 x 768 space fills the window's 600 rows at 0.78125 and
    // leaves 112 pixels, 143.36 units, at either side.
    const float corners[4][2] = {{-143.36f, 0}, {1167.36f, 0}, {1167.36f, 768}, {-143.36f, 768}};
    // The corners run top-left, top-right, bottom-right, bottom-left: 768 units over 600 rows
    // gives 0.78125 pixels a unit, and 1024 × 0.78125 = 800 pixels, so 112 pixels on each side
    // equal 143.36 units.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, corners[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].y, corners[i][1], 1e-3f) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
    }
    // The two triangles 0-1-2 and 0-2-3 share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(flash->GetQuad()->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(flash->GetQuad()->GetMaterial());
    EXPECT_EQ(flash->GetQuad()->GetMaterial()->GetLayer(), CPSuper::kLayer);
    // The first step of 0.06 s gave 60, so a step of 0.1 s gives 100. v still refers to the drawn
    // vertices, so the loop reads the colours written by this step.
    Step(0.1f);
    for (const SPVertex& vertex : v)
        EXPECT_EQ(vertex.diffuse, 0xFF646464u) << "grey 100";
    g_screenWidth = width;
    g_screenHeight = height;
}
