// The level's script functions called from real Lua on small levels: rays, picks, shots by
// name, the car's sounds, the checkpoints, and the level's life up to a stop that leaves no
// shot or enemy behind.
#include "LevelRunFixture.h"

#include "AI/AI_EntityList.h"
#include "AI/AI_Task.h"
#include "AI/PAIScriptFunctions.h"
#include "core/PConfig.h"
#include "platform/audio/PSoundBuffer8.h"
#include "script/PObjectText.h"
#include "script/PScriptBudget.h"
#include "support/LuaTableState.h"
#include "world/level/PLevelScriptFunctions.h"

#include <cmath>
#include <utility>

namespace {

// Adds a Lua state carrying the level's and the AI's script functions; it is made after the engine
// starts and destroyed before the fixture's tear-down.
class LevelScriptFunctionsTest : public LevelRunFixture {
protected:
    void SetUp() override
    {
        // The functions reach the engine's level, audio and AI, so the engine comes first.
        LevelRunFixture::SetUp();
        lua = std::make_unique<CPLuaTableState>(std::initializer_list<const SPLuaFunction*>{
            g_levelScriptFunctions, g_aiScriptFunctions});
    }
    void TearDown() override
    {
        // The Lua state goes before the engine whose objects it refers to.
        lua.reset();
        LevelRunFixture::TearDown();
    }
    // A 200 x 200 level, the car at the origin facing +x, a building 40 units east.
    CPLevel* Walled()
    {
        SPLevelSource source = Plain();
        source.Add("building1", 40.0f, 0.0f, 0.0f);
        WriteLevel("walled", source);
        return Load("walled");
    }
    // lua->Run answers "" on success and the error text otherwise; the ASSERT stops only this
    // helper.
    void Run(const std::string& code) { ASSERT_EQ(lua->Run(code), "") << code; }
    // Follows the named sound to its buffer and on to that buffer's voice in the recording
    // back-end; the result is null when any step is missing.
    const CPRecordingAudioBackend::SPVoiceState* Voice(const char* name) const
    {
        const CPPtr<CNSound>* sound = audio->GetNamedSounds().Find(name);
        auto* buffer = sound && *sound ? static_cast<CPSoundBuffer8*>((*sound)->GetBuffer()) : nullptr;
        return buffer ? backend.GetVoice(buffer->GetVoice()) : nullptr;
    }
    // Both answer false when the sound has no voice.
    bool Playing(const char* name) const { return Voice(name) && Voice(name)->playing; }
    bool Looping(const char* name) const { return Voice(name) && Voice(name)->looping; }
    Vec3 Vector(const char* x, const char* y, const char* z)
    {
        // Reads three Lua globals as numbers.
        return Vec3(float(lua->Number(x)), float(lua->Number(y)), float(lua->Number(z)));
    }

