// Models on the OpenGL back-end (Mesa off-screen): the jeep drawn from its description, lit by
// a point light, read back pixel by pixel; and the demo scene of the main script, which is
// written to a PNG when KORSAVIA_SNAPSHOT_DIR names a folder (to look at it).
#include "ModelTestSupport.h"
#include "RenderTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PGLDevice.h"
#include "support/Snapshot.h"
#include "core/PFrameOrder.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int32_t kWorldLayer = 20;

class ModelGLTest : public CPGLRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        if (!OpenWindow(kWidth, kHeight, "models"))
            return;
        InstallDemoModels(game);
        if (!StartGLRender())
            return;
        loader.reset(new CPRenderObjectLoader);
        library.reset(new CPAnimationLibrary);
    }
    void TearDown() override
    {
        objects.clear();
        SetCurrentCamera(nullptr);
        loader.reset();
        IPMMObject::DeleteReleasedObjects();
        library.reset();
        g_totalTime = 0.0;
        g_frameDelta = 0.0f;
        CPGLRenderTest::TearDown();
        g_frameCounter = 0;
    }

    // Loads a model for the world layer and places it: position, turn about z (radians).
    CPPtr<CPGameObject> Place(const std::string& name, float x, float y, float z, float turn)
    {
        CPPtr<CPGameObject> object;
        loader->Load(object, name, kWorldLayer);
        EXPECT_TRUE(object) << name;
        if (object) {
            D3DXMATRIX rotation, translation, base;
            D3DXMatrixRotationZ(&rotation, turn);
            D3DXMatrixTranslation(&translation, x, y, z);
            object->SetBaseMatrix(*D3DXMatrixMultiply(&base, &rotation, &translation));
            object->UpdateMatrices();
            objects.push_back(object);
        }
        return object;
    }
    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, float fov)
    {
        CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
        camera->SetEye(eye);
        camera->SetTarget(target);
        camera->SetUp(D3DXVECTOR3(0, 0, 1));
        camera->SetFieldOfView(fov);
        camera->SetNear(1.0f);
        camera->SetFar(500.0f);
        camera->Update();
        render->SetLayerCamera(kWorldLayer, camera);
        SetCurrentCamera(camera);
    }
    // Draws the placed objects, with the extra lights, until a frame shows them.
    void Draw(const std::vector<D3DLIGHT9>& lights = {})
    {
        for (int frame = 0; frame < 2; ++frame) {       // the first frame only collects
            ++g_frameCounter;
            for (const D3DLIGHT9& light : lights)
                render->AddLight(light);
            for (const CPPtr<CPGameObject>& object : objects)
                render->GetRenderBlock()->AddObjectTree(object.Get());
            render->Execute();
        }
    }
    std::vector<DWORD> Pixels() const
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_EQ(width * height, pixels.size());
        return pixels;
    }
    static int Brightness(DWORD pixel) { return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF); }
    void Snapshot(const char* name) const { SaveSnapshot(Pixels(), kWidth, kHeight, name); }

    std::unique_ptr<CPRenderObjectLoader> loader;
    std::unique_ptr<CPAnimationLibrary> library;
    std::vector<CPPtr<CPGameObject>>    objects;
};

D3DLIGHT9 Lamp(float x, float y, float z)
{
    D3DLIGHT9 light = PointLight(100.0f);
    light.Diffuse = light.Ambient = {0.9f, 0.9f, 0.85f, 0.0f};
    light.Position = {x, y, z};
    light.Attenuation1 = 0.0f;
    return light;
}

