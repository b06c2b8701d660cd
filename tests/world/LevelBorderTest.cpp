// The demo levels keep what is in them: the real jeep driven straight from each start in eight
// directions, forward and backward, and a parked car shoved by a heavy creature's body stop at
// the fog ring's wall; a body that still ends below the ground is handled (the car put back at
// its last safe place, an enemy vanished, a prop dropped); each start keeps 25 units from every
// edge. The real content throughout, at the fixed frame delta.
#include "LevelRunFixture.h"

#include "PLevelSource.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"
#include "script/PLuaScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr float kPi = 3.14159265f;
constexpr const char* kDemoLevels[] = {"level1", "level2", "level3"};

// The rotation that turns the car (nose along its local -y) to face angle radians from +x.
D3DXQUATERNION Facing(float angle)
{
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &up, angle + 0.5f * kPi);
    return q;
}

// The angle from b to a, wrapped into [-pi, pi]: headings either side of +-pi lie close.
float AngleBetween(float a, float b)
{
    return std::remainder(a - b, 2.0f * kPi);
}

// A rigid body and its node moved to a pose, standing still.
void Place(CPGameObject& object, const Vec3& at, const D3DXQUATERNION& rotation)
{
    object.SetPosition(at);
    object.SetRotation(rotation);
    object.UpdateMatrices();
    const CPPhysicData* data = CPPhysicData::For(&object);
    CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr;
    ASSERT_TRUE(body) << object.GetName() << " has a rigid body";
    body->SetPos(at);
    body->SetRotation(rotation);
    body->SetVelocity(Vec3());
    body->SetAngularMomentum(Vec3());
}

// How far the position lies inside the level's nearest edge.
float Inside(const CPLevel& level, const Vec3& p)
{
    return std::min(level.GetWidth() * 0.5f - std::fabs(p.x), level.GetDepth() * 0.5f - std::fabs(p.y));
}

class LevelBorderTest : public LevelRunFixture {
protected:
    CPLevel* LoadDemo(const std::string& name)
    {
        const std::string file = "Data/Levels/" + name + ".lvl";
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + file, file,
                                   std::filesystem::copy_options::overwrite_existing);
        CPLevel* level = Load(name);
        EXPECT_TRUE(level->Start());
        Passes(8);                               // the car settles on its wheels
        return level;
    }

    // An awake moving object of the level of that model name.
    static CPPtr<CPGameObject> Awake(const CPLevel& level, const std::string& name)
    {
        for (const CPPtr<CPGameObject>& object : level.GetActiveObjects())
            if (object->GetName() == name)
                return object;
        return {};
    }

    // Whether the object is anywhere in the level's grid.
    static bool Parked(const CPLevel& level, const CPGameObject* object)
    {
        const CPParkingGrid& grid = level.GetParkingGrid();
        for (int cell = 0; cell < grid.GetColumns() * grid.GetRows(); ++cell)
            for (const CPPtr<CPGameObject>& parked : grid.GetParked(cell))
                if (parked.Get() == object)
                    return true;
        return false;
    }

    // The armour the car loses: the "damage" its script hears, summed. The car gets a listening
    // script of its own.
    void ListenToCar(CPGameObject& car)
    {
        m_carScript = new CPLuaScript;
        m_carScript->Start();
        car.SetOwner(m_carScript);
    }
    float DamageHeard()
    {
        float sum = 0.0f;
        while (m_carScript && m_carScript->SetNextCommand()) {
            const CPScriptCommand* command = m_carScript->GetCurrentCommand();
            if (command->command == "damage" && !command->params.empty())
                sum += std::stof(command->params[0]);
        }
        return sum;
    }

    CPPtr<CPLuaScript> m_carScript;
};

// One straight run from the start: full throttle, no steering, until the car stands blocked for
// a second and a half or 30 s are over. Fails at the first frame the car is outside the level
// or its origin below the ground; answers how close to an edge the car came.
struct SPRun {
    float closest = 1e9f;                        // nearest the car came to an edge
    float seconds = 0.0f;
};