    std::unique_ptr<CPLuaTableState> lua;
};

TEST_F(LevelScriptFunctionsTest, CrossPlayerRayAnswersFreeBlockedNoLevelAndZero)
{
    struct Case {
        const char* what;
        bool        level;
        const char* call;
        bool        free;
        Vec3        vector;
    };
    // The first three arguments are the same in every case; the rest is the vector. (0, 3, 4) has
    // length 5, so its unit direction is (0, 0.6, 0.8). The building at x = 40 blocks (80, 0, 0)
    // but not (0, 20, 0).
    const Case cases[] = {
        {"over open ground: the vector itself", true, "CrossPlayerRay(0, 0, 1, 0, 20, 0)", true, Vec3(0, 20, 0)},
        {"into the building: the unit direction", true, "CrossPlayerRay(0, 0, 1, 80, 0, 0)", false, Vec3(1, 0, 0)},
        {"no level: the unit direction", false, "CrossPlayerRay(0, 0, 1, 0, 3, 4)", false, Vec3(0, 0.6f, 0.8f)},
        {"zero vector: no direction", true, "CrossPlayerRay(0, 0, 1, 0, 0, 0)", false, Vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting first makes the no-level case truly levelless; the other cases load the walled
        // level again each time.
        CPLevel::DeleteLevel();
        if (c.level)
            Walled();
        Run(std::string("free, vx, vy, vz = ") + c.call);
        EXPECT_EQ(lua->Flag("free"), c.free);
        const Vec3 v = Vector("vx", "vy", "vz");
        EXPECT_NEAR(v.x, c.vector.x, 1e-5f);
        EXPECT_NEAR(v.y, c.vector.y, 1e-5f);
        EXPECT_NEAR(v.z, c.vector.z, 1e-5f);
    }
}

TEST_F(LevelScriptFunctionsTest, CrossInterfaceRayPicksUnderTheScreenPointAndFindsTheGround)
{
    WriteLevel("plain", Plain());
    CPLevel* level = Load("plain");
    ASSERT_TRUE(level->Start());
    Pass();
    CPPtr<CPPerspectiveCamera> camera = level->GetCamera()->GetRenderCamera();
    const D3DXVECTOR3 eye = camera->GetEye();
    ASSERT_GT(eye.z, 1.0f);

    // The centre: the ground straight ahead of the camera along its view axis; the car stands
    // there (the camera looks at it), so something is hit.
    Run("hit, object, x, y, z = CrossInterfaceRay(0.5, 0.5)");
    EXPECT_TRUE(lua->Flag("hit"));
    EXPECT_NE(lua->Handle("object"), 0u);
    const Vec3 target = level->GetCamera()->GetTarget();
    const Vec3 ahead = Vec3(target.x, target.y, target.z) - Vec3(eye.x, eye.y, eye.z);
    // t is where the eye-to-target line meets z = 0: with the eye at height 6 and ahead.z = -3, t
    // = 2, twice as far as the target.
    const float t = eye.z / -ahead.z;
    EXPECT_NEAR(lua->Number("x"), eye.x + ahead.x * t, 0.05);
    EXPECT_NEAR(lua->Number("y"), eye.y + ahead.y * t, 0.05);
    EXPECT_EQ(lua->Number("z"), 0.0);

    // The top edge looks over the level: nothing is hit, and the object is a null userdata.
    Run("hit, object, x, y, z = CrossInterfaceRay(0.5, 0.0)");
    EXPECT_FALSE(lua->Flag("hit"));
    // With no hit the object is not nil but a userdata whose handle is 0.
    EXPECT_FALSE(lua->IsNil("object"));
    Run("isLight = type(object) == 'userdata'");
    EXPECT_TRUE(lua->Flag("isLight"));
    EXPECT_EQ(lua->Handle("object"), 0u);
}

// The scripts' screen points are fractions of the interface's 1024 x 768 space (the measure of
// "mouse_move"), which a window of another shape shows scaled and centred: at 1280 x 1024 it
// covers the rows 32 to 992. The pick under such a point is what the window shows there, and
// the screen position of that ground point is the same fraction of the space.
TEST_F(LevelScriptFunctionsTest, ScreenPointsAreFractionsOfTheInterfaceSpaceInAnyWindow)
{
    g_screenWidth = 1280;
    g_screenHeight = 1024;
    WriteLevel("plain", Plain());
    CPLevel* level = Load("plain");
    ASSERT_TRUE(level->Start());
    Pass();
    CPPtr<CPPerspectiveCamera> camera = level->GetCamera()->GetRenderCamera();
    // The third case traced the same way: sy = 0.5 is row 480 of 960, window row 32 + 480 = 512,
    // which is 0.5 of 1024.
    const struct { double sx, sy; float windowX, windowY; } cases[] = {
        {0.25, 736.0 / 960.0, 0.25f, 0.75f},     // the window's row 768 is the space's row 736 of 960
        {0.5, 1.0, 0.5f, 992.0f / 1024.0f},      // the space's bottom edge, above the bar
        {0.8, 0.5, 0.8f, 0.5f},
    };
    for (const auto& c : cases) {
        Run("hit, object, gx, gy, gz = CrossInterfaceRay(" + std::to_string(c.sx) + ", " + std::to_string(c.sy) +
            ") sx, sy = GetScreenPosition(gx, gy, gz)");
        D3DXVECTOR2 shown;
        // The picked ground point, with its height forced to 0, is projected to window fractions;
        // GetScreenPosition must then give back the interface-space fractions.
        ASSERT_TRUE(camera->ToScreenFraction(D3DXVECTOR3(float(lua->Number("gx")), float(lua->Number("gy")), 0.0f), shown));
        EXPECT_NEAR(shown.x, c.windowX, 1e-3f) << c.sx << "," << c.sy;
        EXPECT_NEAR(shown.y, c.windowY, 1e-3f) << c.sx << "," << c.sy;
        EXPECT_NEAR(lua->Number("sx"), c.sx, 1e-3) << c.sx << "," << c.sy;
        EXPECT_NEAR(lua->Number("sy"), c.sy, 1e-3) << c.sx << "," << c.sy;
    }
    g_screenWidth = 640;
    g_screenHeight = 480;
}

TEST_F(LevelScriptFunctionsTest, WithoutALevelTheFunctionsDoNothingAndSayLittle)
{
    // Every call must run without a Lua error, which Run asserts, and answer zeros or a null
    // userdata.
    Run(R"LUA(
        StartLevel() StopLevel() DeleteLevel()
        SetCameraPos(1, 2, 3) SetCameraZAngle(1) SetLevelTime(10) ChangeCheckpointPosition(1, 2)
        SetWeaponPos(1, 2, 3, nil) ShowCheckPoint()
        px, py = GetPlayerPosition()
        hit, object, x, y, z = CrossInterfaceRay(0.5, 0.5)
        count = GetAICount()
    )LUA");
    EXPECT_EQ(lua->Number("px"), 0.0);
    EXPECT_EQ(lua->Number("py"), 0.0);
    EXPECT_FALSE(lua->Flag("hit"));
    EXPECT_FALSE(lua->IsNil("object"));
    EXPECT_EQ(lua->Handle("object"), 0u);
    EXPECT_EQ(lua->Number("x") + lua->Number("y") + lua->Number("z"), 0.0);
    EXPECT_EQ(lua->Number("count"), 0.0);
    EXPECT_TRUE(log.Contains("StartLevel: no level"));
    EXPECT_TRUE(log.Contains("StopLevel: no level"));
}

TEST_F(LevelScriptFunctionsTest, ShotSpawnsOnTheGroundFlyingLevel)
{
    weapons->DefinePrototype("bolt", CPRecordingShot::kKeyword, "none");
    CPPtr<CPGameObject> gun = new CPGameObject("gun");
    D3DXMATRIX turn, move, base;
    // 1.5707964 is pi/2 in float; multiplying turn by move rotates first and then moves to (10,
    // 20, 3).
    D3DXMatrixRotationZ(&turn, 1.5707964f);                 // local +x becomes world +y
    D3DXMatrixTranslation(&move, 10.0f, 20.0f, 3.0f);
    gun->SetBaseMatrix(*D3DXMatrixMultiply(&base, &turn, &move));
    gun->UpdateMatrices();
    lua->SetObject("gun", gun.Get());
    struct Case {
        const char* call;
        Vec3        position;
        Vec3        direction;
    };
    // The first case traced: the offset (1, 0) turns to (0, 1), giving (10, 21), and the direction
    // (4, 0) turns to (0, 4), normalised to (0, 1); the given heights 5 and 7 are dropped and z is
    // always 0. A direction with no flat part gives (0, 0, 0).
    const Case cases[] = {
        {"Shot('bolt', gun, 1, 0, 5, 4, 0, 7)", Vec3(10, 21, 0), Vec3(0, 1, 0)},   // heights unused
        {"Shot('bolt', gun, 0, 0, 0, 0, 0, 5)", Vec3(10, 20, 0), Vec3(0, 0, 0)},   // vertical: none
        {"Shot('bolt', gun, 0, 0, 0, 0, 0, 0)", Vec3(10, 20, 0), Vec3(0, 0, 0)},   // zero offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        spawns.clear();
        Run(c.call);
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_EQ(spawns[0].name, "bolt");
        EXPECT_NEAR(spawns[0].position.x, c.position.x, 1e-4f);
        EXPECT_NEAR(spawns[0].position.y, c.position.y, 1e-4f);
        EXPECT_EQ(spawns[0].position.z, 0.0f);
        EXPECT_NEAR(spawns[0].direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(spawns[0].direction.y, c.direction.y, 1e-5f);
        EXPECT_EQ(spawns[0].direction.z, 0.0f);
        EXPECT_EQ(spawns[0].value, -1.0f);
        EXPECT_FALSE(spawns[0].owner);
    }
    spawns.clear();
    // An unknown prototype and a nil owner each spawn nothing, yet raise no Lua error.
    Run("Shot('nothing', gun, 0, 0, 0, 1, 0, 0) Shot('bolt', nil, 0, 0, 0, 1, 0, 0)");
    EXPECT_TRUE(spawns.empty());
    // A nil name raises, so pcall answers false.
    Run("strict = pcall(Shot, nil, gun, 0, 0, 0, 1, 0, 0)");   // a strict name must be there
    EXPECT_FALSE(lua->Flag("strict"));
}

TEST_F(LevelScriptFunctionsTest, SetCarParamsSwitchesTheEngineSoundsOnceAndRefusesOtherObjects)
{
    CPLevel* level = Walled();
    CPPtr<CPPlayer> car = level->GetPlayer();
    lua->SetObject("car", car.Get());
    lua->SetObject("camera", level->GetCamera().Get());
    ASSERT_TRUE(Voice("motor_med") && Voice("motor_low"));

    // A throttle of 0.5 starts the engine and plays motor_med once, not looping.
    Run("SetCarParams(car, 0.5, 0.2)");
    EXPECT_TRUE(car->IsEngineStarting());
    EXPECT_TRUE(Playing("motor_med"));
    EXPECT_FALSE(Looping("motor_med"));
    EXPECT_FALSE(Playing("motor_low"));
    const int medPlays = Voice("motor_med")->plays;
    // Same values: the play count stays put; the second argument is the steering.
    Run("SetCarParams(car, 0.5, 0.2)");                     // no change of motion: no switch
    EXPECT_EQ(Voice("motor_med")->plays, medPlays);
    EXPECT_EQ(car->GetSteering(), 0.2f);
    // Zero throttle stops motor_med and loops motor_low.
    Run("SetCarParams(car, 0, 0)");
    EXPECT_FALSE(Playing("motor_med"));
    EXPECT_TRUE(Playing("motor_low"));
    EXPECT_TRUE(Looping("motor_low"));

    // A wrong class and a stale handle are logged and refused, never cast.
    Run("SetCarParams(camera, 1, 1)");
    // The throttle is still 0 from the call with 0 above, so the camera's 1 never reached the car.
    EXPECT_EQ(car->GetThrottle(), 0.0f);
    EXPECT_TRUE(log.Contains("SetCarParams"));
    Run("SetCarParams(nil, 1, 1)");
    EXPECT_EQ(car->GetThrottle(), 0.0f);
}

TEST_F(LevelScriptFunctionsTest, SetWeaponPosAimsAndRefusesAStaleTarget)
{
    CPLevel* level = Walled();
    CPPtr<CPPlayer> car = level->GetPlayer();
    CPPtr<CPGameObject> gone = new CPGameObject("gone");
    lua->SetObject("gone", gone.Get());
    // The only reference is dropped and the sweep frees the object, so the handle Lua holds for
    // "gone" is stale.
    gone.Reset();
    IPMMObject::DeleteReleasedObjects();
    Run("SetWeaponPos(5, 6, 7, nil)");
    EXPECT_EQ(car->Weapons().GetAimPoint(), Vec3(5, 6, 7));
    Run("SetWeaponPos(8, 9, 10, gone)");
    EXPECT_EQ(car->Weapons().GetAimPoint(), Vec3(5, 6, 7)) << "a stale target refuses the call";
    EXPECT_TRUE(log.Contains("SetWeaponPos"));
}

TEST_F(LevelScriptFunctionsTest, CameraTimeAndPlayerPositionReachTheLevel)
{
    CPLevel* level = Walled();
    // SetLevelTime scales by the fourth coefficient: 100 × 1.5 = 150.
    gameData->SetCoefficients({1.0f, 1.0f, 1.0f, 1.5f});
    Run("SetCameraPos(1, 2, 3) SetCameraZAngle(0.25) SetLevelTime(100) px, py = GetPlayerPosition()");
    EXPECT_EQ(level->GetCamera()->GetTarget(), Vec3(1, 2, 3));
    EXPECT_EQ(level->GetCamera()->GetYaw(), 0.25f);
    EXPECT_EQ(level->GetTimeLeft(), 150.0f);
    EXPECT_EQ(lua->Number("px"), double(level->GetPlayer()->GetPosition().x));
    EXPECT_EQ(lua->Number("py"), double(level->GetPlayer()->GetPosition().y));
}

TEST_F(LevelScriptFunctionsTest, TheCheckpointsAreMovedShownAndPassedOnce)
{
    SPLevelSource source = Plain();
    source.Add("chk1_a", 50.0f, 0.0f, 0.0f);
    source.Add("chk2_a", -50.0f, 0.0f, 0.0f);
    WriteLevel("chk", source);
    CPLevel* level = Load("chk");
    ASSERT_TRUE(level->Start());
    CPPtr<CPGameObject> first = level->GetCurrentCheckpoint();
    Run("ChangeCheckpointPosition(1, 1)");
    // (1, 1) is about 1.41 from the car at the origin, inside the pass radius, so the next Pass
    // passes it.
    EXPECT_EQ(first->GetPosition(), Vec3(1, 1, 0));
    // _41 is the x translation of the Direct3D world matrix, so the move reaches the matrix at
    // once, not only on the next pass.
    EXPECT_EQ(first->GetWorldMatrix()._41, 1.0f);
    Pass();
    EXPECT_EQ(Count("[main]:say_point()"), 1);
    EXPECT_FALSE(level->GetCurrentCheckpoint());
    Run("ChangeCheckpointPosition(5, 5)");                  // none shown: nothing moves

    spawns.clear();
    Run("ShowCheckPoint()");
    CPPtr<CPGameObject> second = level->GetCurrentCheckpoint();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(Count("[main]:say_show()"), 1);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].name, "check_sparks");
    // The second checkpoint's sparks appear at its own place, pointing up.
    EXPECT_EQ(spawns[0].position, Vec3(-50, 0, 0));
    EXPECT_EQ(spawns[0].direction, Vec3(0, 0, 1));

    // Moving the second checkpoint onto the car passes it on the next frame.
    Run("ChangeCheckpointPosition(0, 0)");
    Pass();
    EXPECT_EQ(Count("[main]:say_point()"), 2);
    spawns.clear();
    // Past the last checkpoint ShowCheckPoint shows nothing, says nothing and spawns no sparks.
    Run("ShowCheckPoint()");                                // after the last: only cleared
    EXPECT_FALSE(level->GetCurrentCheckpoint());
    EXPECT_EQ(Count("[main]:say_show()"), 1);
    EXPECT_TRUE(spawns.empty());
}

TEST_F(LevelScriptFunctionsTest, PositionsOfTheShownCheckpointTheNearestEnemyAndOnTheScreen)
{
    Run("c = GetCheckPointPosition() e = GetNearestEnemyPosition() s = GetScreenPosition(0, 0, 0)");
    EXPECT_TRUE(lua->IsNil("c"));                           // no level: nothing to answer
    EXPECT_TRUE(lua->IsNil("e"));
    EXPECT_TRUE(lua->IsNil("s"));

    SPLevelSource source = Plain();
    source.Add("chk1_a", 50.0f, 10.0f, 0.0f);
    WriteLevel("chk", source);
    CPLevel* level = Load("chk");
    ASSERT_TRUE(level->Start());
    Pass();
    Run("cx, cy, cz = GetCheckPointPosition() e = GetNearestEnemyPosition()");
    EXPECT_EQ(Vector("cx", "cy", "cz"), level->GetCurrentCheckpoint()->GetPosition());
    EXPECT_NEAR(lua->Number("cx"), 50.0, 1e-4);
    EXPECT_TRUE(lua->IsNil("e"));                           // no enemy yet

    // From the car at the origin, (-20, 5) is about 20.6 away and (40, 40) about 56.6, so the
    // first is the nearest; the check allows 2 of drift after the pass.
    Run("AddEnemy('mute', 40, 40) AddEnemy('mute', -20, 5)");
    Pass();
    Run("ex, ey, ez = GetNearestEnemyPosition()");
    EXPECT_NEAR(lua->Number("ex"), -20.0, 2.0);
    EXPECT_NEAR(lua->Number("ey"), 5.0, 2.0);
    // An enemy's own position (where the car's gun aims at a picked enemy); none for the car,
    // a checkpoint or null.
    for (const CPPtr<AI_Entity>& enemy : AI_Task::GetInstance()->GetEntityList().GetEntities()) {
        lua->SetObject("enemy", enemy->GetGameObject().Get());
        Run("px, py, pz = GetEnemyPosition(enemy)");
        EXPECT_EQ(Vector("px", "py", "pz"), enemy->GetGameObject()->GetPosition());
    }
    // The car, a checkpoint and null are not enemies, so each answers nil.
    for (IPMMObject* other : std::initializer_list<IPMMObject*>{level->GetPlayer().Get(),
                                                                level->GetCurrentCheckpoint().Get(), nullptr}) {
        lua->SetObject("other", other);
        Run("p = GetEnemyPosition(other)");
        EXPECT_TRUE(lua->IsNil("p"));
    }

    // The screen position is the inverse of the pick: the ground under a screen point goes back
    // to that point; a point behind the eye has none.
    for (const auto& point : {std::pair<double, double>{0.5, 0.5}, {0.25, 0.7}, {0.8, 0.6}}) {
        Run("hit, object, gx, gy, gz = CrossInterfaceRay(" + std::to_string(point.first) + ", " +
            std::to_string(point.second) + ") sx, sy = GetScreenPosition(gx, gy, gz)");
        EXPECT_NEAR(lua->Number("sx"), point.first, 1e-3);
        EXPECT_NEAR(lua->Number("sy"), point.second, 1e-3);
    }
    const D3DXVECTOR3 eye = level->GetCamera()->GetRenderCamera()->GetEye();
    const Vec3 target = level->GetCamera()->GetTarget();
    // 2·eye − target lies past the eye opposite the target: with the eye at (0, 0, 10) and the
    // target at (10, 0, 0) it is (-10, 0, 20).
    const Vec3 behind = Vec3(eye.x, eye.y, eye.z) * 2.0f - target;
    Run("s = GetScreenPosition(" + std::to_string(behind.x) + ", " + std::to_string(behind.y) + ", " +
        std::to_string(behind.z) + ")");
    EXPECT_TRUE(lua->IsNil("s"));

    // Moving the shown checkpoint onto the car passes it, after which none is shown.
    const Vec3 car = level->GetPlayer()->GetPosition();      // passed: none shown
    Run("ChangeCheckpointPosition(" + std::to_string(car.x) + ", " + std::to_string(car.y) + ")");
    Pass();
    Run("c = GetCheckPointPosition()");
    EXPECT_TRUE(lua->IsNil("c"));
}

TEST_F(LevelScriptFunctionsTest, TheLevelsLifeFromLuaAndAStopThatLeavesNoShotOrEnemy)
{
    WriteLevel("life", Plain());
    weapons->DefinePrototype("slow", "trasser", "player; 1; 1; 0.1; trasser.tga; trasser.fx; 23; none; 1; -1; none");
    Run("loaded = InitLevel('life') started = StartLevel() again = StartLevel()");
    CPLevel* level = CPLevel::GetInstance();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Started);
    EXPECT_TRUE(lua->Flag("loaded"));
    EXPECT_TRUE(lua->Flag("started"));
    EXPECT_FALSE(lua->Flag("again")) << "a level starts once";
    lua->SetObject("car", level->GetPlayer().Get());
    // The car fires the shot; the two 'mute' calls add enemies and the 'nobody' call adds none, as
    // the count of 2 shows.
    Run("AddEnemy('mute', 30, 30) AddEnemy('mute', -30, 30) AddEnemy('nobody', 0, 0) Shot('slow', car, 0, 0, 0, 1, 0, 0)");
    Pass();
    Run("count = GetAICount() DumpAIInfo()");
    EXPECT_EQ(lua->Number("count"), 2.0);
    EXPECT_FALSE(weapons->GetLiveShots().empty());