TEST_F(ModelGLTest, TheJeepIsVisibleAndLitByALight)
{
    Place("jeep.rdf", 0, 0, 0, -0.9f);
    Look(D3DXVECTOR3(5, -6.5f, 3.5f), D3DXVECTOR3(0, 0, 0.8f), 0.8f);

    Draw();                                       // the global ambient only
    const std::vector<DWORD> dark = Pixels();
    Draw({Lamp(6, -8, 10)});
    const std::vector<DWORD> lit = Pixels();
    Snapshot("jeep");

    int covered = 0, brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
        if ((lit[i] & 0xFFFFFF) == 0)
            continue;                             // the black background
        ++covered;
        brighter += Brightness(lit[i]) > Brightness(dark[i]) + 30;
    }
    EXPECT_GT(covered, kWidth * kHeight / 10) << "the jeep fills a good part of the view";
    EXPECT_LT(covered, kWidth * kHeight * 9 / 10);
    EXPECT_GT(brighter, covered / 3) << "the light brightens the faces turned towards it";
    EXPECT_NE(lit[size_t(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF, 0u) << "the centre shows the jeep";
}

// The jeep with each weapon of the shop on its roof mount, four cars a frame (the gun shown as
// the car shows it when selected, its first flare lit, a bumper fitted): every gun stands out
// against the car. Frames "jeep_weapons1" to "jeep_weapons3".
TEST_F(ModelGLTest, TheJeepCarriesEveryWeapon)
{
    const char* const keys[] = {"lgun", "mgun", "mgun2x", "lgun2x", "hmgun", "ssrlauncher",
                                "rlauncher", "plasma", "shotgun", "autoshotgun", "gauss", "firethrower"};
    Look(D3DXVECTOR3(0, -9.5f, 8.5f), D3DXVECTOR3(0, 0.5f, 1.0f), 0.9f);
    for (int frame = 0; frame < 3; ++frame) {
        objects.clear();
        std::vector<int> gunPixels;
        for (int i = 0; i < 4; ++i) {
            const char* key = keys[frame * 4 + i];
            CPPtr<CPGameObject> jeep = Place("jeep.rdf", i % 2 ? 2.9f : -2.9f, i / 2 ? 3.0f : -2.2f, 0, -0.35f);
            ASSERT_TRUE(jeep);
            CPPtr<CPGameObject> gun = jeep->FindChild(key);
            ASSERT_TRUE(gun) << key;
            EXPECT_FALSE(gun->IsVisible()) << key << " hidden until selected";
            gun->SetVisible(true);
            CPPtr<CPGameObject> flare = jeep->FindChild(std::string("flare_") + key);
            ASSERT_TRUE(flare) << key;
            flare->SetVisible(true);
            jeep->FindChild(i % 2 ? "bumper_thorn" : "bumper1")->SetVisible(true);
            if (std::string(key) == "hmgun") {
                EXPECT_TRUE(gun->GetChild("stvol")) << "the heavy gun's barrels";
            }
        }
        Draw({Lamp(6, -10, 14)});
        const std::vector<DWORD> lit = Pixels();
        SaveSnapshot(lit, kWidth, kHeight, "jeep_weapons" + std::to_string(frame + 1));
        int covered = 0;
        for (DWORD pixel : lit)
            covered += (pixel & 0xFFFFFF) != 0;
        EXPECT_GT(covered, kWidth * kHeight / 8) << "four jeeps fill the frame";
    }
}

// The demo scene (the menu's background in the game's early main script): the first barrel burns, the house smokes,
// a creature walks and a turret sweeps its gun.
const struct SPPlacement {
    const char* name;
    float x, y, z, turn;
    const char* action;                          // "fire", "active" or nothing
} kDemoScene[] = {
    {"sky.rdf", 0, 0, 0, 0, ""}, {"ground.rdf", 0, 0, 0, 0, ""}, {"jeep.rdf", 0, 0, 0.8f, -0.9f, ""},
    {"crate.rdf", 6.6f, -4.2f, 0.6f, 0.2f, ""}, {"crate.rdf", 6.9f, -2.3f, 0.6f, -0.1f, ""},
    {"crate.rdf", 6.7f, -3.2f, 1.8f, 0.5f, ""}, {"barrel.rdf", -4.2f, -3.0f, 0.7f, 0, "fire"},
    {"barrel.rdf", -5.1f, -1.8f, 0.7f, 0, ""}, {"barrel.rdf", -3.7f, -1.6f, 0.7f, 0, ""},
    {"building.rdf", -3, 13, 0, 0.1f, "active"}, {"lamp.rdf", 3.2f, 8.2f, 0, 3.3f, ""}, {"tree.rdf", 8, 9, 0, 0, ""},
    {"tree.rdf", -11, 5, 0, 1, ""}, {"tree.rdf", 12, 17, 0, 2, ""}, {"tree.rdf", -12, 16, 0, 0.5f, ""},
    {"creature.rdf", -1, -5.5f, 0, 2.1f, ""}, {"turret.rdf", 5, 10, 0, 0.6f, ""},
};

TEST_F(ModelGLTest, TheDemoSceneShowsEveryModel)
{
    for (const SPPlacement& p : kDemoScene)
        Place(p.name, p.x, p.y, p.z, p.turn);
    Look(D3DXVECTOR3(9, -12, 5.5f), D3DXVECTOR3(0, 3, 1), 0.85f);
    Draw();
    Snapshot("scene");
    EXPECT_EQ(render->GetLightCount(), 0);        // the frame used its lights up
    const std::vector<DWORD> pixels = Pixels();
    int black = 0;
    for (DWORD p : pixels)
        black += (p & 0xFFFFFF) == 0;
    EXPECT_LT(black, int(pixels.size()) / 2) << "ground and models cover most of the view";
}

bool IsFiery(DWORD p)
{
    const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    return r >= 200 && g >= 70 && r - b >= 90;
}

bool IsGrey(DWORD p)
{
    const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    return std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)) < 24;
}

