// Vertex animations and their library, the animated drawable's playing (frames, passes,
// reports, stops, restarts, drawing in draw mode 0) and part-animation tracks.
#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimation.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/textures/PTextureEffectFactory.h"
#include "core/PGlobalTimer.h"
#include "scene/PGameObject.h"
#include "scene/SceneFakes.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"
#include "support/FastestTime.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Little-endian bytes of the file layouts.
struct SPBytes {
    // Bytes built so far; each writer appends and returns the object, so calls chain.
    std::string bytes;
    SPBytes& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(uint32_t(v) >> (8 * i)));
        return *this;
    }
    SPBytes& F32(float f)
    {
        // The float's bit pattern is copied into an int and written as four little-endian bytes.
        int32_t v;
        std::memcpy(&v, &f, 4);
        return I32(v);
    }
    // Low byte first, matching the 32-bit writer.
    SPBytes& U16(uint16_t v)
    {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char(v >> 8));
        return *this;
    }
};

// A vertex-animation block of frames triangles; frame i's corners lie at x = i, 10 + i, 20 + i.
std::string Block(int frames, float storedFrameTime)
{
    SPBytes b;
    b.I32(frames).F32(storedFrameTime);
    for (int i = 0; i < frames; ++i) {
        b.I32(3);
        for (int corner = 0; corner < 3; ++corner) {
            b.F32(float(i + 10 * corner)).F32(1).F32(-2);           // position
            b.F32(0).F32(0).F32(1);                                 // normal
            b.I32(int32_t(0xFF123456)).I32(int32_t(0xFF00FF00));    // diffuse (replaced), specular
            b.F32(0.5f).F32(0.25f).F32(0).F32(0);                   // texture coordinates
        }
        b.I32(3).U16(0).U16(1).U16(2);
    }
    return b.bytes;
}

constexpr float kThirtieth = 80.0f;                                 // 1/30 s in 1/2400 s

class AnimationTest : public ::testing::Test {
protected:
    // The global clock and frame delta are reset so the next test starts from zero. The script
    // manager made by the field initializer is deleted here, before released objects are
    // destroyed.
    void TearDown() override
    {
        g_totalTime = 0.0;
        g_frameDelta = 0.0f;
        delete scripts;
        IPMMObject::DeleteReleasedObjects();
    }
    // The block read as the animation of that name (not through a library).
    CPPtr<CPAnimation> Load(const std::string& name, const std::string& block, float scale = 1.0f)
    {
        game.Write("Data/block.bin", block);
        CPFile file("Data\\block.bin");
        EXPECT_EQ(file.Load(), 0);
        CPPtr<CPAnimation> animation(new CPAnimation(name));
        EXPECT_TRUE(animation->Load(file, scale, 0xFF404040));
        return animation;
    }

    CPTempDir        game;
    CPLogCapture     log;
    CPScriptManager* scripts = new CPScriptManager;
};

TEST_F(AnimationTest, ABlockIsReadScaledAndColouredWithItsFrameMeshNames)
{
    // A stored frame time of 80 gives 1/30 s, so ten frames last 1/3 s. Every position is scaled
    // by 0.01.
    const CPPtr<CPAnimation> animation = Load("arm&robot.p3d", Block(10, kThirtieth), 0.01f);
    ASSERT_EQ(animation->GetFrameCount(), 10);
    EXPECT_FLOAT_EQ(animation->GetFrameTime(), 1.0f / 30.0f);
    EXPECT_NEAR(animation->GetLength(), 1.0f / 3.0f, 1e-6f);
    // Each frame's mesh name is the animation name followed by the frame index.
    EXPECT_EQ(animation->GetFrame(0)->meshName, "arm&robot.p3d0");
    EXPECT_EQ(animation->GetFrame(9)->meshName, "arm&robot.p3d9");
    EXPECT_EQ(animation->GetFrame(9)->index, 9);
    const SPVertex& v = animation->GetFrame(3)->GetVertices()[1];     // no device: frames keep them
    // Frame 3, corner 1 lies at x = 3 + 10 = 13 and z = −2. Scaled by 0.01, that gives 0.13 and
    // −0.02.
    EXPECT_FLOAT_EQ(v.x, 0.13f);
    EXPECT_FLOAT_EQ(v.z, -0.02f);
    EXPECT_FLOAT_EQ(v.nz, 1.0f) << "normals are not scaled";
    EXPECT_EQ(v.diffuse, 0xFF404040u);
    EXPECT_EQ(v.specular, 0xFF00FF00u);
    // The box spans x 0 .. 0.29, y 0.01, z -0.02.
    EXPECT_NEAR(animation->GetBox().GetCentre().x, 0.145f, 1e-6f);
    EXPECT_NEAR(animation->GetBox().GetHalfSize().x, 0.145f, 1e-6f);
    EXPECT_NEAR(animation->GetBox().GetCentre().z, -0.02f, 1e-6f);
}