class LevelBorderDriveTest : public LevelBorderTest, public ::testing::WithParamInterface<const char*> {
protected:
    SPRun Drive(CPLevel& level, CPPlayer& car, float angle, float throttle)
    {
        SPRun run;
        level.PlaceCar(level.GetCarStart(), Facing(angle));
        car.SetCarParams(0.0f, 0.0f);
        Passes(8);
        const Vec3 forward = CPLevel::ForwardAxis(car);
        EXPECT_NEAR(AngleBetween(std::atan2(forward.y, forward.x), angle), 0.0f, 0.05f)
            << "the car faces the way asked";
        car.SetCarParams(throttle, 0.0f);
        constexpr int kBlockedFrames = 48;       // 1.5 s
        std::vector<Vec3> track;
        for (int frame = 0; frame < 32 * 30; ++frame) {
            Pass();
            const Vec3 p = car.GetPosition();
            run.closest = std::min(run.closest, Inside(level, p));
            run.seconds = float(frame + 1) * kFrame;
            if (Inside(level, p) <= 0.0f || p.z <= 0.0f) {
                ADD_FAILURE() << "the car left the level at (" << p.x << ", " << p.y << ", " << p.z << ") after "
                              << run.seconds << " s";
                break;
            }
            track.push_back(p);
            if (track.size() > kBlockedFrames && (p - track[track.size() - 1 - kBlockedFrames]).length() < 0.5f)
                break;                           // blocked by the wall or the scenery
        }
        car.SetCarParams(0.0f, 0.0f);
        return run;
    }
};

}   // namespace

TEST_P(LevelBorderDriveTest, TheJeepDrivenStraightFromTheStartInEightDirectionsStaysInside)
{
    CPLevel* level = LoadDemo(GetParam());
    CPPtr<CPPlayer> car = level->GetPlayer();
    ASSERT_TRUE(car);
    int atTheWall = 0;
    for (float throttle : {1.0f, -1.0f}) {
        for (int k = 0; k < 8; ++k) {
            const float angle = float(k) * 0.25f * kPi;
            SCOPED_TRACE(std::string(throttle > 0.0f ? "forward, " : "backward, ") + "heading " +
                         std::to_string(k * 45));
            // Backward, the car's tail leads: it faces the other way to go the same direction.
            const SPRun run = Drive(*level, *car, throttle > 0.0f ? angle : angle + kPi, throttle);
            atTheWall += run.closest < CPLevel::kBorderDepth;
            std::printf("%s %s %3d: nearest edge %.1f after %.1f s\n", GetParam(), throttle > 0.0f ? "fwd" : "bwd",
                        k * 45, double(run.closest), double(run.seconds));
            if (HasFailure())
                return;
        }
    }
    // The runs that end at scenery prove nothing about the border; enough of them reach it.
    EXPECT_GE(atTheWall, 4) << "runs that stopped at the fog ring's wall";
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, LevelBorderDriveTest, ::testing::ValuesIn(kDemoLevels));

TEST_F(LevelBorderTest, AParkedCarShovedByAHeavyCreatureStopsAtTheBorder)
{
    CPLevel* level = LoadDemo("level1");
    CPPtr<CPPlayer> car = level->GetPlayer();
    // Parked broadside 20 units from the west edge; a cyborg (the "cybe", mass 94, tall enough
    // to meet the car's body) bulldozes it west at the speed the AI gives a charging creature,
    // imposed every physics step as the AI imposes it, for 12 s. The car rolls freely (its
    // parked hold off, which keeps it within a few units), the worst case for the border.
    SPCarConstants rolling = CPCar::Of(car.Get())->GetConstants();
    rolling.holdGrip = 0.0f;
    CPCar::Of(car.Get())->SetConstants(rolling);
    level->PlaceCar(Vec3(-100.0f, -60.0f, CPLevel::kCarStartHeight), Facing(0.5f * kPi));
    Passes(16);
    CPPtr<CPGameObject> shover;
    loader->Load(shover, "cybe.rdf", CPLevel::kModelLayer);
    ASSERT_TRUE(shover);
    CPPhysicData* data = CPPhysicData::For(shover.Get());
    ASSERT_TRUE(data);
    shover->SetPosition(Vec3(-94.0f, -60.0f, 1.2f));
    shover->UpdateMatrices();
    data->SetControllerRequest(true);
    data->Enable();
    physics->AddObject(shover.Get());
    data->SetVelocity(Vec3(-6.8f, 0.0f, 0.0f));
    data->SetApply(true);
    for (int frame = 0; frame < 32 * 12; ++frame) {
        Pass();
        const Vec3 p = car->GetPosition();
        ASSERT_GT(Inside(*level, p), 0.0f) << "the car at (" << p.x << ", " << p.y << ") after " << frame << " frames";
        ASSERT_GT(p.z, 0.0f) << "the car fell";
        ASSERT_GT(Inside(*level, shover->GetPosition()), 0.0f) << "the cyborg left the level";
    }
    EXPECT_LT(car->GetPosition().x, -110.0f) << "the cyborg did shove the car up to the wall";
    EXPECT_GT(car->GetPosition().x, -116.0f) << "the wall's face stands 5 units in from the edge";
    physics->RemoveObject(shover.Get());
    data->Disable();
}

