// The shot base: the sound parameter, the launch's sound calls on the recording back-end, the
// shared sound of clones, the facing rule; and the simple shot.
#include "WeaponsFakeShot.h"

#include "Sound/NSoundCache.h"
#include "platform/math/PD3DXMath.h"
#include "support/SoundFixture.h"
#include "world/shots/PSimpleShot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sound cache on the fixture's device, with a mono WAV "a.wav" and "a,b.wav".
class CPShotSoundTest : public CPSoundFixture {
protected:
    void SetUp() override
    {
        CPSoundFixture::SetUp();
        WriteWave("a.wav", 1, 22050, 16, std::string(64, '\0'));
        // The comma in this file name gives the quoting case in the parameter test a file to load.
        WriteWave("a,b.wav", 1, 22050, 16, std::string(64, '\0'));
        cache = new CNSoundCache(device);
    }
    void TearDown() override
    {
        // Shots are released before the cache is deleted, and both before the base fixture tears
        // down.
        shots.clear();
        delete cache;
        CPSoundFixture::TearDown();
    }
    CPFakeShot* MakeShot(const std::string& soundParam)
    {
        // Each shot counts into the fixture's counts and stays alive in shots; Init receives {"x",
        // soundParam}, with the sound parameter second.
        shots.push_back(new CPFakeShot("bolt", &counts));
        shots.back()->Init({"x", soundParam});
        return static_cast<CPFakeShot*>(shots.back().Get());
    }

    SPFakeShotCounts           counts;
    CNSoundCache*              cache = nullptr;
    std::vector<CPPtr<CPShot>> shots;
};

// v turned by the rotation q (row vectors, as the node's matrix turns its model).
Vec3 Turn(const D3DXQUATERNION& q, const Vec3& v)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVECTOR3 in = v, out;
    // TransformNormal applies only the rotation part of the matrix, so v is turned as a direction.
    D3DXVec3TransformNormal(&out, &in, &m);
    return Vec3(out.x, out.y, out.z);
}

void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

} // namespace

TEST_F(CPShotSoundTest, TheSoundParameterChoosesFileAndMode)
{
    // Each row gives the parameter, the file name the shot keeps, whether it gets a sound, and
    // whether that sound is 2D; an unknown mode such as "xyz" leaves it 3D.
    const struct { const char* param; const char* file; bool sound; bool twoD; } cases[] = {
        {"none",          "none",    false, false},
        {"none,2d",       "none",    false, false},   // the mode of "none" is not read
        {"a.wav,2d",      "a.wav",   true,  true},
        {"a.wav",         "a.wav",   true,  false},
        {"a.wav,xyz",     "a.wav",   true,  false},
        {"\"a,b.wav\",2d", "a,b.wav", true,  true},   // quotes keep the comma in the name
    };
    for (const auto& c : cases) {
        delete cache;                              // each case loads its sound afresh
        cache = new CNSoundCache(device);
        const CPFakeShot* shot = MakeShot(c.param);
        EXPECT_EQ(shot->GetSoundParam(), c.file) << c.param;
        EXPECT_EQ(bool(shot->GetSound()), c.sound) << c.param;
        EXPECT_EQ(shot->Is2DSound(), c.twoD) << c.param;
        if (c.sound) {
            // A loaded sound is 3D exactly when the mode is not 2d, and it is the cache's own
            // entry for that file.
            EXPECT_EQ(shot->GetSound()->Is3D(), !c.twoD) << c.param;
            EXPECT_EQ(shot->GetSound(), cache->Find(c.file)) << c.param;
        }
    }
}