TEST_F(AnimationTest, PlayTimesFallIntoPassesAndFramesInOneStep)
{
    const CPPtr<CPAnimation> ten = Load("ten", Block(10, kThirtieth));
    const CPPtr<CPAnimation> still = Load("still", Block(3, 0.0f));
    const CPPtr<CPAnimation> empty = Load("empty", Block(0, kThirtieth));
    // 0.45 − 1/3 ≈ 0.1167, and 0.1167 × 30 = 3.5, which gives pass 1, frame 3. At 36000.05 s,
    // 36000 ÷ (1/3) = 108000 passes, and 0.05 × 30 = 1.5 gives frame 1. At 0.7, what is left after
    // two lengths sits on the boundary of frame 1, so rounding may give frame 0.
    const struct { const CPAnimation* animation; double t; int64_t pass; int frame; } cases[] = {
        {ten.Get(), 0.45, 1, 3},                 // wraps to about 0.1167
        {ten.Get(), 1.0 / 3.0, 0, 9},            // a time equal to the length stays: the last frame
        {ten.Get(), ten->GetLength(), 0, 9},
        {ten.Get(), 0.0, 0, 0},
        {ten.Get(), -5.0, 0, 0},                 // before the start
        {ten.Get(), 0.7, 2, 0},                  // 0.7 = 2 lengths + 0.0333: frame 0 or 1
        {ten.Get(), 3600.0 * 10 + 0.05, 108000, 1},
        {still.Get(), 0.0, 0, 0},                // zero length: the first frame ...
        {still.Get(), 5.0, CPAnimation::kEndlessPasses, 0},  // ... and past every pass once started
        {empty.Get(), 1.0, 0, -1},               // no frames: none
    };
    for (const auto& c : cases) {
        const SPAnimPlace place = c.animation->Locate(c.t);
        EXPECT_EQ(place.pass, c.pass) << c.animation->GetName() << " at " << c.t;
        if (c.t == 0.7)
            EXPECT_LE(place.frame, 1);
        else
            EXPECT_EQ(place.frame, c.frame) << c.animation->GetName() << " at " << c.t;
    }
    // With no frames there is no mesh to show at any time.
    EXPECT_EQ(empty->GetFrameMesh(1.0), nullptr);

    // Ten hours of play cost what a second does: the same calls ten hours in take less than ten
    // times what they take a second in, on this machine (a walk through the passes takes
    // thousands of times as long).
    volatile int64_t passes = 0;
    // calls(from) returns a loop of 2000 Locate calls starting at from, spaced 1 ms apart. from is
    // captured by value and everything else by reference.
    const auto calls = [&](double from) {
        return [&, from] {
            for (int i = 0; i < 2000; ++i)
                passes = passes + ten->Locate(from + i * 1e-3).pass;
        };
    };
    const double aSecondIn = FastestSeconds(5, calls(1.0));
    // Ten hours in must cost less than ten times one second in. That bounds Locate to a direct
    // computation of the pass, not a walk through passes.
    EXPECT_LT(FastestSeconds(5, calls(36000.0)), 10.0 * aSecondIn);
}