TEST_F(LevelBorderTest, ABodyBelowTheGroundIsPutBackVanishesOrIsDropped)
{
    CPLevel* level = LoadDemo("level1");
    CPPtr<CPPlayer> car = level->GetPlayer();
    const Vec3 start = car->GetPosition();

    // The car, which stood at its start: put back there, upright, standing still.
    Place(*car, Vec3(-60.0f, -70.0f, -30.0f), Facing(1.0f));
    Passes(2);
    const Vec3 back = car->GetPosition();
    EXPECT_NEAR(back.x, start.x, 0.5f);
    EXPECT_NEAR(back.y, start.y, 0.5f);
    EXPECT_GT(back.z, 0.0f) << "above the ground";
    Passes(48);
    EXPECT_GT(CPLevel::UpAxis(*car).z, 0.99f) << "on its wheels";
    EXPECT_LT(level->GetCarSpeed(), 0.5f);
    EXPECT_NEAR(car->GetPosition().z, start.z, 0.1f) << "at rest on the ground";
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find("the car fell below the ground") != std::string::npos; }),
              1);

    // An enemy: it vanishes, reported to the level's scripts.
    CPPtr<AI_Entity> enemy = ai->AddEnemy("mute", -80.0f, -80.0f);
    ASSERT_TRUE(enemy);
    CPPtr<CPGameObject> body = enemy->GetGameObject();
    Passes(4);
    Place(*body, Vec3(-80.0f, -80.0f, -30.0f), body->GetRotation());
    Passes(4);
    EXPECT_EQ(Count("[level]:enemy_invisible(mute)"), 1);
    const CPObjectList& enemies = level->GetEnemyObjects();
    EXPECT_EQ(std::find(enemies.begin(), enemies.end(), body), enemies.end()) << "gone from the level";

    // A prop (a crate awake by the start): dropped from the level, neither awake nor parked.
    CPPtr<CPGameObject> crate = Awake(*level, "crate");
    ASSERT_TRUE(crate);
    Place(*crate, Vec3(crate->GetPosition().x, crate->GetPosition().y, -30.0f), crate->GetRotation());
    Passes(2);
    const CPObjectList& awake = level->GetActiveObjects();
    EXPECT_EQ(std::find(awake.begin(), awake.end(), crate), awake.end()) << "no longer awake";
    EXPECT_FALSE(Parked(*level, crate.Get())) << "nor parked";
}

// A car the level puts somewhere stands still there: put back from below the ground (after the
// physics step that found it there) or placed (before the next step), the speed and the spin it
// had are gone.
TEST_F(LevelBorderTest, ACarPutBackOrPlacedKeepsNoneOfItsOldMotion)
{
    CPLevel* level = LoadDemo("level1");
    CPPtr<CPPlayer> car = level->GetPlayer();
    CPPhysicsBody* body = CPPhysicData::For(car.Get())->GetRigidBody();
    ASSERT_TRUE(body);
    const auto Throw = [&] {
        body->SetVelocity(Vec3(25.0f, -15.0f, 10.0f));
        body->SetAngularMomentum(Vec3(0.0f, 0.0f, 4.0f * body->GetInertiaTensor().z));
        EXPECT_GT(body->GetAngularVelocity().length(), 3.0f) << "the car spins";
    };
    const struct {
        const char*           what;
        std::function<void()> put;
    } kPuts[] = {
        {"put back from below the ground",
         [&] {
             Place(*car, Vec3(-60.0f, -70.0f, -30.0f), Facing(1.0f));
             Throw();
         }},
        {"placed",
         [&] {
             Throw();
             level->PlaceCar(Vec3(-40.0f, -60.0f, CPLevel::kCarStartHeight), Facing(0.0f));
         }},
    };
    for (const auto& p : kPuts) {
        p.put();
        Pass();
        EXPECT_GT(car->GetPosition().z, 0.0f) << p.what;
        const Vec3 v = body->GetVelocity();    // a pass of the game's gravity (25.8) at most
        EXPECT_LT(std::hypot(v.x, v.y), 0.1f) << p.what;
        EXPECT_LT(std::fabs(v.z), 1.5f) << p.what;
        EXPECT_LT(body->GetAngularVelocity().length(), 0.5f) << p.what;
        Passes(48);                              // settles before the next
    }
}