    // The stop removes every enemy and live shot but keeps the weapon pools.
    Run("StopLevel() count = GetAICount()");
    EXPECT_EQ(lua->Number("count"), 0.0);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_TRUE(level->GetEnemyObjects().empty());
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Stopped);
    ASSERT_NE(weapons->FindPool("slow"), nullptr) << "the pools keep their instances";
    Run("DeleteLevel()");
    EXPECT_EQ(CPLevel::GetInstance(), nullptr);

    // InitLevel with no argument and with nil both read as "", so the load fails and leaves a
    // level in state Failed that cannot start.
    Run("InitLevel() loaded = InitLevel(nil) started = StartLevel()");   // a missing name reads as ""
    ASSERT_TRUE(CPLevel::GetInstance());
    EXPECT_EQ(CPLevel::GetInstance()->GetState(), CPLevel::EPState::Failed);
    EXPECT_FALSE(lua->Flag("loaded")) << "the level's file was not read";
    EXPECT_FALSE(lua->Flag("started"));
    // After the delete there is no level at all, so StartLevel answers false.
    Run("DeleteLevel() started = StartLevel()");
    EXPECT_FALSE(lua->Flag("started")) << "no level";
}

TEST_F(LevelScriptFunctionsTest, AddEnemyStopsAtTheEnemiesLimit)
{
    SPScriptLimits limits = GetScriptLimits();
    limits.enemies = 5;
    const SPScriptLimits previous = SetScriptLimits(limits);
    ASSERT_TRUE(Walled());
    // Twenty enemies are asked for, at x = -63 down to -120 and y = -100; only the first 5 get in
    // and the rest are logged and refused.
    Run("for i = 1, 20 do AddEnemy('mute', -60 - i * 3, -100) end count = GetAICount()");
    // The old limits are restored before the checks, since the count was already read inside the
    // same Run.
    SetScriptLimits(previous);
    EXPECT_EQ(lua->Number("count"), 5);
    EXPECT_TRUE(log.Contains("AddEnemy: 5 enemies live, the most scripts may add, refused"));
}

}   // namespace