TEST_F(AnimationTest, TheLibrarySharesByNameRereadsAndForgetsTheDestroyed)
{
    CPAnimationLibrary library;
    // One file holds a 2-frame block followed by a 4-frame block; each GetAnimation call reads the
    // next one.
    game.Write("Data/two.bin", Block(2, kThirtieth) + Block(4, kThirtieth));
    CPFile file("Data\\two.bin");
    ASSERT_EQ(file.Load(), 0);
    CPPtr<CPAnimation> first = CPAnimationLibrary::GetAnimation("arm&robot.p3d", file, 1.0f, 0);
    ASSERT_TRUE(first);
    const uint32_t afterFirst = file.GetPosition();
    CPPtr<CPAnimation> second = CPAnimationLibrary::GetAnimation("arm&robot.p3d", file, 1.0f, 0);
    EXPECT_EQ(first, second) << "one animation per name";
    EXPECT_GT(file.GetPosition(), afterFirst) << "the second request still reads its block";
    EXPECT_EQ(first->GetFrameCount(), 4) << "and its frames replace the first block's";
    // A name that differs only in case is not found.
    EXPECT_EQ(library.Find("ARM&robot.p3d"), nullptr) << "names are compared byte for byte";

    // A damaged block leaves the shared animation as it was.
    game.Write("Data/bad.bin", Block(5, kThirtieth).substr(0, 100));
    CPFile bad("Data\\bad.bin");
    ASSERT_EQ(bad.Load(), 0);
    EXPECT_FALSE(CPAnimationLibrary::GetAnimation("arm&robot.p3d", bad, 1.0f, 0));
    EXPECT_EQ(first->GetFrameCount(), 4);

    // Once both holders are released and deleted, the library no longer lists the animation.
    first.Reset();
    second.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(library.Find("arm&robot.p3d"), nullptr) << "the destroyed animation left the table";
    EXPECT_EQ(library.GetCount(), 0u);
}

TEST_F(AnimationTest, DamagedBlocksAreRefused)
{
    const std::string good = Block(2, kThirtieth);
    std::string badIndex = good;
    // The offset is 8 header bytes, then a 4-byte vertex count, three 48-byte vertices and a
    // 4-byte index count. That is the low byte of the first index, which now names vertex 7 of a
    // 3-vertex frame.
    badIndex[8 + 4 + 3 * 48 + 4] = 7;            // the first index names vertex 7 of 3
    SPBytes huge;
    huge.I32(0x7FFFFFFF).F32(80);
    SPBytes hugeVertices;
    hugeVertices.I32(1).F32(80).I32(0x10000000);
    // The blocks are: a bad index, a huge frame count with no data, one frame declaring 0x10000000
    // vertices, and a good block missing its last byte.
    const std::string blocks[] = {badIndex, huge.bytes, hugeVertices.bytes, good.substr(0, good.size() - 1)};
    for (const std::string& block : blocks) {
        game.Write("Data/block.bin", block);
        CPFile file("Data\\block.bin");
        ASSERT_EQ(file.Load(), 0);
        CPAnimation animation("x");
        const char* what = nullptr;
        // Each refusal must name a reason and leave the animation with no frames.
        EXPECT_FALSE(animation.Load(file, 1.0f, 0, &what));
        EXPECT_NE(what, nullptr);
        EXPECT_EQ(animation.GetFrameCount(), 0);
    }
}

// ---- the animated drawable -------------------------------------------------------------------

class AnimatedObjectTest : public AnimationTest {
protected:
    // The receiver is started so it queues commands, and the fake entity takes the AI calls. The
    // four animations are added under their names, and the clock is set to 100 s.
    void SetUp() override
    {
        receiver->Start();
        node->SetAIEntity(entity.Get());
        node->SetDrawable(kDrawableAnimated, animated);
        animated->AddAnimation("walk", Load("walk", Block(10, kThirtieth)));
        animated->AddAnimation("run", Load("run", Block(10, kThirtieth)));
        animated->AddAnimation("one", Load("one", Block(1, 240.0f)));     // one frame of 0.1 s
        animated->AddAnimation("still", Load("still", Block(3, 0.0f)));
        g_totalTime = 100.0;
    }
    // The node is checked first because one test resets it itself. The drawable is released before
    // the node.
    void TearDown() override
    {
        if (node)
            node->SetAIEntity(nullptr);
        animated.Reset();
        node.Reset();
        AnimationTest::TearDown();
    }
    // restart is passed straight to SetAnimation. The tests below play with it false to see what a
    // request keeps from the running animation.
    void Play(const std::string& name, int cycles, int report1 = -1, int report2 = -1, float speed = 1.0f,
              bool restart = true)
    {
        g_totalTime = 100.0;                     // every start at 100 s
        SPAnimationRequest request;
        request.name = name;
        request.cycleLimit = cycles;
        request.reportFrame1 = report1;
        request.reportFrame2 = report2;
        request.speed = speed;
        request.receiver = receiver;
        node->SetAnimation(request, restart);
    }
    // Steps at these seconds after the start.
    void StepAt(std::initializer_list<double> times)
    {
        for (double t : times) {
            g_totalTime = 100.0 + t;
            // Null buffers advance the animation through its draw step without writing anything.
            animated->FillBuffers(nullptr, nullptr, 0);
        }
    }
    // Drains the receiver's queue, writing each command with its first parameter.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> out;
        while (receiver->SetNextCommand())
            out.push_back(receiver->GetCurrentCommand()->command + " " + receiver->GetCurrentCommand()->params.at(0));
        return out;
    }
    // What the receiver should get: the command and the receiver's own object text.
    std::string Sent(const char* command) const { return std::string(command) + " " + ObjectToText(receiver.Get()); }
    int Count(const std::string& call) const { return int(std::count(entity->calls.begin(), entity->calls.end(), call)); }

    CPPtr<CPLuaScript>       receiver{new CPLuaScript};
    CPPtr<FakeAIEntity>      entity{new FakeAIEntity};
    CPPtr<CPGameObject>      node{new CPGameObject("enemy")};
    // The drawable's scale of 2 reappears in every AI call as "2.000000".
    CPPtr<CPAnimatedObject>  animated{new CPAnimatedObject(node.Get(), 2.0f)};
};

