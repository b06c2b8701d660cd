// The bonus, the mine and the super weapon in the demo level "level1" with the demo weapons.dat:
// the time bonus lies beside the car at the start and slows the game when taken; the super
// weapon's flash, read back from off-screen frames (OpenGL on Mesa), goes from the scene to
// white and back, and each live enemy is hit once. The frames are written to
// <build>/test-pictures/super_*.png to look at.
#include "LevelRunFixture.h"
#include "PickupFixture.h"

#include "platform/d3d/PGLDevice.h"
#include "support/PngFile.h"
#include "support/Snapshot.h"
#include "world/player/PBonus.h"
#include "world/shots/PSuper.h"
#include "core/PFrameOrder.h"

#include <filesystem>

namespace {

class Level1PickupTest : public LevelRunFixture {
protected:
    // The demo weapons.dat in place of the fixture's recording lines, read by a new weapons
    // system; the fixture's one leaves the kernel at its next turn.
    void UseDemoWeapons()
    {
        std::filesystem::remove("Data/weapons.dat");
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/weapons.dat", "Data/weapons.dat");
        weapons->Stop();
        weapons = new CPWeaponsSystem;
        weapons->SetPriority(frame_order::kWeapons);
        ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(weapons.Get())));
    }
    CPLevel* StartLevel1()
    {
        UseDemoWeapons();
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl",
                                   "Data/Levels/level1.lvl");
        CPLevel* level = Load("level1");
        EXPECT_TRUE(level->Start());
        return level;
    }
    template <class T> T* Live(const std::string& name) const
    {
        for (const CPPtr<CPShot>& shot : weapons->GetLiveShots())
            if (shot->GetPrototypeName() == name)
                return dynamic_cast<T*>(shot.Get());
        return nullptr;
    }
    std::vector<DWORD> ReadFrame(const char* name)
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        SaveSnapshot(pixels, int(width), int(height), name);
        EXPECT_TRUE(WritePng(TestPicturePath(name), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                             int(width), int(height)));
        return pixels;
    }
    void TearDown() override
    {
        g_timeScale = 1.0f;
        SetSoundsSpeed(1.0f);
        LevelRunFixture::TearDown();
    }
};

class SuperFlashGLTest : public Level1PickupTest {
protected:
    SuperFlashGLTest() { m_gl = true; }
};

// Share of pixels that are (nearly) white.
double WhiteShare(const std::vector<DWORD>& pixels)
{
    size_t white = 0;
    for (DWORD p : pixels)
        white += ((p >> 16) & 0xFF) > 245 && ((p >> 8) & 0xFF) > 245 && (p & 0xFF) > 245;
    return pixels.empty() ? 0.0 : double(white) / double(pixels.size());
}

// Mean absolute difference of the colour channels of two frames.
double Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    return sum / double(a.size() * 3);
}

}   // namespace

TEST_F(Level1PickupTest, TheTimeBonusLiesBesideTheCarAndSlowsTheGameWhenTaken)
{
    CPLevel* level = StartLevel1();
    Pass();
    CPBonus* bonus = Live<CPBonus>("time_bonus");
    ASSERT_NE(bonus, nullptr) << "the level start places it";
    const Vec3 car = level->GetPlayer()->GetPosition();
    EXPECT_NEAR(bonus->GetPosition().x, car.x + 10.0f, 0.5f);
    EXPECT_NEAR(bonus->GetPosition().y, car.y + 10.0f, 0.5f);
    EXPECT_TRUE(bonus->IsVisible());
    EXPECT_EQ(bonus->GetKind(), CPBonus::kTime);
    Passes(16);
    EXPECT_TRUE(bonus->IsOnGround()) << "out of reach";

    // The car put down beside it.
    CPPhysicData* data = dynamic_cast<CPPhysicData*>(level->GetPlayer()->GetPhysicData().Get());
    ASSERT_TRUE(data && data->GetRigidBody());
    data->GetRigidBody()->SetPosNow(bonus->GetPosition() + Vec3(1.0f, 0.5f, 1.5f));
    for (int i = 0; i < 96 && bonus->IsOnGround(); ++i)
        Pass(kFrame * g_timeScale);
    ASSERT_FALSE(bonus->IsOnGround()) << "taken";
    EXPECT_FALSE(bonus->IsVisible());
    Passes(32, kFrame * 0.9f);                   // about a second
    EXPECT_LT(g_timeScale, 0.85f) << "slowed";
    EXPECT_EQ(GetSoundsSpeed(), g_timeScale);
}

TEST_F(SuperFlashGLTest, TheFlashGoesFromTheSceneToWhiteAndBackAndHitsEachEnemyOnce)
{
    StartLevel1();
    Passes(48);                                  // the car settles, the camera swings in behind it
    CPPtr<CPCountingEnemy> enemies[] = {new CPCountingEnemy, new CPCountingEnemy, new CPCountingEnemy};
    for (const CPPtr<CPCountingEnemy>& enemy : enemies)
        ai->GetEntityList().AddEntity(CPPtr<AI_Entity>(enemy.Get()));
    const std::vector<DWORD> scene = ReadFrame("super_scene");
    EXPECT_LT(WhiteShare(scene), 0.05);

    const Vec3 zero;
    weapons->Spawn("super", &zero, &zero, -1.0f, CPPtr<CPGameObject>(), nullptr);
    Pass();                                      // 1/32 s: still near the scene, a little brighter
    const std::vector<DWORD> start = ReadFrame("super_start");
    EXPECT_LT(Difference(start, scene), 60.0) << "additive: the picture shows under the dark start";
    Passes(10);                                  // 0.34 s: white
    const std::vector<DWORD> white = ReadFrame("super_white");
    EXPECT_GT(WhiteShare(white), 0.99) << "the whole window";
    for (const CPPtr<CPCountingEnemy>& enemy : enemies)
        EXPECT_EQ(enemy->hits, std::vector<float>{100.0f});
    Passes(60);                                  // past 2 s: gone
    EXPECT_EQ(Live<CPSuper>("super"), nullptr);
    const std::vector<DWORD> back = ReadFrame("super_back");
    EXPECT_LT(WhiteShare(back), 0.05);
    EXPECT_LT(Difference(back, scene), 25.0) << "the scene again";
    for (const CPPtr<CPCountingEnemy>& enemy : enemies)
        EXPECT_EQ(enemy->hits.size(), 1u);
    ai->GetEntityList().Clear();
}