// The last safe place is one where the car stood on its wheels: a car that lies on its roof in
// the open is never kept as one, so a car that then falls below the ground comes back upright
// where it last stood.
TEST_F(LevelBorderTest, ACarOnItsRoofIsNeverKeptAsTheLastSafePlace)
{
    CPLevel* level = LoadDemo("level1");
    CPPtr<CPPlayer> car = level->GetPlayer();
    const Vec3 upright(-40.0f, -60.0f, CPLevel::kCarStartHeight);
    level->PlaceCar(upright, Facing(0.0f));
    Passes(32);                                  // settled on its wheels: the last safe place
    const Vec3 stood = car->GetPosition();
    EXPECT_NEAR(level->GetSafeCarPosition().x, stood.x, 0.01f);
    EXPECT_NEAR(level->GetSafeCarPosition().y, stood.y, 0.01f);

    D3DXQUATERNION roof;                         // rolled half a turn about its nose
    const D3DXVECTOR3 nose(0.0f, 1.0f, 0.0f);
    D3DXQuaternionRotationAxis(&roof, &nose, kPi);
    const D3DXQUATERNION facing = Facing(0.0f);
    D3DXQuaternionMultiply(&roof, &roof, &facing);
    Place(*car, Vec3(-20.0f, -60.0f, 2.0f), roof);
    Passes(48);                                  // come to rest on its roof
    ASSERT_LT(CPLevel::UpAxis(*car).z, -0.9f) << "the car lies on its roof";
    EXPECT_NEAR(level->GetSafeCarPosition().x, stood.x, 0.01f) << "the roof is no safe place";
    EXPECT_NEAR(level->GetSafeCarPosition().y, stood.y, 0.01f) << "the roof is no safe place";

    Place(*car, Vec3(-20.0f, -60.0f, -30.0f), roof);
    Passes(2);
    EXPECT_NEAR(car->GetPosition().x, stood.x, 0.5f) << "put back where it last stood";
    EXPECT_NEAR(car->GetPosition().y, stood.y, 0.5f) << "put back where it last stood";
    Passes(48);
    EXPECT_GT(CPLevel::UpAxis(*car).z, 0.99f) << "on its wheels";
}