TEST_F(AnimatedObjectTest, PlayOnceReportsOnceThenStopsOnTheSecondToLastFrame)
{
    Play("walk", 1, 5);
    // At 30 frames a second: 0.11 gives frame 3, 0.21 gives 6, 0.25 gives 7 and 0.31 gives 9. At
    // 0.35 the first pass (1/3 s) is over, so the play-once animation stops and shows frame 8.
    const struct { double t; int frame; } steps[] = {
        {0.0, 0}, {0.11, 3}, {0.21, 6}, {0.25, 7}, {0.31, 9}, {0.35, 8}, {0.5, 8}, {1.0, 8},
    };
    for (const auto& step : steps) {
        StepAt({step.t});
        EXPECT_EQ(animated->GetCurrentFrameIndex(), step.frame) << "at " << step.t;
    }
    // Frame 5 is passed over between frames 3 and 6 and still reports once; the stop is reported
    // once.
    EXPECT_EQ(Commands(), (std::vector<std::string>{Sent("animation_report"), Sent("animation_stopped")}));
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"attack1 2.000000", "end"})) << "the scale goes to the AI";
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(animated->GetCurrentAnimationName(), "");
}

TEST_F(AnimatedObjectTest, AReportFiresOncePerPassAndNotAgainWhenTheAnimationStops)
{
    // Steps of 0.025 s through 1 s cover three lengths of 1/3 s. The report at frame 1 fires in
    // each pass. Since t = 1.0 equals three lengths and stays in the third pass, only two wraps
    // are counted.
    Play("walk", 0, 1);                          // loops: once in each pass
    for (int i = 0; i <= 40; ++i)
        StepAt({i * 0.025});                     // a second: three passes
    EXPECT_EQ(Count("attack1 2.000000"), 3);
    EXPECT_EQ(animated->GetCycles(), 2);

}

// The step that stops an animation still tests the reports, against the frame its time gives
// after the wrap: a report frame reached again there fires after the end.
TEST_F(AnimatedObjectTest, TheStoppingStepTestsTheReportsAfterTheEnd)
{
    Play("walk", 2, 0);                          // two passes, the report at frame 0
    // The report fires at 0.0 and again at 0.34, the first wrap. At 0.67 the second wrap ends the
    // two passes. The time left after that wrap lands on frame 0 again, so a report follows the
    // "end".
    StepAt({0.0, 0.11, 0.21, 0.31, 0.34, 0.45, 0.55, 0.67, 0.7, 0.8});
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"attack1 2.000000", "attack1 2.000000", "end", "attack1 2.000000"}));
    EXPECT_EQ(Commands(), (std::vector<std::string>{Sent("animation_report"), Sent("animation_report"),
                                                    Sent("animation_stopped"), Sent("animation_report")}));
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 8) << "the second-to-last frame stays shown";

    entity->calls.clear();
    // From 0.0 to 0.2 the play passes frame 5 and reports. At 0.34 it wraps and stops on frame 0,
    // short of 5, so nothing follows "end".
    Play("walk", 1, 5);                          // frame 5 is not reached again after the wrap
    StepAt({0.0, 0.2, 0.34, 0.4});
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"attack1 2.000000", "end"}));
}

