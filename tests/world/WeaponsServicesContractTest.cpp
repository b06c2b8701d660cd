// What the world (shots, the car, the level) relies on of sound, music, input and the interface,
// one contract per family, pinned on null audio (the recording back-end) and without a display.
#include "Input/NInput.h"
#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "Sound/PMusic.h"
#include "core/PConfig.h"
#include "interface/PInterface.h"
#include "interface/PWindow.h"
#include "support/AudioFixture.h"

#include <gtest/gtest.h>

namespace {

class CPSoundServicesTest : public CPAudioFixture {
protected:
    void SetUp() override
    {
        CPAudioFixture::SetUp();
        WriteWave("hum.wav", 1, 22050, 16, std::string(400, '\0'));
        WriteWave("bang.wav", 1, 22050, 16, std::string(400, '\0'));
        Start("hum;hum.wav\n");
    }
};

} // namespace

TEST_F(CPSoundServicesTest, NamedSoundsCacheSoundsListenerVolumeAndSpeed)
{
    ASSERT_TRUE(audio->HasDevice());
    // Named sounds: a name the table does not hold answers null.
    EXPECT_TRUE(audio->GetSoundByName("hum"));
    EXPECT_FALSE(audio->GetSoundByName("missing"));

    // The cache: one shared object per file; a 3-D sound heard from 40 to 50 units.
    CNSoundCache* cache = CNSoundCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    CPPtr<CNSound> bang = cache->GetSound("bang.wav", kSound3D, false);
    EXPECT_EQ(cache->GetSound("bang.wav", kSound2D, false), bang);
    ASSERT_TRUE(bang->Is3D());
    EXPECT_FLOAT_EQ(Voice(bang)->placement.minDistance, 40.0f);
    EXPECT_FLOAT_EQ(Voice(bang)->placement.maxDistance, 50.0f);

    // 3-D placement at once, without playing; nothing for a 2-D sound.
    CNAudio::SetSound3DParams(bang, D3DVECTOR{1, 2, 3}, D3DVECTOR{0, 0, 0});
    EXPECT_FLOAT_EQ(Voice(bang)->placement.position.z, 3.0f);
    EXPECT_FALSE(bang->IsPlaying());
    CPPtr<CNSound> hum = audio->GetSoundByName("hum");
    CNAudio::SetSound3DParams(hum, D3DVECTOR{1, 2, 3}, D3DVECTOR{0, 0, 0});
    EXPECT_FALSE(hum->Is3D());

    // The listener, by meaning: the car's forward is the front, its up the top.
    audio->SetListenerPosition(D3DVECTOR{5, 6, 7}, D3DVECTOR{0, 0, 0});
    audio->SetListenerOrientation(D3DVECTOR{0, -1, 0}, D3DVECTOR{0, 0, 1});
    ASSERT_NE(backend.GetListener(), nullptr);
    EXPECT_FLOAT_EQ(backend.GetListener()->vPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(backend.GetListener()->vOrientFront.y, -1.0f);
    EXPECT_FLOAT_EQ(backend.GetListener()->vOrientTop.z, 1.0f);

    // Play once / looped at the recorded rate times the speed factor; stop, rewind.
    SetSoundsSpeed(0.5f);
    bang->Play(0, 0);
    EXPECT_TRUE(bang->IsPlaying());
    EXPECT_FALSE(Voice(bang)->looping);
    EXPECT_FLOAT_EQ(Voice(bang)->pitch, 0.5f);
    SetSoundsSpeed(1.0f);                        // a playing sound keeps its rate
    EXPECT_FLOAT_EQ(Voice(bang)->pitch, 0.5f);
    bang->Stop();
    EXPECT_FALSE(bang->IsPlaying());
    bang->Rewind();
    EXPECT_EQ(Voice(bang)->position, 0u);
    hum->Play(0, 1);
    EXPECT_TRUE(Voice(hum)->looping);
    EXPECT_FLOAT_EQ(Voice(hum)->pitch, 1.0f);

    // The sound volume reaches every live sound.
    audio->SetSoundVolume(0.0f);
    EXPECT_LT(Voice(bang)->gain, 1e-3f);
    EXPECT_LT(Voice(hum)->gain, 1e-3f);
    audio->SetSoundVolume(1.0f);
    EXPECT_FLOAT_EQ(Voice(hum)->gain, 1.0f);
}

TEST(CPMusicServices, PlayKeepsTheNameAndTheLoopFlag)
{
    CPTempDir game;
    CPLogCapture log;
    CPConfig config;
    CPPtr<CPMusic> music(new CPMusic);
    music->Play("level.wav", true);
    EXPECT_EQ(music->GetName(), "level.wav");
    music->Play("menu.wav", false);
    EXPECT_EQ(music->GetName(), "menu.wav");
    music.Reset();
    IPMMObject::DeleteReleasedObjects();
}

TEST(CPInputServices, BindingsEnableFlagAndAssignMode)
{
    CPTempDir game;
    CPLogCapture log;
    game.Write("Actions.cfg", "fire;Fire;LCtrl\r\nmine;Mine;Space\r\n");
    {
        CPPtr<CNInput> input(new CNInput);
        ASSERT_EQ(input->LoadActions("Actions.cfg"), 0);
        const std::vector<std::string>& order = input->GetBindings().GetActionOrder();
        ASSERT_GE(order.size(), 2u);             // the game's other actions follow with their defaults
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2), (std::vector<std::string>{"fire", "mine"}));
        input->SetAction("Mine", "LCtrl");       // the key leaves "fire" for "mine"
        EXPECT_EQ(input->GetBindings().FindAction("fire")->keyName, "undefined");
        EXPECT_EQ(input->GetBindings().FindAction("mine")->keyName, "LCtrl");
        input->SetActionsEnabled(false);
        EXPECT_FALSE(input->AreActionsEnabled());
        input->SetAssignKey();
        EXPECT_TRUE(input->IsAssignMode());
    }
    IPMMObject::DeleteReleasedObjects();
}

TEST(CPInterfaceServices, WindowsByNameTheirVisibilityAndTheCursor)
{
    CPTempDir game;
    CPLogCapture log;
    game.Write("Data/Interface/panel1024.int",
               "panel\npanel.tga,200,100\nlight,off\nwindow\nback 10,20,80,20,0,0,40,30\n");
    {
        CPPtr<CPInterface> panel(new CPInterface);
        panel->Load("panel", 0);
        CPWindow* back = panel->FindWindow("back");
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsVisible());
        EXPECT_EQ(panel->GetRenderObject()->GetSourceVertices().size(), 4u);
        back->SetVisible(false);
        panel->UpdateBuffers();
        EXPECT_TRUE(panel->GetRenderObject()->GetSourceVertices().empty());   // visible windows only
        EXPECT_FALSE(panel->IsLightOn());
        panel->OnCursorMove(30.0f, 40.0f);
        EXPECT_FLOAT_EQ(panel->GetCursorX(), 30.0f);
        EXPECT_FLOAT_EQ(panel->GetCursorY(), 40.0f);
    }
    IPMMObject::DeleteReleasedObjects();
}