// The same scene after three seconds of its particles, as the main script runs it: the
// particle manager among the tasks, the burning barrel and the smoking chimney.
TEST_F(ModelGLTest, TheDemoSceneSmokesAndBurns)
{
    CPPtr<CPParticlesManager> particles(new CPParticlesManager);
    particles->SetPriority(frame_order::kParticles);
    ASSERT_TRUE(kernel->AddTask(particles));
    std::vector<std::pair<CPPtr<CPGameObject>, std::string>> actions;
    for (const SPPlacement& p : kDemoScene)
        actions.emplace_back(Place(p.name, p.x, p.y, p.z, p.turn), p.action);
    Look(D3DXVECTOR3(9, -12, 5.5f), D3DXVECTOR3(0, 3, 1), 0.85f);
    Draw();
    const std::vector<DWORD> still = Pixels();

    for (auto& a : actions) {
        if (a.second == "fire")
            a.first->AddFlame(1.0f);
        else if (a.second == "active")
            a.first->Activate(5000);
    }
    g_frameDelta = 1.0f / 30.0f;
    for (int frame = 0; frame < 90; ++frame) {
        ++g_frameCounter;
        kernel->RunPass();                        // the systems emit, the manager moves and batches
        for (const CPPtr<CPGameObject>& object : objects)
            render->GetRenderBlock()->AddObjectTree(object.Get());
        render->Execute();
    }
    g_frameDelta = 0.0f;
    Snapshot("scene_particles");
    const std::vector<DWORD> burning = Pixels();

    int fiery = 0, smoky = 0;
    for (size_t i = 0; i < burning.size(); ++i) {
        fiery += IsFiery(burning[i]) && !IsFiery(still[i]);
        smoky += i < burning.size() / 2 && IsGrey(burning[i]) && Brightness(burning[i]) + 45 < Brightness(still[i]);
    }
    EXPECT_GT(fiery, 60) << "flames show on the barrel";
    EXPECT_GT(smoky, 500) << "grey smoke darkens the sky above the house";
    particles->RequestStop();
    kernel->RunPass();
}

// Sum of the colour differences between two frames.
long Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    auto channels = [](DWORD p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    long sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(channels(a[i]) - channels(b[i]));
    return sum;
}