TEST_F(AnimatedObjectTest, PassesAreCountedEvenWhenOneStepSpansSeveral)
{
    Play("walk", 3);
    // 0.9 ÷ (1/3) = 2.7, so one step spans two wraps.
    StepAt({0.0, 0.9});                          // 2.7 lengths: two wraps
    EXPECT_FALSE(animated->IsStopped());
    EXPECT_EQ(animated->GetCycles(), 2);
    // 1.2 is 3.6 lengths, which makes the third wrap and reaches the limit of 3.
    StepAt({1.2});
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(Count("end"), 1);
}

TEST_F(AnimatedObjectTest, OneFrameAndZeroLengthAnimationsEndWhenPlayedOnce)
{
    // The one frame lasts 0.1 s. Its report fires at the start and again after the stopping wrap
    // at 0.15.
    Play("one", 1, 0);
    StepAt({0.0, 0.05, 0.1});                    // a time equal to the length is still the first pass
    EXPECT_FALSE(animated->IsStopped());
    StepAt({0.15});
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(animated->GetCurrentFrameIndex(), 0) << "the only frame stays";
    EXPECT_EQ(Commands(), (std::vector<std::string>{Sent("animation_report"), Sent("animation_stopped"),
                                                    Sent("animation_report")}))
        << "frame 0 is reached again in the step that stops";

    // A zero-length animation stays running at its start time, and any later step ends it. The
    // "end" count of 2 includes the earlier stop.
    Play("still", 1);
    StepAt({0.0});
    EXPECT_FALSE(animated->IsStopped());
    StepAt({0.01});
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(Count("end"), 2);
}

TEST_F(AnimatedObjectTest, AnAnimationEndsAndReportsWithoutBeingDrawn)
{
    Play("walk", 1, 4);
    // A play with a cycle limit joins the waiting list. AdvanceWaiting moves it on without
    // drawing, and a stopped or endless play leaves the list.
    EXPECT_EQ(CPAnimatedObject::GetWaitingCount(), 1u);
    for (double t : {0.0, 0.2, 0.4}) {
        g_totalTime = 100.0 + t;
        CPAnimatedObject::AdvanceWaiting();      // what the renderer's frame step does
    }
    EXPECT_TRUE(animated->IsStopped());
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"attack1 2.000000", "end"}));
    EXPECT_EQ(CPAnimatedObject::GetWaitingCount(), 0u) << "a stopped animation waits for nothing";

    Play("walk", 0);                             // nothing to wait for: only drawing advances it
    EXPECT_EQ(CPAnimatedObject::GetWaitingCount(), 0u);
}

TEST_F(AnimatedObjectTest, TheSecondReportFiresAgainAfterAChangeWithoutRestart)
{
    // Report frame 2 is passed by 0.1 (frame 3). Switching to "run" without restart arms the
    // report again. Asking for "run" a second time leaves it as it was, so frame 4 at 0.15 adds no
    // report.
    Play("walk", 1, -1, 2, 1.0f, false);
    StepAt({0.0, 0.1});
    EXPECT_EQ(Count("attack2 2.000000"), 1);
    Play("run", 1, -1, 2, 1.0f, false);          // another animation, not restarted
    StepAt({0.0, 0.1});
    EXPECT_EQ(Count("attack2 2.000000"), 2);
    Play("run", 1, -1, 2, 1.0f, false);          // the same one without restart: nothing changes
    StepAt({0.15});
    EXPECT_EQ(Count("attack2 2.000000"), 2);
}

TEST_F(AnimatedObjectTest, SpeedAndReportFramesOutsideTheAnimation)
{
    // 0.11 × 2 × 30 = 6.6 gives frame 6. At speed 0 the play stays on frame 0. 0.21 × 0.5 × 30 =
    // 3.15 gives frame 3.
    const struct { float speed; double t; int frame; } cases[] = {{2.0f, 0.11, 6}, {0.0f, 5.0, 0}, {0.5f, 0.21, 3}};
    for (const auto& c : cases) {
        Play("walk", 0, -1, 20, c.speed);
        StepAt({c.t});
        EXPECT_EQ(animated->GetCurrentFrameIndex(), c.frame) << "speed " << c.speed;
    }
    // The play loops, so no "end" arrives either, and 30 steps through 1.45 s never touch frame 20
    // or −1.
    Play("walk", 0, 20, -1);
    for (int i = 0; i < 30; ++i)
        StepAt({i * 0.05});
    EXPECT_TRUE(entity->calls.empty()) << "frames -1 and 20 of ten never report";
}