TEST_F(LevelBorderTest, EveryDemoStartLiesTwentyFiveUnitsInsideEveryEdge)
{
    for (const char* name : kDemoLevels) {
        const std::string file = std::string("Data/Levels/") + name + ".lvl";
        std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/" + file, file);
        CPLevel* level = Load(name);
        EXPECT_GE(Inside(*level, level->GetCarStart()), CPLevelSource::kStartMargin) << name;
        CPLevel::DeleteLevel();
        Passes(2);
    }
    // The level tool keeps the promise: it refuses a start nearer and a checkpoint in the fog.
    const struct {
        const char* record;
        float       x, y;
        bool        playable;
    } cases[] = {
        {"player", -95.0f, -95.0f, true},  {"player", -100.0f, -95.0f, false}, {"player", 0.0f, 96.0f, false},
        {"chk1_a", 109.0f, 0.0f, true},    {"chk1_a", 111.0f, 0.0f, false},    {"crate1", 118.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SPLevelSource source;
        source.width = 240.0f;
        source.depth = 240.0f;
        source.Add(c.record, c.x, c.y, 0.0f);
        std::string why;
        EXPECT_EQ(CPLevelSource::CheckPlayable(source, why), c.playable) << c.record << " at " << c.x << ", " << c.y;
        EXPECT_EQ(why.empty(), c.playable) << why;
    }
}

TEST_F(LevelBorderTest, TheJeepPushesAsideOrClimbsTheLightPropsAndBacksAwayFromALamp)
{
    CPLevel* level = LoadDemo("level1");
    CPPtr<CPPlayer> car = level->GetPlayer();
    ListenToCar(*car);
    // Open ground north-east of the start; the level's crates, barrels and lamps near it.
    const Vec3 spot(-28.0f, -55.0f, 0.0f);
    const Vec3 from(spot.x - 12.0f, spot.y, CPLevel::kCarStartHeight);
    level->PlaceCar(from, Facing(0.0f));
    Passes(4);
    // The prop at the spot, the car 12 units west of it facing it, both settled.
    auto stage = [&](CPGameObject& prop, float z, float offset) {
        Place(prop, Vec3(spot.x, spot.y + offset, z), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
        level->PlaceCar(from, Facing(0.0f));
        car->SetCarParams(0.0f, 0.0f);
        Passes(24);
        DamageHeard();
    };

    // The light props: past within a moment of meeting them, most of the speed kept on the way
    // through (a jeep that climbs a toppled barrel head on may land hard and lose speed for a
    // moment), head on and with a corner of the bumper.
    const struct {
        const char* name;
        float       z;                           // its origin's height, standing
    } props[] = {{"crate", 0.6f}, {"barrel", 0.7f}};
    for (const auto& prop : props) {
        for (float offset : {0.0f, 0.8f, 1.6f}) {
            SCOPED_TRACE(std::string(prop.name) + ", offset " + std::to_string(offset));
            CPPtr<CPGameObject> object = Awake(*level, prop.name);
            ASSERT_TRUE(object);
            stage(*object, prop.z, offset);
            car->SetCarParams(1.0f, 0.0f);
            float met = -1.0f, passed = -1.0f, speedAtContact = 0.0f, slowest = 1e9f, metAt = 0.0f;
            for (int frame = 0; frame < 32 * 6 && passed < 0.0f; ++frame) {
                Pass();
                const float t = float(frame + 1) * kFrame;
                const float x = car->GetPosition().x;
                if (met < 0.0f && x > spot.x - 3.5f) {   // the nose at the prop
                    met = t;
                    metAt = x;
                    speedAtContact = level->GetCarSpeed();
                }
                if (met >= 0.0f)
                    slowest = std::min(slowest, level->GetCarSpeed());
                if (x > spot.x + 4.0f)
                    passed = t;
            }
            ASSERT_GE(met, 0.0f) << "the car reached the prop";
            ASSERT_GE(passed, 0.0f) << "the car never got past";
            const float through = (car->GetPosition().x - metAt) / (passed - met);
            std::printf("%s offset %.1f: past %.2f s after meeting it at %.1f, through at %.1f, slowest %.1f\n",
                        prop.name, double(offset), double(passed - met), double(speedAtContact), double(through),
                        double(slowest));
            EXPECT_LT(passed - met, 1.5f) << "past within a moment";
            EXPECT_GT(through, 0.6f * speedAtContact) << "the prop barely slows the jeep";
            EXPECT_LE(DamageHeard(), 1.0f) << "armour lost on the way";
            car->SetCarParams(0.0f, 0.0f);
        }
    }

    // A street lamp is fixed, like a tree: the car stops at it and backs away at once.
    for (float offset : {0.0f, 0.8f}) {
        SCOPED_TRACE("lamp, offset " + std::to_string(offset));
        CPPtr<CPGameObject> lamp;
        for (const CPPtr<CPGameObject>& object : level->GetRootBranch()->GetObjects())
            lamp = !lamp && object->GetName() == "lamp" ? object : lamp;
        ASSERT_TRUE(lamp);
        level->PlaceCar(Vec3(lamp->GetPosition().x - 12.0f, lamp->GetPosition().y + offset, CPLevel::kCarStartHeight),
                        Facing(0.0f));
        Passes(24);
        DamageHeard();
        car->SetCarParams(1.0f, 0.0f);
        Passes(32 * 3);
        const Vec3 stopped = car->GetPosition();
        EXPECT_LT(stopped.x, lamp->GetPosition().x) << "the lamp stops the car";
        car->SetCarParams(-1.0f, 0.0f);
        Passes(32);
        EXPECT_LT(car->GetPosition().x, stopped.x - 2.0f) << "and lets it back away";
        EXPECT_LE(DamageHeard(), 1.0f) << "armour lost on the way";
        car->SetCarParams(0.0f, 0.0f);
    }
}