TEST_F(CPShotSoundTest, LaunchPlacesA3DSoundThenRestartsIt)
{
    CPFakeShot* shot = MakeShot("a.wav");
    // The voice number is read before the log is cleared, and every expected log entry ends with
    // it.
    const int voice = VoiceOf(shot->GetSound());
    const Vec3 at(3, 4, 5), along(1, 0, 0);
    backend.ClearCallLog();
    shot->Launch(&at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    const std::string v = " " + std::to_string(voice);
    // A 3D launch marks the voice 3D, pauses it, places it at the launch point, sets its pitch and
    // then plays it.
    EXPECT_EQ(backend.GetCallLog(), (std::vector<std::string>{"SetVoice3D" + v, "PauseVoice" + v,
                                                              "SetVoicePosition" + v, "SetVoicePitch" + v,
                                                              "PlayVoice" + v}));
    EXPECT_FLOAT_EQ(Voice(shot->GetSound())->placement.position.x, 3.0f);
    EXPECT_FALSE(Voice(shot->GetSound())->looping);

    CPFakeShot* flat = MakeShot("a.wav,2d");
    backend.ClearCallLog();
    flat->Launch(&at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    ASSERT_FALSE(backend.GetCallLog().empty());
    // A 2D sound skips the 3D and position calls, so its first logged call is the pause.
    EXPECT_EQ(backend.GetCallLog().front().rfind("PauseVoice", 0), 0u);   // not placed
}

TEST_F(CPShotSoundTest, ClonesShareThePrototypesSound)
{
    CPFakeShot* prototype = MakeShot("a.wav,2d");
    CPPtr<CPShot> first = prototype->Clone(), second = prototype->Clone();
    EXPECT_EQ(first->GetSound(), prototype->GetSound());
    EXPECT_EQ(second->GetSound(), prototype->GetSound());
    EXPECT_TRUE(second->Is2DSound());
    EXPECT_EQ(first->GetPrototypeName(), "bolt");
    EXPECT_EQ(first->GetSoundParam(), "");        // not copied
    // One cache entry and one live sound across three shots show that the clones reuse the
    // prototype's sound instead of loading it again.
    EXPECT_EQ(cache->GetEntries().size(), 1u);
    EXPECT_EQ(GetLiveSounds().size(), 1u);

    // Two instances launched one after the other restart the one shared sound.
    const Vec3 at(0, 0, 0), along(0, -1, 0);
    first->Launch(&at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    // The second launch adds exactly one play and rewinds the voice to position 0, so the shared
    // sound restarts rather than a second sound playing.
    const DWORD played = DWORD(Voice(first->GetSound())->plays);
    second->Launch(&at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    EXPECT_EQ(DWORD(Voice(first->GetSound())->plays), played + 1);
    EXPECT_EQ(Voice(first->GetSound())->position, 0u);
    EXPECT_TRUE(first->GetSound()->IsPlaying());
}

TEST(CPShotFacing, TurnsTheModelsMinusYOntoTheDirection)
{
    // h is sqrt(0.5), so (0,0,h,h) is a quarter turn about Z and (0,0,1,0) a half turn.
    const float h = std::sqrt(0.5f);
    const struct { Vec3 direction; D3DXQUATERNION expected; bool checkQuaternion; } cases[] = {
        {{0, -1, 0}, {0, 0, 0, 1}, true},          // the model's own facing
        {{1, 0, 0},  {0, 0, h, h}, true},          // a quarter turn about Z
        {{0, 1, 0},  {0, 0, 1, 0}, true},          // half a turn about Z
        {{0, 0, 0},  {0, 0, 0, 1}, true},          // unturned
        {{2, -3, 1}, {}, false},                   // oblique, not normalised
        {{0, 1e-4f, -1}, {}, false},
    };
    for (const auto& c : cases) {
        const D3DXQUATERNION q = CPShot::FacingRotation(c.direction);
        const std::string what = "direction " + std::to_string(c.direction.x) + ", " +
                                 std::to_string(c.direction.y) + ", " + std::to_string(c.direction.z);
        // Rows with checkQuaternion false are checked only by the effect of their rotation.
        if (c.checkQuaternion) {
            EXPECT_NEAR(q.x, c.expected.x, 1e-6f) << what;
            EXPECT_NEAR(q.y, c.expected.y, 1e-6f) << what;
            EXPECT_NEAR(q.z, c.expected.z, 1e-6f) << what;
            EXPECT_NEAR(q.w, c.expected.w, 1e-6f) << what;
        }
        // The rotation must carry the model's -Y axis onto the unit direction: with q = (0,0,h,h),
        // (0,-1,0) turns to (1,0,0). A zero direction has no unit form and is skipped.
        if (c.direction.length() > 0.0f)
            ExpectNear(Turn(q, Vec3(0, -1, 0)), c.direction.normalize(), what);
    }
}

TEST(CPShotLaunch, TurnsButDoesNotMoveAndReadsNullAsZero)
{
    SPFakeShotCounts counts;
    {
        CPPtr<CPFakeShot> shot(new CPFakeShot("bolt", &counts));
        // The shot is placed at (7,8,9) first so the check below shows that Launch leaves its
        // position alone.
        shot->SetPosition(Vec3(7, 8, 9));
        shot->UpdateMatrices();
        const Vec3 at(1, 1, 1), along(1, 0, 0);
        shot->Launch(&at, &along, 3.0f, CPPtr<CPGameObject>(), nullptr);
        EXPECT_EQ(shot->GetPosition(), Vec3(7, 8, 9));
        EXPECT_TRUE(shot->IsDirty());
        EXPECT_FALSE(shot->NeedsVertexRefresh());
        // Direction (1,0,0) gives the quarter turn about Z, so the rotation's z is sqrt(0.5).
        EXPECT_NEAR(shot->GetRotation().z, std::sqrt(0.5f), 1e-6f);
        // Null position and direction are read as zero vectors, and the value -1 is stored as
        // given.
        shot->Launch(nullptr, nullptr, -1.0f, CPPtr<CPGameObject>(), nullptr);
        EXPECT_EQ(shot->GetStartPosition(), Vec3());
        EXPECT_EQ(shot->GetDirection(), Vec3());
        EXPECT_EQ(shot->GetLaunchValue(), -1.0f);
        EXPECT_EQ(shot->GetName(), "CPShot");
        EXPECT_EQ(shot->GetDrawableKind(), kDrawableMesh);
    }
    // Called after the scope closes, so the shot's last reference is already gone.
    IPMMObject::DeleteReleasedObjects();
}

TEST(CPSimpleShot, EverySpawnIsANewCloneThatStaysWhereItWasMade)
{
    {
        CPPtr<CPWeaponsSystem> weapons(new CPWeaponsSystem);
        // The checks below tie this definition to speed 3, damage 7, shot name "mark" and no
        // player shot.
        ASSERT_TRUE(weapons->DefinePrototype("marker", "simple", "flag.rdf;enemy;3;7;mark;none"));
        const Vec3 at(5, 5, 5), along(1, 0, 0);
        weapons->Spawn("marker", &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
        weapons->Spawn("marker", &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
        for (int frame = 0; frame < 3; ++frame)
            weapons->Execute();
        ASSERT_EQ(weapons->GetLiveShots().size(), 2u);
        EXPECT_NE(weapons->GetLiveShots().front(), weapons->GetLiveShots().back());
        // The pool for "marker" holds one entry while two distinct instances are live.
        EXPECT_EQ(weapons->FindPool("marker")->size(), 1u);
        for (const CPPtr<CPShot>& shot : weapons->GetLiveShots()) {
            auto* simple = dynamic_cast<CPSimple*>(shot.Get());
            ASSERT_NE(simple, nullptr);
            EXPECT_FLOAT_EQ(simple->GetSpeed(), 3.0f);
            EXPECT_FLOAT_EQ(simple->GetDamage(), 7.0f);
            EXPECT_EQ(simple->GetShotName(), "mark");
            EXPECT_FALSE(simple->IsPlayerShot());
            EXPECT_EQ(simple->GetType(), "simple");
            EXPECT_EQ(simple->GetPosition(), Vec3());       // the launch position is not applied
            EXPECT_EQ(simple->GetStartPosition(), at);
            EXPECT_FALSE(simple->IsDirty());                // its update showed the facing
        }
        // The live list is emptied before the system is released at the end of the scope.
        weapons->ClearShots();
        EXPECT_TRUE(weapons->GetLiveShots().empty());
    }
    IPMMObject::DeleteReleasedObjects();
}