TEST_F(AnimatedObjectTest, AScriptOrAICallMayStartTheNextAnimation)
{
    // An AI chaining its attacks starts the same animation again, without restart, from its
    // end hook: the new start must hold.
    struct CPChainingEntity : FakeAIEntity {
        CPGameObject* node = nullptr;
        void OnAnimationEnd() override
        {
            FakeAIEntity::OnAnimationEnd();
            SPAnimationRequest request;
            request.name = "walk";
            request.cycleLimit = 1;
            node->SetAnimation(request, false);
        }
    };
    CPPtr<CPChainingEntity> chaining(new CPChainingEntity);
    chaining->node = node.Get();
    node->SetAIEntity(chaining.Get());
    Play("walk", 1);
    // At 0.4 the single pass of 1/3 s is over, so the hook runs exactly once in these steps.
    StepAt({0.0, 0.2, 0.4});
    EXPECT_EQ(chaining->calls, std::vector<std::string>{"end"});
    EXPECT_FALSE(animated->IsStopped()) << "the walk started again";
    EXPECT_EQ(animated->GetCurrentAnimationName(), "walk");
}

TEST_F(AnimatedObjectTest, DrawModeZeroWritesTheAnnouncedFrameThroughTheWorldMatrixAndEffects)
{
    // Batched mode with a moving-texture effect, drawn through a matrix that mirrors x and moves
    // the node to z = 5.
    animated->SetDrawMode(CPDrawable::kDrawBatched);
    animated->AddTextureEffect(CPTextureEffectFactory("movingtex", {"1", "0"}));
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    node->SetBaseMatrix(mirror);
    node->SetPosition(Vec3(0, 0, 5));
    node->UpdateMatrices();
    Play("walk", 0);
    // 0.11 × 30 = 3.3, which gives frame 3.
    g_totalTime = 100.11;                        // frame 3
    ASSERT_EQ(animated->GetVertexCount(), 3);
    ASSERT_EQ(animated->GetIndexCount(), 3);
    SPVertex vertices[3];
    uint16_t indices[3];
    // Indices are written from base 40.
    animated->FillBuffers(vertices, indices, 40);
    // Frame 3, corner 1 sits at x = 13, z = −2. Mirrored and moved, that becomes x = −13 and z =
    // −2 + 5 = 3.
    EXPECT_FLOAT_EQ(vertices[1].x, -13.0f) << "frame 3's second corner, mirrored";
    EXPECT_FLOAT_EQ(vertices[1].z, 3.0f);
    EXPECT_NE(vertices[1].u, 0.5f) << "the moving texture was applied";
    EXPECT_EQ(indices[0], 40);
    EXPECT_EQ(indices[1], 42) << "a mirroring matrix turns the triangles round";
    EXPECT_EQ(indices[2], 41);

    animated->SetDrawMode(CPDrawable::kDrawAnimated);
    EXPECT_EQ(animated->GetVertexCount(), 0) << "draw mode 2 batches nothing";
}

TEST_F(AnimatedObjectTest, ACopySharesAnimationsAndMaterialAndOwnsItsEffects)
{
    animated->AddTextureEffect(CPTextureEffectFactory("movingtex", {"1", "0"}));
    Play("walk", 2, 5);
    // At 0.21 the walk shows frame 6, and the copy takes that frame, the name, the scale and its
    // own copy of the effect.
    StepAt({0.21});
    CPPtr<CPGameObject> other(new CPGameObject("copy"));
    CPPtr<CPAnimatedObject> copy(new CPAnimatedObject(other.Get()));
    copy->CopyFrom(animated);
    EXPECT_EQ(copy->FindAnimation("run"), animated->FindAnimation("run"));
    EXPECT_EQ(copy->GetCurrentAnimation(), animated->GetCurrentAnimation());
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 6);
    EXPECT_EQ(copy->GetCurrentAnimationName(), "walk");
    EXPECT_FLOAT_EQ(copy->GetScale(), 2.0f);
    EXPECT_EQ(copy->GetEffectCount(), 1u);
    EXPECT_EQ(copy->GetOwnerNode(), other.Get()) << "the owner stays the copy's";
    // Both plays have a cycle limit, so each waits for its own stop.
    EXPECT_EQ(CPAnimatedObject::GetWaitingCount(), 2u) << "the copy waits for its own stop";
}

