// The demo tracer and rocket lines fired by name at scenery and crates in a level built from
// code, drawn on the OpenGL back-end (Mesa off-screen) from the chase camera: the streaks, the
// rockets and their trails show, and the hit effects and explosions, whose kinds are not there
// yet, spawn nothing (each missing kind named once in the log). The frame is written as a PNG
// when KORSAVIA_SNAPSHOT_DIR names a folder.
#include "LevelTestSupport.h"

#include "app/PEngine.h"
#include "Render/cameras/PCurrentCamera.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "physics/PPhysics.h"
#include "platform/d3d/PGLDevice.h"
#include "support/LogCapture.h"
#include "support/OffscreenGL.h"
#include "support/PngFile.h"
#include "support/Snapshot.h"
#include "world/shots/PEmp.h"
#include "world/shots/PGExplosion.h"
#include "world/debris/PGib.h"
#include "world/shots/PSExplosion.h"
#include "world/shots/PGauss.h"
#include "world/shots/PPlazma.h"
#include "world/shots/PRocket.h"
#include "world/shots/PSPlazma.h"
#include "world/shots/PSRocket.h"
#include "world/shots/PTrasser.h"
#include "world/shots/PWeaponsSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class ShotFrameGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDir = cwd;
        ASSERT_EQ(chdir(KORSAVIA_GAME_DIR), 0) << "the build's game folder holds the demo data";
        if (!gl.Open(kWidth, kHeight, "shots"))
            return;
        SPEngineDef def;
        def.services = kServiceKernel | kServiceMaterials | kServiceLoader | kServiceRender | kServiceTimer |
                       kServiceParticles | kServiceWeapons;
        def.started = kServiceRender | kServiceParticles;
        def.window = gl.Window();
        engine = std::make_unique<CPEngine>(def);
        if (engine->StartTasks() != CPEngine::EPStart::Started)
            GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
        render = engine->Render();
        loader = engine->Loader();
        particles = engine->Particles();
        ASSERT_TRUE(particles->IsRunning());
        weapons = engine->Weapons();
        ASSERT_TRUE(weapons->LoadFile(CPWeaponsSystem::kFileName));
    }
    void TearDown() override
    {
        if (particles)
            particles->ClearParticles();
        particles.Reset();
        weapons.Reset();
        level.reset();
        physics.reset();
        SetCurrentCamera(nullptr);
        if (render && render->IsRunning())
            render->Stop();
        render.Reset();
        engine.reset();
        gl.Close();
        g_frameCounter = 0;
        g_frameDelta = 0.0f;
        if (!previousDir.empty()) {
            EXPECT_EQ(chdir(previousDir.c_str()), 0);
        }
    }
    CPPtr<CPGameObject> Model(const char* file, const Vec3& position)
    {
        CPPtr<CPGameObject> node;
        loader->Load(node, file, 20);
        EXPECT_TRUE(node) << file;
        if (node) {
            node->SetPosition(position);
            node->UpdateMatrices();
        }
        return node;
    }
    void Fire(const char* name, const Vec3& at, const Vec3& toward, bool lob = false)
    {
        Vec3 along = (toward - at).normalize();
        if (lob)
            along = Vec3(along.x, along.y, 0.5f);   // z: the elevation
        weapons->Spawn(name, &at, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    // The level's camera looking along -y at target from distance, and a sun of that strength.
    void Stage(const Vec3& target, float distance, float sunStrength)
    {
        level->CreateCamera();
        sun = D3DLIGHT9{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {0.8f * sunStrength, 0.76f * sunStrength, 0.66f * sunStrength, 1.0f};
        sun.Ambient = {0.35f * sunStrength, 0.35f * sunStrength, 0.38f * sunStrength, 1.0f};
        sun.Direction = {0.35f, 0.45f, -0.82f};
        CPPtr<CPCamera> camera = level->GetCamera();
        camera->SetDistance(distance);
        camera->SetYaw(-1.5707963f);
        camera->SetTargetYaw(-1.5707963f);
        camera->SetTarget(target);
        camera->Update(1.0f / 60.0f);
        camera->Attach(CPRender::kShadowLayer);
    }
    void Frame()
    {
        ++g_frameCounter;
        g_frameDelta = 1.0f / 60.0f;
        render->AddLight(sun);                // the level's light updater with our sun
        level->DrawTree();
        weapons->Execute();
        if (physics)
            physics->Execute();
        particles->Execute();
        render->Execute();
    }

    std::string                           previousDir;
    CPLogCapture                          log;
    CPOffscreenGL                         gl;
    std::unique_ptr<CPEngine>             engine;
    CPPtr<CPRender>                       render;
    CPRenderObjectLoader*                 loader = nullptr;
    CPPtr<CPParticlesManager>             particles;
    CPPtr<CPWeaponsSystem>                weapons;
    std::unique_ptr<CPLevel>              level;
    D3DLIGHT9                             sun{};
    std::unique_ptr<CPPhysics>            physics;
};

}   // namespace

TEST_F(ShotFrameGLTest, TheDemoTracersAndRocketsFlyAndShow)
{
    level = std::make_unique<CPLevel>();
    level->SetExtent(200, 200);
    level->AddStaticObject(Model("ground.rdf", Vec3(0, -50, 0)));   // 80 units of grass each
    level->AddStaticObject(Model("ground.rdf", Vec3(0, 25, 0)));
    const Vec3 crates[] = {{-4, -34, 0}, {5, -40, 0}, {0, -55, 0}};
    for (const Vec3& at : crates)
        level->AddStaticObject(Model("crate.rdf", at));
    level->AddStaticObject(Model("building.rdf", Vec3(14, -70, 0)));
    level->BuildTree();
    Stage(Vec3(0, 0, 0.1f), 30.0f, 1.0f);

    // A burst of player tracers and enemy tracers, one each frame, then the rockets.
    const Vec3 muzzle(0, -2, 1.2f);
    for (int frame = 0; frame < 24; ++frame) {
        if (frame % 3 == 0)
            Fire("trasser11", muzzle + Vec3(-0.6f, 0, 0), crates[0] + Vec3(0, 0, 0.6f));
        if (frame % 4 == 1)
            Fire("trasser12", muzzle + Vec3(0.6f, 0, 0), Vec3(14, -70, 2));
        if (frame % 4 == 2)
            Fire("trasser22", Vec3(-16, -62, 1.5f), Vec3(-1, -3, 1.2f));   // an enemy's, at the car
        if (frame == 2)
            Fire("srocket1", muzzle, crates[2] + Vec3(0, 0, 0.5f));
        if (frame == 6)
            Fire("rocket1", muzzle, crates[1], true);
        Frame();
    }
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    SaveSnapshot(pixels, int(width), int(height), "shots");

    int streaks = 0;                             // bright, warm pixels: tracer cores
    for (DWORD p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        streaks += r > 180 && g > 150 && b < g - 30;
    }
    EXPECT_GT(streaks, 20) << "the tracers show as bright streaks";
    int rockets = 0, tracers = 0;
    for (const CPPtr<CPShot>& shot : weapons->GetLiveShots()) {
        rockets += dynamic_cast<CPRocketBase*>(shot.Get()) != nullptr;
        tracers += dynamic_cast<CPTrasser*>(shot.Get()) != nullptr;
    }
    EXPECT_EQ(rockets, 2) << "both rockets still fly";
    EXPECT_GT(tracers, 5);
    EXPECT_GT(particles->FindType("smoke")->GetParticleCount(), 0u) << "the rockets leave smoke";
    // The hit effects and explosions are kinds of their own: the load names none as missing.
    for (const char* kind : {"\"sparks\"", "\"s_explosion\""}) {
        int named = 0;
        for (const std::string& line : log.Lines())
            named += line.find(kind) != std::string::npos;
        EXPECT_EQ(named, 0) << kind;
    }
}

TEST_F(ShotFrameGLTest, TheRocketModelsPointTheirNosesAlongMinusY)
{
    for (const auto& [file, nose] : {std::pair{"srocket.rdf", "srocket_nose"}, {"rocket.rdf", "rocket_head"}}) {
        const CPPtr<CPGameObject> model = Model(file, Vec3());
        ASSERT_TRUE(model) << file;
        const CPPtr<CPGameObject> head = model->FindChild(nose);
        ASSERT_TRUE(head) << file;
        const auto* mesh = dynamic_cast<CPRenderObject*>(head->GetDrawable().Get());
        ASSERT_NE(mesh, nullptr) << file;
        float lowest = 0.0f, highest = -1e9f;
        for (const SPVertex& v : mesh->GetSourceVertices()) {
            lowest = std::min(lowest, v.y);
            highest = std::max(highest, v.y);
        }
        EXPECT_LT(lowest, -0.7f) << file << ": the tip ahead of the body";
        EXPECT_LT(highest, -0.4f) << file << ": the whole nose in front";
    }
}

// Every explosion, debris, EMP, gib, blood, oil, alien and sparks line of the demo weapons.dat
// set off at once in front of the camera and drawn a quarter of a second later, mid-effect:
// the flipbooks and their glows, the wreck pieces and their cinders, the EMP's crystal and its
// light, the gibs flying on the physics, the splashes on the ground and the spark bursts. The
// frame is written to <build>/test-pictures/effects.png to look at.
TEST_F(ShotFrameGLTest, EveryDemoEffectGoesOffAndShows)
{
    level = std::make_unique<CPLevel>();
    level->SetExtent(200, 200);
    level->BuildGroundQuad();
    level->AddStaticObject(Model("ground.rdf", Vec3(0, -50, 0)));
    level->AddStaticObject(Model("ground.rdf", Vec3(0, 25, 0)));
    level->BuildTree();
    physics = std::make_unique<CPPhysics>();
    ASSERT_TRUE(physics->Init());
    Stage(Vec3(0, -24, 0.1f), 34.0f, 0.8f);   // a dimmer sun: the effects glow

    struct SPEffect {
        const char* name;
        Vec3        at;
        Vec3        direction;
    };
    const Vec3 up(0, 0, 1);
    const SPEffect effects[] = {
        // the blasts, far back
        {"rocket_exp1", {-21, -42, 1}, up},   {"rocket_exp2", {-7, -44, 1}, up},
        {"mine_exp", {7, -44, 1}, up},         {"player_death", {21, -42, 1}, up},
        // the EMP, the gibs thrown up and sideways
        {"emp_blast", {-11, -27, 0}, up},      {"gib1", {3, -28, 1}, {1.5f, 0, 6}},
        {"debris1", {7, -28, 1}, {-1.5f, 0, 6}}, {"gib2", {12, -27, 1}, {0, 1, 5}},
        // the splashes on the ground, toward the camera
        {"blood1", {-9, -18, 1}, {0, 4, -1}},  {"oil1", {0, -18, 1}, {0, 4, -1}},
        {"alien1", {9, -18, 1}, {0, 4, -1}},
        // the spark bursts, in a row nearest the camera
        {"sparks1", {-12, -10, 1}, up},        {"sparks2", {-7, -10, 1}, up},
        {"check_sparks", {-2, -10, 1}, up},   {"bonus_appear", {3, -10, 1}, up},
        {"bonus_vanish", {8, -10, 1}, up},    {"bonus_take", {13, -10, 1}, up},
    };
    for (const SPEffect& effect : effects) {
        EXPECT_NE(weapons->FindPool(effect.name), nullptr) << effect.name;
        weapons->Spawn(effect.name, &effect.at, &effect.direction, -1.0f, CPPtr<CPGameObject>(), nullptr);
    }
    for (int frame = 0; frame < 15; ++frame)
        Frame();

    int blasts = 0, debris = 0, emps = 0, gibs = 0;
    for (const CPPtr<CPShot>& shot : weapons->GetLiveShots()) {
        debris += dynamic_cast<CPGExplosion*>(shot.Get()) != nullptr;
        blasts += dynamic_cast<CPSExplosion*>(shot.Get()) != nullptr;
        emps += dynamic_cast<CPEmp*>(shot.Get()) != nullptr;
        gibs += shot->GetType() == "gib";
    }
    EXPECT_EQ(blasts, 4) << "the four blasts play their flipbooks";
    EXPECT_EQ(debris, 1);
    EXPECT_EQ(emps, 1);
    EXPECT_GE(gibs, 3) << "the three gib lines and the blasts' debris fly";
    for (const char* type : {"fire", "smoke", "spark", "gib1", "blood_spot", "oil_spot", "alien_spot", "scorch"}) {
        const CPPtr<CPParticleRenderObject> particlesOf = particles->FindType(type);
        EXPECT_TRUE(particlesOf && particlesOf->GetParticleCount() > 0) << type;
    }
    // Every model, texture, effect, sound, particle type and name the lines use is there: the
    // log names none of them.
    for (const std::string& line : log.Lines())
        for (const char* content : {".rdf", ".tga", ".fx", ".wav", ".anm", ".dat", "type", "prototype"})
            if (line.find(content) != std::string::npos)
                ADD_FAILURE() << "logged: " << line;

    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    SaveSnapshot(pixels, int(width), int(height), "effects");
    EXPECT_TRUE(WritePng(TestPicturePath("effects"), std::vector<uint32_t>(pixels.begin(), pixels.end()),
                         int(width), int(height)));
    int fiery = 0, blue = 0;
    for (DWORD p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        fiery += r > 200 && g > 90 && b < g;
        blue += b > 200 && b > r + 40;
    }
    EXPECT_GT(fiery, 2000) << "the fireballs glow";
    EXPECT_GT(blue, 50) << "the EMP's crystal shows";
}

// The demo gauss beam, a plasma charge gathering on a flare and plasma bolts of both sides,
// fired by name in the same scene and drawn from the chase camera.
TEST_F(ShotFrameGLTest, TheDemoGaussBeamAndPlasmaShow)
{
    level = std::make_unique<CPLevel>();
    level->SetExtent(200, 200);
    level->AddStaticObject(Model("ground.rdf", Vec3(0, -50, 0)));
    level->AddStaticObject(Model("ground.rdf", Vec3(0, 25, 0)));
    level->AddStaticObject(Model("crate.rdf", Vec3(-3, -30, 0)));
    level->AddStaticObject(Model("building.rdf", Vec3(14, -70, 0)));
    level->BuildTree();
    Stage(Vec3(0, 0, 0.1f), 14.0f, 1.0f);

    // The flare the charge hangs on: its -Y looks down the range, a little to the right.
    CPPtr<CPGameObject> flare = new CPGameObject("flare");
    flare->SetPosition(Vec3(1.5f, -2, 1.4f));
    flare->SetRotation(CPShot::FacingRotation(Vec3(0.15f, -1, 0)));
    flare->UpdateMatrices();
    const Vec3 muzzle(-1.0f, -2, 1.2f), zero, down(0, -1, 0);
    for (int frame = 0; frame < 24; ++frame) {
        if (frame == 14)
            Fire("gauss1", muzzle, Vec3(-3, -30, 0.7f));                     // through the crate
        if (frame == 18 || frame == 21)                                      // across the view
            Fire("plazma_shot1", Vec3(-8, -7 - 0.1f * float(frame), 1.2f), Vec3(20, -9, 1.2f));
        if (frame == 14)
            Fire("plazma_shot2", Vec3(9, -12, 1.5f), Vec3(-20, -10, 1.2f));   // an enemy's
        if (frame == 8)
            weapons->Spawn("plazma", &zero, &down, -1.0f, flare, nullptr);
        Frame();
    }
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
    SaveSnapshot(pixels, int(width), int(height), "gauss_plasma");

    int beam = 0, plasma = 0, enemyPlasma = 0;
    for (DWORD p : pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        beam += b > 120 && b > r + 30;
        plasma += g > 220 && g > r + 60 && g > b + 20;
        enemyPlasma += r > 180 && b > 120;
    }
    EXPECT_GT(beam, 30) << "the beam shows, cold blue";
    EXPECT_GT(plasma, 10) << "the charge and the player's bolts show, green";
    EXPECT_GT(enemyPlasma, 3) << "the enemy's bolt shows, magenta";
    int kinds[3] = {};
    for (const CPPtr<CPShot>& shot : weapons->GetLiveShots()) {
        kinds[0] += dynamic_cast<CPGauss*>(shot.Get()) != nullptr;
        kinds[1] += dynamic_cast<CPPlazma*>(shot.Get()) != nullptr;
        kinds[2] += dynamic_cast<CPSPlazma*>(shot.Get()) != nullptr;
    }
    EXPECT_EQ(kinds[0], 1) << "the beam still shows";
    EXPECT_EQ(kinds[1], 1) << "the charge still gathers";
    EXPECT_EQ(kinds[2], 3) << "the bolts fly";
}