TEST_F(ModelGLTest, TheCreatureAndTheTurretMoveMidAnimation)
{
    // Four creatures, one per animation, and the turret, seen from the front left.
    const char* animations[] = {"idle", "walk", "attack", "death"};
    std::vector<CPPtr<CPGameObject>> creatures;
    for (int i = 0; i < 4; ++i)
        creatures.push_back(Place("creature.rdf", -5.4f + 3.6f * float(i), 0, 0, 0.5f));
    const CPPtr<CPGameObject> turret = Place("turret.rdf", 0, 5, 0, 0);
    ASSERT_TRUE(turret);
    for (const CPPtr<CPGameObject>& creature : creatures) {
        ASSERT_TRUE(creature);
        ASSERT_TRUE(GetAnimatedObject(*creature)) << "the creature's root is animated";
        EXPECT_EQ(GetAnimatedObject(*creature)->GetDrawMode(), CPDrawable::kDrawAnimated);
    }
    Look(D3DXVECTOR3(-3, -13, 6), D3DXVECTOR3(0, 1.5f, 0.8f), 0.85f);

    g_totalTime = 10.0;
    for (int i = 0; i < 4; ++i) {
        SPAnimationRequest request;
        request.name = animations[i];
        request.cycleLimit = i == 3 ? 1 : 0;     // death plays once
        creatures[size_t(i)]->SetAnimation(request, true);
    }
    Draw({Lamp(-4, -10, 12)});
    const std::vector<DWORD> start = Pixels();
    Snapshot("animated_start");

    // Mid-animation: the walk a quarter through, the bite at its strike, the death near its end;
    // the turret's head turned by its track, the barrel waiting.
    g_totalTime = 10.0 + 0.2;
    const CPPtr<CPGameObject> head = turret->FindChild("head");
    ASSERT_TRUE(head);
    auto* track = dynamic_cast<CPPartAnimation*>(head->GetCurrentAnimation().Get());
    ASSERT_TRUE(track) << "the turret's head got its idle track";
    EXPECT_TRUE(track->IsLooping());
    g_frameDelta = 0.9f;
    track->Execute();
    EXPECT_GT(std::abs(head->GetRotation().z), 0.2f) << "the head turned about its vertical axis";
    Draw({Lamp(-4, -10, 12)});
    const std::vector<DWORD> middle = Pixels();
    Snapshot("animated_middle");
    EXPECT_EQ(GetAnimatedObject(*creatures[1])->GetCurrentFrameIndex(), 3) << "0.2 s into a walk of 0.06 s frames";
    EXPECT_GT(Difference(start, middle), long(kWidth) * kHeight / 8) << "the poses changed visibly";

    g_totalTime = 10.0 + 1.0;                   // the death has ended: its last pose stays
    Draw({Lamp(-4, -10, 12)});
    EXPECT_TRUE(GetAnimatedObject(*creatures[3])->IsStopped());
    EXPECT_EQ(GetAnimatedObject(*creatures[3])->GetCurrentFrameIndex(), 12);
    Snapshot("animated_end");
}

} // namespace

namespace {

TEST_F(ModelGLTest, TheMuteRunsStrikesAndFalls)
{
    // The first enemy type: four mutes standing on the ground (the origin is the body's centre,
    // 0.9 above the feet), one per animation, seen from the front; the strike and the deaths
    // play once.
    const char* animations[] = {"run", "melee1", "death1", "death2"};
    std::vector<CPPtr<CPGameObject>> mutes;
    for (int i = 0; i < 4; ++i)
        mutes.push_back(Place("mute.rdf", -3.3f + 2.2f * float(i), 0, 0.9f, 0.3f));
    for (const CPPtr<CPGameObject>& mute : mutes) {
        ASSERT_TRUE(mute);
        ASSERT_TRUE(GetAnimatedObject(*mute)) << "the mute's root is animated";
    }
    Look(D3DXVECTOR3(-1, -9, 3.5f), D3DXVECTOR3(0, 0, 0.7f), 0.85f);

    g_totalTime = 10.0;
    for (int i = 0; i < 4; ++i) {
        SPAnimationRequest request;
        request.name = animations[i];
        request.cycleLimit = i == 0 ? 0 : 1;
        mutes[size_t(i)]->SetAnimation(request, true);
    }
    Draw({Lamp(-4, -10, 12)});
    const std::vector<DWORD> start = Pixels();
    Snapshot("mute_start");

    g_totalTime = 10.0 + 0.27;                    // the claw at its strike, the falls half-way
    Draw({Lamp(-4, -10, 12)});
    Snapshot("mute_middle");
    EXPECT_EQ(GetAnimatedObject(*mutes[1])->GetCurrentFrameIndex(), 5) << "the strike's report frame";

    g_totalTime = 10.0 + 2.0;                     // the deaths have ended lying down
    Draw({Lamp(-4, -10, 12)});
    const std::vector<DWORD> end = Pixels();
    Snapshot("mute_end");
    EXPECT_TRUE(GetAnimatedObject(*mutes[2])->IsStopped());
    EXPECT_GT(Difference(start, end), long(kWidth) * kHeight / 20) << "the poses changed visibly";
}

} // namespace