TEST_F(AnimatedObjectTest, ADeadEnemysNodeGoneBeforeItsDrawableLeavesTheDrawableNoOwnerToReportTo)
{
    // Report 1 is at frame 2, passed by 0.1 (frame 3). Report 2 is at frame 6, which 0.25 (frame
    // 7) would pass.
    Play("walk", 1, 2, 6);
    StepAt({0.1});                               // the first report
    EXPECT_EQ(Count("attack1 2.000000"), 1);
    // The same drawable is set again as a group drawable, and the node is then destroyed while the
    // test still holds the drawable.
    node->SetDrawable(kDrawableGroup, node->GetDrawable());   // as a death turns the node into a group
    node.Reset();
    IPMMObject::DeleteReleasedObjects();         // the node goes; the drawable is still held
    EXPECT_EQ(animated->GetOwnerNode(), nullptr);
    StepAt({0.25});                              // the second report's frame: nobody to tell
    EXPECT_EQ(Count("attack2 2.000000"), 0);
}

// ---- part animations ------------------------------------------------------------------------

// Keys moving along x: key i at x = i, each lasting the given seconds.
CPPtr<CPPartAnimation> Track(const std::vector<float>& durations, bool loop)
{
    std::vector<D3DXMATRIX> keys;
    for (size_t i = 0; i < durations.size(); ++i) {
        D3DXMATRIX m;
        keys.push_back(*D3DXMatrixTranslation(&m, float(i), 0, 0));
    }
    CPPtr<CPPartAnimation> track(new CPPartAnimation);
    track->SetTracks(keys, durations);
    track->SetLoop(loop);
    return track;
}

class PartAnimationTest : public AnimationTest {
protected:
    // The node's owner is the receiver, so "animation_end" commands are queued there. The node
    // sits under a parent at y = 10, so world positions show the parent's frame.
    void SetUp() override
    {
        receiver->Start();
        node->SetOwner(receiver);
        parent->AddChild(node);
        parent->SetPosition(Vec3(0, 10, 0));
        parent->UpdateMatrices();
    }
    // Drains the queue and counts only "animation_end" commands.
    int Ends()
    {
        int ends = 0;
        while (receiver->SetNextCommand())
            ends += receiver->GetCurrentCommand()->command == "animation_end";
        return ends;
    }
    CPPtr<CPLuaScript>  receiver{new CPLuaScript};
    CPPtr<CPGameObject> parent{new CPGameObject("turret")};
    CPPtr<CPGameObject> node{new CPGameObject("head")};
};

TEST_F(PartAnimationTest, ATrackMovesItsNodeAndEndsAtTheSecondToLastKey)
{
    // Five one-second keys at 0.5 s a step. The pose follows elapsed time along x until 3.0 s. At
    // 3.5 s key 3, the second-to-last, is passed, so the last interval never plays.
    CPPtr<CPPartAnimation> track = Track({1, 1, 1, 1, 1}, false);
    track->SetTarget(node.Get());
    track->Start();
    g_frameDelta = 0.5f;
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};   // a key is passed once exceeded
    for (float x : expected) {
        track->Execute();
        EXPECT_NEAR(node->GetWorldMatrix()._41, x, 1e-5f) << "the pose moves the node";
        EXPECT_NEAR(node->GetWorldMatrix()._42, 10.0f, 1e-5f) << "within its parent's frame";
        EXPECT_TRUE(track->IsRunning());
    }
    EXPECT_EQ(Ends(), 0);
    track->Execute();                            // beyond key 2's interval: key 3 reached
    EXPECT_FALSE(track->IsRunning());
    EXPECT_EQ(Ends(), 1);
    EXPECT_NEAR(node->GetPosition().x, 3.0f, 1e-5f) << "the pose stays on the key reached";
    track->Execute();
    EXPECT_EQ(Ends(), 0) << "an ended track ends once";
    // Start resets the track to its first key and reports success.
    EXPECT_TRUE(track->Start());
    EXPECT_EQ(track->GetKey(), 0) << "started again, it plays from its first key";
}

TEST_F(PartAnimationTest, ALoopingTrackRestartsAndReportsEachRestart)
{
    // A lap runs from key 0 to key 3, which is 3 s. 13 steps of 0.5 s make 6.5 s: two laps done
    // and 0.5 s into the third.
    CPPtr<CPPartAnimation> track = Track({1, 1, 1, 1, 1}, true);
    track->SetTarget(node.Get());
    track->Start();
    g_frameDelta = 0.5f;
    for (int i = 0; i < 13; ++i)                 // 6.5 seconds: two laps of three, passed
        track->Execute();
    EXPECT_TRUE(track->IsRunning());
    EXPECT_EQ(Ends(), 2);
    EXPECT_EQ(track->GetKey(), 0);
    EXPECT_NEAR(node->GetPosition().x, 0.5f, 1e-5f);

    // 0.5 s into a lap plus 100.5 s gives 101 s. That is 33 laps of 3 s with 2 s left, yet only
    // one end is reported.
    g_frameDelta = 100.5f;                       // a huge frame restarts once, keeps the rest of a lap
    track->Execute();
    EXPECT_EQ(Ends(), 1);
    EXPECT_TRUE(track->IsRunning());
    EXPECT_NEAR(node->GetPosition().x, 2.0f, 1e-4f) << "101 s = 33 laps and 2 s";
}

TEST_F(PartAnimationTest, DegenerateTracksNeverHangNorLeaveTheirKeys)
{
    const struct { std::vector<float> durations; bool loop; bool running; } cases[] = {
        {{0, 0, 0, 0}, true, true},              // all zero, looping: one restart a frame
        {{0, 0, 0, 0}, false, false},
        {{-1, -1, -1}, true, true},
        {{1, 1}, false, false},                  // fewer than three keys: one interval
        {{1}, false, false},
        {{}, true, false},                       // nothing to play
    };
    // Each case runs three 1.5 s steps. The key must stay within 0..max(n − 1, 1), and no step may
    // report more than one end.
    g_frameDelta = 1.5f;
    for (const auto& c : cases) {
        CPPtr<CPPartAnimation> track = Track(c.durations, c.loop);
        track->SetTarget(node.Get());
        track->Start();
        for (int i = 0; i < 3; ++i)
            track->Execute();
        EXPECT_EQ(track->IsRunning(), c.running) << c.durations.size() << " keys";
        EXPECT_GE(track->GetKey(), 0);
        EXPECT_LE(track->GetKey(), std::max(int(c.durations.size()) - 1, 1));
        EXPECT_LE(Ends(), 3) << "at most one end a frame";
    }
}

TEST_F(PartAnimationTest, ThePoseTurnsTheNodeAndCopiesKeepTheLoop)
{
    // The key turns a quarter about z, then moves 2 along z. All three keys are equal, so the pose
    // is that key at any time.
    D3DXMATRIX turn, move, key;
    D3DXMatrixRotationZ(&turn, 3.14159265f / 2);
    D3DXMatrixTranslation(&move, 0, 0, 2);
    D3DXMatrixMultiply(&key, &turn, &move);
    CPPtr<CPPartAnimation> track(new CPPartAnimation);
    track->SetTracks({key, key, key}, {1, 1, 1});
    track->SetTarget(node.Get());
    g_frameDelta = 0.25f;
    // Execute applies the pose here even though Start was never called.
    track->Execute();
    D3DXVECTOR3 x(1, 0, 0), turned;
    // The local x axis, turned by the node's matrix, must point along y.
    D3DXVec3TransformNormal(&turned, &x, &node->GetLocalMatrix());
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f) << "a quarter turn about z";
    EXPECT_NEAR(node->GetPosition().z, 2.0f, 1e-6f);

    track->SetLoop(true);
    CPPtr<CPPartAnimation> copy(new CPPartAnimation);
    // The copy keeps the loop flag and shares the key storage, but gets no target. It runs as a
    // level task.
    copy->CopyFrom(track);
    EXPECT_TRUE(copy->IsLooping());
    EXPECT_EQ(&copy->GetKeys(), &track->GetKeys()) << "copies share the keys";
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->GetTaskType(), kTaskTypeLevel);
}

} // namespace
