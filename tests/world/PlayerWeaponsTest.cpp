// The player's weapons and equipment on a code-built level: slot cycling with its sounds, the
// flares, charges and recharge, every weapon type's spawns and particles, the aim (sign, rocket
// elevation, level shots), the flame thrower's bursts, the laser beam, the fitting of the car
// settings, the trigger, and the faults mended (unknown keys, missing nodes and sounds, zero
// numbers, flames that outlive their car). The last test fits the demo car as the loader does.
#include "LevelTestSupport.h"
#include "PlayerFixture.h"

#include "Render/particles/PParticlesManager.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "core/PRandom.h"
#include "scene/IPAIEntity.h"
#include "scene/PDamageFactor.h"
#include "world/level/PLevel.h"

#include <array>
#include <cmath>

namespace {

// Kept in single precision so the expected angles in the aim and elevation tables compare against
// the float results within their small tolerances.
const float kPi = 3.14159265f;
// The interface script line, counted with Count; a single magazine of four shots must produce
// exactly four of these lines.
const char  kInterface[] = "gamemenu:update_game_interface()";

// The weapon rows of the tests: key; name; price; shot cost; -; -; damage; regeneration;
// capacity; fire rate; -; text; mission.
const char kWeapons[] =
    "lgun;n;1;1;0;0;4;8;4;8;0;t;1\n"
    "mgun;n;1;1;0;0;6;8;80;10;0;t;1\n"
    "hmgun;n;1;2;0;0;7;15;200;20;0;t;1\n"
    "ssrlauncher;n;1;1;0;0;40;0.5;8;1;0;t;1\n"
    "rlauncher;n;1;1;0;0;50;0.5;6;0.8;0;t;1\n"
    "plasma;n;1;1;0;0;25;2;20;3;0;t;1\n"
    "shotgun;n;1;6;0;0;5;2;24;1.5;0;t;1\n"
    "gauss;n;1;1;0;0;80;0.3;4;0.5;0;t;1\n"
    "firethrower;n;1;1;0;0;3;10;100;12;0;t;1\n"
    "bfg;n;1;1;0;0;3;10;100;12;0;t;1\n"
    "zerocap;n;1;1;0;0;3;10;0;12;0;t;1\n"
    "zerocost;n;1;-1;0;0;3;10;10;12;0;t;1\n"
    "zerorate;n;1;1;0;0;3;10;10;0;0;t;1\n";

// Every shot name the tested weapons spawn; SetUp defines each with the recording keyword and no
// sound, and the tests count them by name through Spawned.
const char* const kShots[] = {"trasser11", "trasser12", "trasser13", "srocket1", "rocket1", "plazma", "gauss1",
                              "mine_contact"};

// An AI entity that keeps the amounts it was hit with.
class CPHitRecorder : public IPAIEntity {
public:
    // Only the damage amount is kept; position, direction and the three flags are dropped, so the
    // flame test can check just how much each burst dealt.
    void OnDamage(const Vec3&, const Vec3&, float amount, bool, bool, bool) override { hits.push_back(amount); }
    void OnAnimationEnd() override {}
    void OnAttackFrame(float) override {}
    void OnAttackFrame2(float) override {}
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPHitRecorder"; }
    std::vector<float> hits;
};

// Angle between two vectors from the dot of their unit forms. The clamp keeps rounding from
// pushing the dot just past ±1, where acos would give NaN. Example: (1,0,0) and (0,1,0) give a dot
// of 0 and an angle of pi/2.
float Angle(const Vec3& a, const Vec3& b)
{
    return std::acos(std::clamp(a.normalize().dot(b.normalize()), -1.0f, 1.0f));
}

// Local (0, -1, 0) of a node turned by its rotation alone.
Vec3 Muzzle(const CPPtr<CPGameObject>& node)
{
    // TransformNormal drops the translation, so only the node's turn counts. Example: a turn of
    // -pi/2 about z takes (0,-1,0) to (-1,0,0), as the aim table expects for a target on the -x
    // side.
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &node->GetRotation());
    D3DXVECTOR3 in(0, -1, 0), out;
    D3DXVec3TransformNormal(&out, &in, &m);
    return out;
}

class PlayerWeaponsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Seeds the shared random source so any random values drawn for spawns and particles
        // repeat from run to run.
        SeedRand(1);
        // The prototypes must exist before any weapon fires. ASSERT inside the loop ends SetUp at
        // the first name that fails to define.
        for (const char* shot : kShots)
            ASSERT_TRUE(weapons->DefinePrototype(shot, CPRecordingShot::kKeyword, CPShot::kNoSound));
        gameData->Load();                        // the demo tables and the demo player file
        // Read after Load so the test rows below replace the demo weapon table; sizeof - 1 leaves
        // out the closing NUL. The demo car test calls Load again to get the demo rows back.
        gameData->ReadText(EPGameDataFile::Weapons, kWeapons, int(sizeof(kWeapons) - 1));
        // A fresh particle manager for each test; Start must succeed, or no case particles or
        // flames could be counted.
        particles = new CPParticlesManager;
        ASSERT_TRUE(particles->Start()) << "the demo particle tables";
        level = std::make_unique<CPLevel>();
        level->SetExtent(400.0f, 400.0f);
        // The laser test reads the render camera made here to set the eye the beam faces.
        level->CreateCamera();
    }

    void TearDown() override
    {
        // Released in order: the car, then the level that holds it, then the particles, and only
        // then are released objects deleted. g_damageFactor is a global that the flame and
        // equipment tests change, so it goes back to 1 here.
        car.Reset();
        level.reset();
        particles.Reset();
        IPMMObject::DeleteReleasedObjects();
        g_damageFactor = 1.0f;
        PlayerFixture::TearDown();
    }

    // The settings' three weapons; the car (without body unless asked) on the first non-empty
    // slot, selected, as the loader does.
    void Arm(const std::array<const char*, 3>& slots, bool body = false)
    {
        // Arm writes the real car settings, which SelectWeapon reads by slot. The missing-nodes
        // test shows weapon1 being read for slot 0.
        SPCarSettings& s = gameData->GetRealCarSettings();
        s.weapon1 = slots[0];
        s.weapon2 = slots[1];
        s.weapon3 = slots[2];
        // The car is built only once, so nodes added with AddChild before a later Arm, such as
        // "bfg" or the zero-number guns, stay on it.
        if (!car)
            car = BuildCar(body);
        level->SetPlayer(car);
        // Counting down and keeping each non-empty index leaves the lowest one. For {"", "mgun",
        // "lgun"}, first becomes 2, then 1, and the empty slot 0 leaves it at 1; all empty gives
        // -1.
        int first = -1;
        for (int i = 2; i >= 0; --i)
            first = slots[size_t(i)][0] ? i : first;
        car->SetCurrentSlot(first);
        car->SelectWeapon();
    }

    // Aims at the point for frames of delta with the trigger set as given.
    void Aim(const Vec3& at, int frames = 1, float delta = kFrame, CPPtr<CPGameObject> target = CPPtr<CPGameObject>())
    {
        // Each frame sets the global delta before Update and then aims, so a delta of 0 turns the
        // gun without letting any reload or burst time pass.
        for (int i = 0; i < frames; ++i) {
            g_frameDelta = delta;
            car->Update();
            car->AimWeapon(&at, target);
        }
    }

    int Spawned(const std::string& name) const
    {
        int n = 0;
        for (const SPSpawn& s : spawns)
            n += s.name == name ? 1 : 0;
        return n;
    }

    size_t Particles(const char* type) const
    {
        // FindType gives null until a particle object of that type exists; the count is then 0.
        CPPtr<CPParticleRenderObject> object = particles->FindType(type);
        return object ? object->GetParticleCount() : 0;
    }

    // The car faces -y, which is why shots straight ahead carry a direction y of -1.
    const Vec3 kAhead = Vec3(0.0f, -40.0f, 0.0f);   // straight ahead of the unturned car
    CPPtr<CPParticlesManager> particles;
    std::unique_ptr<CPLevel>  level;
};

} // namespace

TEST_F(PlayerWeaponsTest, SlotCyclingSkipsEmptySlotsWithItsSounds)
{
    // Each case arms the slots, starts at a slot, steps next or previous, and expects a slot and
    // which of the two sounds played once. Empty slots are skipped: from 0 in {lgun, "", mgun},
    // next gives 2. A lone weapon stays put and plays "undo_weapon". All empty stays at -1.
    const struct {
        std::array<const char*, 3> slots;
        int start;
        bool next;
        int expected;
        const char* sound;
    } cases[] = {
        {{"lgun", "", "mgun"}, 0, true, 2, "change_weapon"},
        {{"lgun", "", "mgun"}, 2, true, 0, "change_weapon"},
        {{"lgun", "", "mgun"}, 0, false, 2, "change_weapon"},
        {{"lgun", "", "mgun"}, 2, false, 0, "change_weapon"},
        {{"lgun", "", ""}, 0, true, 0, "undo_weapon"},
        {{"", "", ""}, 0, true, -1, "change_weapon"},
        {{"", "", ""}, -1, false, -1, "undo_weapon"},
        {{"", "mgun", ""}, -1, true, 1, "change_weapon"},
        {{"", "mgun", "lgun"}, -1, false, 2, "change_weapon"},
    };
    for (const auto& c : cases) {
        Arm(c.slots);
        car->SetCurrentSlot(c.start);
        car->SelectWeapon();
        // The play counters build up across cases, so they are read before the step and the check
        // is on the difference. A voice not yet played may be absent, which counts as 0.
        const auto* change = Voice("change_weapon");
        const auto* undo = Voice("undo_weapon");
        const int changes = change ? change->plays : 0, undos = undo ? undo->plays : 0;
        c.next ? car->NextWeapon() : car->PrevWeapon();
        EXPECT_EQ(car->GetCurrentSlot(), c.expected) << c.start << (c.next ? " next" : " prev");
        const bool changed = std::string(c.sound) == "change_weapon";
        EXPECT_EQ(Voice("change_weapon")->plays, changes + (changed ? 1 : 0));
        EXPECT_EQ(Voice("undo_weapon")->plays, undos + (changed ? 0 : 1));
        // A slot of -1 means no weapon is chosen, so no weapon node may remain selected.
        if (c.expected >= 0) {
            const std::string key = c.slots[size_t(c.expected)];
            EXPECT_EQ(car->Weapons().GetWeaponKey(), key);
            ASSERT_TRUE(car->Weapons().GetWeaponNode());
            EXPECT_EQ(car->Weapons().GetWeaponNode()->GetName(), key);
            EXPECT_TRUE(car->Weapons().GetWeaponNode()->IsVisible());
        } else {
            EXPECT_FALSE(car->Weapons().GetWeaponNode());
        }
    }
    // The weapon left behind is hidden.
    Arm({"lgun", "mgun", ""});
    car->NextWeapon();
    EXPECT_FALSE(car->FindChild("lgun")->IsVisible());
    EXPECT_TRUE(car->FindChild("mgun")->IsVisible());
}

TEST_F(PlayerWeaponsTest, FourShotsFromCapacityFourThenRechargeWithFlaresInTurn)
{
    // lgun's row: damage 4, capacity 4, cost 1, regeneration 8 and rate 8; its weapon type is 0.
    Arm({"lgun", "", ""});
    EXPECT_EQ(car->GetWeaponType(), 0);
    for (int i = 0; i < CPPlayerWeapons::kFlares; ++i) {
        ASSERT_TRUE(car->Weapons().GetFlare(i));
        EXPECT_FALSE(car->Weapons().GetFlare(i)->IsVisible());
    }
    car->SetShot(true);
    std::vector<int> flares;
    // The loop stops when recharging starts; the cap of 40 frames ends the test if recharging
    // never starts. Four shots of cost 1 empty the capacity of 4.
    for (int frame = 0; frame < 40 && !car->Weapons().IsWeaponRecharging(); ++frame) {
        const size_t before = spawns.size();
        Aim(kAhead, 1, 0.25f);                   // 8 shots a second: one every frame of 1/4 s
        if (spawns.size() > before) {
            // Each shot shows exactly one flare, and the index steps 0, 1, 2, 3 in turn.
            flares.push_back(car->Weapons().GetFlareIndex());
            int shown = 0;
            for (int i = 0; i < CPPlayerWeapons::kFlares; ++i)
                shown += car->Weapons().GetFlare(i)->IsVisible() ? 1 : 0;
            EXPECT_EQ(shown, 1);
            EXPECT_TRUE(car->Weapons().GetFlare(car->Weapons().GetFlareIndex())->IsVisible());
        }
    }
    EXPECT_EQ(flares, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Spawned("trasser11"), 4);
    EXPECT_EQ(Particles("gilze"), 4u) << "one case a shot";
    // The charge is a fraction of capacity: 0 of 4 left gives 0.
    EXPECT_FLOAT_EQ(car->Weapons().GetCharge(0), 0.0f);
    EXPECT_TRUE(car->Weapons().IsWeaponRecharging());
    const SPSpawn& shot = spawns.front();
    EXPECT_FLOAT_EQ(shot.value, 4.0f) << "the weapon's damage";
    EXPECT_TRUE(shot.owner) << "the gun";
    EXPECT_NE(shot.extra, nullptr) << "the car's speed";
    EXPECT_NEAR(shot.direction.y, -1.0f, 1e-5f);
    EXPECT_EQ(Count(kInterface), 4) << "one display update a shot";
    // Recharging the trigger cannot be set (8 a second: two frames to full, one to clear the
    // flag); full again, the fifth shot shows flare 0 again.
    car->SetShot(false);
    car->SetShot(true);
    EXPECT_FALSE(car->Weapons().IsWeaponTriggered()) << "blocked";
    // At regeneration 8, a frame of 0.25 s restores 2 rounds: 0 to 2 to 4 (full) in two frames,
    // and the third frame clears the recharging flag.
    Aim(kAhead, 3, 0.25f);
    EXPECT_EQ(Spawned("trasser11"), 4);
    EXPECT_FALSE(car->Weapons().IsWeaponRecharging());
    EXPECT_FLOAT_EQ(car->Weapons().GetCharge(0), 1.0f);
    // The earlier SetShot(true) was refused while recharging, so the trigger must be set again.
    car->SetShot(true);
    Aim(kAhead, 1, 0.25f);
    EXPECT_EQ(Spawned("trasser11"), 5);
    // After flare 3 the index wraps, so the fifth shot shows flare 0.
    EXPECT_EQ(car->Weapons().GetFlareIndex(), 0);
}

TEST_F(PlayerWeaponsTest, ShotgunAndHeavyGunSpreadTheirShotsAndCases)
{
    Arm({"shotgun", "hmgun", ""});
    car->SetShot(true);
    const Vec3 left(-40.0f, -40.0f, 0.0f);
    Aim(left, 1, 0.0f);                          // turn first: the shot takes the gun's aim
    Aim(left);
    ASSERT_EQ(Spawned("trasser13"), 6) << "shot cost 6: six pellets";
    EXPECT_EQ(Particles("gilze"), 6u) << "and six cases";
    // The aim is taken from the gun mount, 0.6 up y and 2.05 up z from the car position, then
    // flattened to z = 0 and made unit. The pellets are checked against that aim dipped by 0.2 in
    // z, with 0.03 of slack.
    Vec3 aim = left - (car->GetPosition() + Vec3(0, 0.6f, 2.05f));
    aim.z = 0.0f;
    aim = aim.normalize();
    const Vec3 dipped = aim + Vec3(0, 0, -0.2f);
    for (const SPSpawn& s : spawns) {
        EXPECT_LE(Angle(s.direction, dipped), 0.4f + 0.03f) << "within 0.4 of the slightly dipped aim";
        EXPECT_NEAR(s.direction.length(), 1.0f, 1e-4f);
    }
    spawns.clear();
    g_frameDelta = 0.0f;
    car->NextWeapon();
    car->SetShot(true);
    // hmgun is type 2; its shot cost of 2 gives two trasser12 bullets per shot.
    EXPECT_EQ(car->GetWeaponType(), 2);
    CPPtr<CPGameObject> barrel = car->Weapons().GetWeaponNode()->GetChild("stvol");
    ASSERT_TRUE(barrel);
    // A 1 s frame lets the heavy gun fire despite the shotgun frame just before. hmgun's 20 shots
    // a second still give one shot of two bullets here.
    Aim(left, 1, 1.0f);                          // the shotgun's reload has passed
    ASSERT_EQ(Spawned("trasser12"), 2);
    for (const SPSpawn& s : spawns)
        EXPECT_LE(Angle(s.direction, aim), 0.1f + 1e-4f);
    EXPECT_FLOAT_EQ(car->Weapons().GetBarrelAngle(), 10.5f);
    // A pure turn of angle t about y has quaternion y = sin(t/2), so 10.5 rad gives sin(5.25).
    EXPECT_NEAR(barrel->GetRotation().y, std::sin(10.5f / 2), 1e-5f) << "the barrel spins about y";
    // Six shotgun cases plus one for the heavy gun's single two-bullet shot: 6 + 1 = 7.
    EXPECT_EQ(Particles("gilze"), 7u);
}

TEST_F(PlayerWeaponsTest, AimTurnsTheGunAboutZWithItsSign)
{
    Arm({"mgun", "", ""});
    const Vec3 mount = car->GetPosition() + Vec3(0, 0.6f, 2.05f);
    const struct { Vec3 at; Vec3 muzzle; } cases[] = {
        {mount + Vec3(0, -20, 0), Vec3(0, -1, 0)},    // straight ahead: a = 0
        {mount + Vec3(-20, 0, 0), Vec3(-1, 0, 0)},    // the -x side: -pi/2 about z
        {mount + Vec3(20, 0, 0), Vec3(1, 0, 0)},
        {mount + Vec3(0, 20, 0), Vec3(0, 1, 0)},      // behind
        {mount + Vec3(-20, -20, 5), Vec3(-0.7071f, -0.7071f, 0)},
    };
    // The gun turns only about z: the last case, 5 above the mount, still gives a flat muzzle
    // (-0.7071, -0.7071, 0).
    for (const auto& c : cases) {
        Aim(c.at, 1, 0.0f);
        const Vec3 m = Muzzle(car->Weapons().GetWeaponNode());
        EXPECT_NEAR(m.x, c.muzzle.x, 1e-4f);
        EXPECT_NEAR(m.y, c.muzzle.y, 1e-4f);
        EXPECT_NEAR(m.z, c.muzzle.z, 1e-4f);
    }
    Aim(mount + Vec3(-20, 0, 0), 1, 0.0f);
    // A turn of a about z has quaternion z = sin(a/2); a = -pi/2 gives -sin(pi/4), about -0.7071.
    EXPECT_NEAR(car->Weapons().GetWeaponNode()->GetRotation().z, -std::sin(kPi / 4), 1e-5f) << "-pi/2 about z";
    // Aiming at the mount itself gives a zero direction, yet the rotation must stay a number.
    Aim(mount, 1, 0.0f);                          // the gun's own point: straight, no NaN
    EXPECT_FALSE(std::isnan(car->Weapons().GetWeaponNode()->GetRotation().w));
}

TEST_F(PlayerWeaponsTest, RocketElevationAndLevelShots)
{
    Arm({"rlauncher", "gauss", ""});
    const Vec3 mount = car->GetPosition() + Vec3(0, 0.6f, 2.05f);
    // Below 289/9.8 ≈ 29.49 the expected elevation is pi/2 - asin(9.8·d/289)/2; at or beyond it,
    // pi/4. Example: d = 1 gives asin(0.0339)/2 ≈ 0.0170, so 1.5708 - 0.0170 ≈ 1.5538.
    const struct { float distance; float elevation; } cases[] = {
        {29.49f, kPi / 4},
        {40.0f, kPi / 4},
        {1.0f, kPi / 2 - std::asin(9.8f / 289.0f) / 2},
        {0.01f, kPi / 2 - std::asin(9.8f * 0.01f / 289.0f) / 2},
    };
    for (const auto& c : cases) {
        spawns.clear();
        // Full charge and no recharging before each case, so every distance gets one shot from the
        // launcher's capacity of 6.
        car->Weapons().SetCharge(0, 1.0f);
        car->Weapons().SetWeaponRecharging(false);
        car->SetShot(true);
        // First a frame of delta 0 turns the gun; then a frame of 2 s passes the reload, at 0.8
        // shots a second, or 1.25 s a shot.
        Aim(mount + Vec3(0, -c.distance, 3.0f), 1, 0.0f);
        Aim(mount + Vec3(0, -c.distance, 3.0f), 1, 2.0f);
        ASSERT_EQ(Spawned("rocket1"), 1) << c.distance;
        EXPECT_NEAR(spawns[0].direction.z, c.elevation, 1e-3f) << "the elevation rides in z";
        EXPECT_NEAR(spawns[0].direction.y, -1.0f, 1e-5f);
        const Vec3 m = Muzzle(car->Weapons().GetWeaponNode());
        // atan2(z, -y) of the muzzle is its tilt above the forward -y axis, which must match the
        // elevation.
        EXPECT_NEAR(std::atan2(m.z, -m.y), c.elevation, 1e-3f) << "the gun tips up";
    }
    // After the loop, spawns holds the 0.01 case, whose elevation lies within 0.01 of straight up.
    EXPECT_LT(std::fabs(kPi / 2 - spawns[0].direction.z), 0.01f) << "very close: almost straight up";
    // Other guns shoot level at a point above the ground when the target has no body.
    car->NextWeapon();
    car->SetShot(true);
    spawns.clear();
    Aim(mount + Vec3(10, -10, 8), 1, 2.0f);
    ASSERT_EQ(Spawned("gauss1"), 1);
    // gauss is not a rocket, so its direction is a real unit vector; with no body the z part stays
    // 0 even though the target sits 8 higher.
    EXPECT_FLOAT_EQ(spawns[0].direction.z, 0.0f);
    EXPECT_NEAR(spawns[0].direction.length(), 1.0f, 1e-5f);
    const CPPtr<CPGameObject> flare = car->Weapons().GetFlare(0);
    // _41 is the x translation of flare 0's world matrix, where the shot must start.
    EXPECT_NEAR(spawns[0].position.x, flare->GetWorldMatrix()._41, 1e-4f) << "from the shown flare";
}

TEST_F(PlayerWeaponsTest, ATargetWithABodyTakesTheShotToItsHeight)
{
    CPPtr<CPPlayer> target = BuildCar(true);    // a body of the physics world
    ASSERT_TRUE(Data(target) && Data(target)->GetRigidBody());
    Arm({"gauss", "", ""});
    car->SetShot(true);
    const Vec3 mount = car->GetPosition() + Vec3(0, 0.6f, 2.05f);
    const Vec3 at(0.0f, -20.0f, 0.0f);
    Aim(at, 1, 2.0f, CPPtr<CPGameObject>(target.Get()));
    ASSERT_EQ(Spawned("gauss1"), 1);
    // The expected direction keeps the aim point's x and y but takes its height from the centre of
    // the target's bounds.
    const Vec3 d(at.x - mount.x, at.y - mount.y, target->GetBounds().GetCentre().z - mount.z);
    EXPECT_NEAR(spawns[0].direction.x, d.normalize().x, 1e-5f);
    EXPECT_NEAR(spawns[0].direction.y, d.normalize().y, 1e-5f);
    EXPECT_NEAR(spawns[0].direction.z, d.normalize().z, 1e-5f) << "the height of the target's box centre";
    EXPECT_NE(spawns[0].direction.z, 0.0f);
    // The extra car is released before TearDown.
    target.Reset();
}

TEST_F(PlayerWeaponsTest, PlasmaHangsOnTheFlareAndGuidedRocketsFlyAlong)
{
    Arm({"plasma", "ssrlauncher", ""});
    car->SetShot(true);
    Aim(kAhead, 1, 0.5f);
    ASSERT_EQ(Spawned("plazma"), 1);
    // A zero position and the fixed local forward, with the owner set: the plasma is placed
    // relative to its owner, not in world space.
    EXPECT_EQ(spawns[0].position, Vec3());
    EXPECT_EQ(spawns[0].direction, Vec3(0, -1, 0));
    EXPECT_TRUE(spawns[0].owner);
    car->NextWeapon();
    car->SetShot(true);
    // ssrlauncher fires once a second, so 1.5 s passes its reload.
    Aim(kAhead, 1, 1.5f);
    EXPECT_EQ(Spawned("srocket1"), 1);
}

TEST_F(PlayerWeaponsTest, FlameBurstsEveryFifthOfASecondHurtWhatTheFlamesTouched)
{
    Arm({"firethrower", "", ""});
    // Called before the flame bursts; the equipment test shows it also gives the car its flame
    // sound.
    ASSERT_TRUE(car->ApplyEquipment());
    CPPtr<CPGameObject> target = BoxNode("target", car->GetPosition() + Vec3(0, -6, 0));
    CPPtr<CPHitRecorder> recorder = new CPHitRecorder;
    CPHitRecorder& entity = *recorder;
    target->SetAIEntity(recorder.Get());
    level->AddStaticObject(target);
    // The tree is rebuilt after the box is added, so the flame's segment query can find it.
    level->BuildTree();

    // A particle of the car crossing the box is stopped and puts its owner in the set, once.
    SPParticle flame;
    // The segment from 3 to 8 ahead of the car crosses the box placed 6 ahead.
    flame.lastDrawPosition = car->GetPosition() + Vec3(0, -3, 0);
    flame.position = car->GetPosition() + Vec3(0, -8, 0);
    flame.life = 1.0f;
    CPPlayerWeapons::FlameParticleHit(car.Get(), &flame);
    // An age of 1000 against a life of 1 ends the particle.
    EXPECT_FLOAT_EQ(flame.age, 1000.0f);
    // A second hit by the same car on the same box does not add a second entry to the set.
    CPPlayerWeapons::FlameParticleHit(car.Get(), &flame);
    ASSERT_EQ(car->Weapons().GetFlameHits().size(), 1u);
    EXPECT_EQ(car->Weapons().GetFlameHits()[0], target);

    // The trigger brings a burst at once; the set empties at every aim call.
    g_damageFactor = 2.0f;
    car->SetShot(true);
    EXPECT_FLOAT_EQ(car->Weapons().GetFlameBurstTimer(), 0.0f);
    Aim(kAhead);
    ASSERT_EQ(entity.hits.size(), 1u);
    // firethrower damage 3 times g_damageFactor 2 gives 6.
    EXPECT_FLOAT_EQ(entity.hits[0], 3.0f * 2.0f) << "the weapon damage times the damage factor";
    EXPECT_TRUE(car->Weapons().GetFlameHits().empty());
    EXPECT_EQ(Particles("firethrower"), 1u);
    ASSERT_TRUE(car->Weapons().GetFlameSound());
    EXPECT_TRUE(car->Weapons().GetFlameSound()->IsPlaying()) << "the flame sound";
    // Touched every frame of 1/16 s: hurt at the bursts only, every 0.2 s (timer 0.1375 after
    // the first: bursts in the 3rd and 6th frames).
    for (int frame = 1; frame <= 8; ++frame) {
        CPPlayerWeapons::FlameParticleHit(car.Get(), &flame);
        Aim(kAhead);
    }
    EXPECT_EQ(entity.hits.size(), 3u);
    // A frame longer than 0.2 s bursts twice (timer 0.0375 - 0.3 + 0.2 is still below 0).
    CPPlayerWeapons::FlameParticleHit(car.Get(), &flame);
    Aim(kAhead, 1, 0.3f);
    EXPECT_EQ(entity.hits.size(), 5u);
    // The first flame particle carries the hit callback and the car as its callback object; its
    // speed is 25 for a still car, and its life lies between 0.8 and 1.1.
    const auto& desc = particles->FindType("firethrower")->GetParticles().front();
    EXPECT_EQ(desc.callback, &CPPlayerWeapons::FlameParticleHit);
    EXPECT_EQ(desc.callbackObject.Get(), static_cast<IPMMObject*>(car.Get()));
    EXPECT_NEAR(desc.velocity.length(), 25.0f, 1e-3f) << "a car standing still";
    EXPECT_GE(desc.life, 0.8f);
    EXPECT_LE(desc.life, 1.1f);

    // A flame that outlives the car's place in the level does nothing.
    level->SetPlayer(CPPtr<CPPlayer>());
    SPParticle late = flame;
    late.age = 0.0f;
    CPPlayerWeapons::FlameParticleHit(car.Get(), &late);
    EXPECT_EQ(late.age, 0.0f);
    EXPECT_TRUE(car->Weapons().GetFlameHits().empty());
    // The recorder is unhooked before the box and recorder are released.
    target->SetAIEntity(nullptr);
}

TEST_F(PlayerWeaponsTest, LaserBeamFromTheFlareFacingTheCamera)
{
    gameData->GetRealCarSettings().equipment1 = "laser";
    Arm({"mgun", "", ""});
    ASSERT_TRUE(car->ApplyEquipment());
    ASSERT_TRUE(car->Weapons().HasLaser());
    ASSERT_TRUE(car->Weapons().GetLaserNode());
    EXPECT_TRUE(car->Weapons().GetLaserNode()->IsVisible());
    // Two triangles, 0-1-2 and 0-2-3, make the beam one quad.
    EXPECT_EQ(car->Weapons().GetLaserDrawable()->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    CPPtr<CPPerspectiveCamera> eye = level->GetCamera()->GetRenderCamera();
    ASSERT_TRUE(eye);
    eye->SetEye(D3DXVECTOR3(0, 30, 40));
    // Aiming to -x with delta 0 turns the gun; the beam follows the level aim.
    Aim(Vec3(-50, 0, 0), 1, 0.0f);
    const auto& v = car->Weapons().GetLaserDrawable()->GetDrawnVertices();
    ASSERT_EQ(v.size(), 4u);
    const Vec3 p(car->Weapons().GetFlare(car->Weapons().GetFlareIndex())->GetWorldMatrix()._41,
                 car->Weapons().GetFlare(car->Weapons().GetFlareIndex())->GetWorldMatrix()._42,
                 car->Weapons().GetFlare(car->Weapons().GetFlareIndex())->GetWorldMatrix()._43);
    const Vec3 a(v[0].x, v[0].y, v[0].z), b(v[1].x, v[1].y, v[1].z), c(v[2].x, v[2].y, v[2].z),
        d(v[3].x, v[3].y, v[3].z);
    // Vertices a and d form the near edge, centred on the shown flare; b and c form the far edge,
    // 30 away. The edge a-d is 0.1 wide and at right angles to the line towards the eye, so the
    // quad faces the camera.
    EXPECT_NEAR(((a + d) * 0.5f - p).length(), 0.0f, 1e-4f) << "starts at the flare";
    EXPECT_NEAR(((b + c) * 0.5f - p).length(), 30.0f, 1e-3f);
    EXPECT_NEAR((a - d).length(), 0.1f, 1e-5f);
    EXPECT_NEAR(((b + c) * 0.5f - p).normalize().x, -1.0f, 1e-3f) << "along the level aim";
    const Vec3 toEye = Vec3(0, 30, 40) - p;
    EXPECT_NEAR((a - d).dot(toEye), 0.0f, 1e-3f) << "across the view";
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(PlayerWeaponsTest, ApplyEquipmentFitsTheSettingsByTable)
{
    const struct {
        const char* equipment;
        float repair, bullets, fireRate, damage, regeneration, analyzer;
        bool laser;
    } cases[] = {
        {"repair", 1, 1, 1, 1, 1, 0, false},
        {"bullets", 0, 1.5f, 1, 1, 1, 0, false},
        {"firerate", 0, 1, 1.25f, 1, 1, 0, false},
        {"damage", 0, 1, 1, 1.3f, 1, 0, false},
        {"regeneration", 0, 1, 1, 1, 1.5f, 0, false},
        {"analyzer", 0, 1, 1, 1, 1, 2, false},
        {"laser", 0, 1, 1, 1, 1, 0, true},
        {"bamper1", 0, 1, 1, 1, 1, 0, false},      // not an equipment key: nothing, logged
    };
    for (const auto& c : cases) {
        gameData->GetRealCarSettings().equipment1 = c.equipment;
        gameData->GetRealCarSettings().equipment2 = "";
        // A new car for each case, so one case's factors don't carry into the next. g_damageFactor
        // is global, yet the next case expects it back at 1, so ApplyEquipment must set it each
        // time.
        car = BuildCar(false);
        log.Clear();
        EXPECT_TRUE(car->ApplyEquipment());
        // Only the unknown key "bamper1" may write this log line.
        EXPECT_EQ(log.Contains(std::string("equipment '") + c.equipment + "' is none the car knows; not fitted"),
                  c.equipment == std::string("bamper1"));
        EXPECT_FLOAT_EQ(car->GetRepairRate(), c.repair) << c.equipment;
        EXPECT_FLOAT_EQ(car->GetBulletsFactor(), c.bullets) << c.equipment;
        EXPECT_FLOAT_EQ(car->GetFireRateFactor(), c.fireRate) << c.equipment;
        EXPECT_FLOAT_EQ(g_damageFactor, c.damage) << c.equipment;
        EXPECT_FLOAT_EQ(car->GetRegenerationFactor(), c.regeneration) << c.equipment;
        EXPECT_FLOAT_EQ(car->GetAnalyzerRate(), c.analyzer) << c.equipment;
        EXPECT_EQ(car->Weapons().HasLaser(), c.laser) << c.equipment;
        EXPECT_EQ(car->Weapons().GetLaserNode()->IsVisible(), c.laser) << c.equipment;
    }
    // The demo settings: mine, armour, bumper "bamper1" (the node "bumper1"), engine.
    EXPECT_TRUE(car->IsMineFitted());
    EXPECT_EQ(car->GetMineKey(), "mine_contact");
    EXPECT_FLOAT_EQ(car->GetMineCharge(), 1.0f);
    // The demo armour raises both health and maximum health to 150.
    EXPECT_FLOAT_EQ(car->GetHealth(), 150.0f);
    EXPECT_FLOAT_EQ(car->GetMaxHealth(), 150.0f);
    EXPECT_TRUE(car->FindChild("bumper1")->IsVisible());
    EXPECT_FALSE(car->FindChild("bumper_thorn")->IsVisible());
    EXPECT_FLOAT_EQ(car->GetBumperValue(), 10.0f);
    EXPECT_FLOAT_EQ(car->GetEngine().heatingRate, 0.06f);
    EXPECT_TRUE(car->Weapons().GetFlameSound()) << "fire_gun_flame.wav";
    // The thorn bumper and a second equipment; empty armour gives 100.
    SPCarSettings& s = gameData->GetRealCarSettings();
    // The key "bamper_thorn" shows the node "bumper_thorn" and hides "bumper1".
    s.bumper = "bamper_thorn";
    s.armor = "";
    s.equipment1 = "repair";
    s.equipment2 = "analyzer";
    car = BuildCar(false);
    car->ApplyEquipment();
    EXPECT_TRUE(car->FindChild("bumper_thorn")->IsVisible());
    EXPECT_FALSE(car->FindChild("bumper1")->IsVisible());
    // With armour empty, health stays at 100; both equipment slots apply, repair from the first
    // and analyzer from the second.
    EXPECT_FLOAT_EQ(car->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(car->GetRepairRate(), 1.0f);
    EXPECT_FLOAT_EQ(car->GetAnalyzerRate(), 2.0f);
}

TEST_F(PlayerWeaponsTest, UnknownKeysLeaveThePartUnfitted)
{
    SPCarSettings& s = gameData->GetRealCarSettings();
    s.equipment1 = "laser";
    s.mine = "no_mine";
    s.armor = "no_armour";
    s.bumper = "no_bumper";
    s.engine = "no_engine";
    // An empty equipment table, length 0, so every equipment key is unknown.
    gameData->ReadText(EPGameDataFile::Equipment, "", 0);   // an equipment table without "laser"
    car = BuildCar(false);
    // Kept to show that an unknown engine key leaves the heating rate as it was.
    const SPEngineInfo before = car->GetEngine();
    EXPECT_TRUE(car->ApplyEquipment());
    EXPECT_FALSE(car->Weapons().HasLaser());
    EXPECT_FALSE(car->IsMineFitted());
    EXPECT_FLOAT_EQ(car->GetHealth(), 100.0f);
    EXPECT_FALSE(car->FindChild("bumper1")->IsVisible());
    EXPECT_FALSE(car->FindChild("bumper_thorn")->IsVisible());
    EXPECT_FLOAT_EQ(car->GetBumperValue(), 0.0f);
    EXPECT_FLOAT_EQ(car->GetEngine().heatingRate, before.heatingRate);
    // Each unknown key must appear in the log in quotes.
    for (const char* key : {"'laser'", "'no_mine'", "'no_armour'", "'no_bumper'", "'no_engine'"})
        EXPECT_TRUE(log.Contains(key)) << key;
    // A weapon key the table lacks: type 9, an empty record; the gun turns and fires nothing.
    Arm({"lgun2x", "", ""});
    EXPECT_EQ(car->GetWeaponType(), CPPlayerWeapons::kNoWeaponType);
    EXPECT_EQ(car->Weapons().GetWeapon().capacity, 0);
    EXPECT_TRUE(log.Contains("'lgun2x'"));
    car->SetShot(true);
    // Three frames of 0.5 s toward -x: nothing spawns, but the gun still turns.
    Aim(Vec3(-30, 0, 0), 3, 0.5f);
    EXPECT_TRUE(spawns.empty());
    EXPECT_NEAR(Muzzle(car->Weapons().GetWeaponNode()).x, -1.0f, 1e-3f) << "the gun still turns";
    // A key of the table no type lists ("bfg"): the flare flashes, nothing flies, the charge stays.
    car->AddChild(CPPtr<CPGameObject>(new CPGameObject("bfg")));
    Arm({"bfg", "", ""});
    EXPECT_EQ(car->GetWeaponType(), CPPlayerWeapons::kNoWeaponType);
    car->SetShot(true);
    Aim(kAhead, 1, 0.5f);
    EXPECT_TRUE(spawns.empty());
    EXPECT_TRUE(car->Weapons().IsFlareShown());
    // No shot left, so the charge stays full at 1 even though the flare flashed.
    EXPECT_FLOAT_EQ(car->Weapons().GetCharge(0), 1.0f);
}

TEST_F(PlayerWeaponsTest, MissingNodesAndSoundsAreSkipped)
{
    // With no named sounds, every sound lookup in this test fails.
    audio->ClearNamedSounds();
    // A bare player with no model, so every node lookup fails and is logged.
    car = new CPPlayer;                          // no model: no weapon, flare, barrel or bumper nodes
    level->SetPlayer(car);
    gameData->GetRealCarSettings().weapon1 = "hmgun";
    gameData->GetRealCarSettings().weapon2 = "";
    car->SetCurrentSlot(0);
    car->SelectWeapon();
    EXPECT_FALSE(car->Weapons().GetWeaponNode());
    EXPECT_TRUE(log.Contains("no node 'hmgun'"));
    EXPECT_TRUE(log.Contains("flare_hmgun_03"));
    car->NextWeapon();                           // no "undo_weapon" in the table
    // The slot stays 0 when the step finds no other weapon.
    EXPECT_EQ(car->GetCurrentSlot(), 0);
    car->SetShot(true);
    Aim(kAhead, 2, 0.5f);
    EXPECT_TRUE(spawns.empty());
    EXPECT_TRUE(car->ApplyEquipment());
    EXPECT_TRUE(log.Contains("no node 'bumper1'"));
    // The gun without its flares or barrel still fires, from the gun.
    CPPtr<CPGameObject> gun = new CPGameObject("hmgun");
    car->AddChild(gun);
    // The new gun's matrices are updated first, so a shot starting from it has a world position.
    car->UpdateMatrices();
    car->SetShot(false);
    // The trigger is cleared and the weapon selected again, so the new "hmgun" node is found
    // before firing.
    car->SelectWeapon();
    car->SetShot(true);
    Aim(kAhead, 1, 0.5f);
    // One hmgun shot of cost 2 gives two bullets even with no flares or barrel.
    EXPECT_EQ(Spawned("trasser12"), 2);
}

// Shot cost 0 means free: the gun fires at its rate and its charge never falls.
TEST_F(PlayerWeaponsTest, ShotCostZeroFiresForFree)
{
    Arm({"lgun", "", ""});
    // A copy of the table row with its cost set to 0, given to the gun alone; the table itself
    // stays unchanged.
    SPWeaponInfo free = *gameData->GetWeapons().Find("lgun");
    free.shotCost = 0;
    car->Weapons().SetWeapon("lgun", free);
    car->SetShot(true);
    for (int frame = 0; frame < 8; ++frame)
        Aim(kAhead, 1, 0.25f);                   // 8 shots a second: one every frame of 1/4 s
    // At rate 8, each 0.25 s frame fires once: 8 frames, 8 shots.
    EXPECT_EQ(Spawned("trasser11"), 8) << "never stops to recharge";
    EXPECT_FLOAT_EQ(car->Weapons().GetCharge(0), 1.0f);
    EXPECT_FALSE(car->Weapons().IsWeaponRecharging());
}

TEST_F(PlayerWeaponsTest, ZeroCapacityCostOrRateNeverFires)
{
    // The car is built before the loop, so Arm reuses it and the added gun nodes stay on it.
    car = BuildCar(false);
    // zerocap has capacity 0, zerocost's row has a cost of -1, unlike the free cost of 0 above,
    // and zerorate has rate 0.
    for (const char* key : {"zerocap", "zerocost", "zerorate"}) {
        car->AddChild(CPPtr<CPGameObject>(new CPGameObject(key)));   // a gun to turn
        log.Clear();
        Arm({key, "", ""});
        car->SetShot(true);
        Aim(kAhead, 3, 0.5f);
        EXPECT_TRUE(spawns.empty()) << key;
        // Neither the charge may turn NaN nor the reload timer infinite from the zero number.
        EXPECT_FALSE(std::isnan(car->Weapons().GetCharge(0))) << key;
        EXPECT_FALSE(std::isinf(car->Weapons().GetWeaponReloadTimer())) << key;
        int lines = 0;
        for (const std::string& line : log.Lines())
            lines += line.find("does not fire") != std::string::npos ? 1 : 0;
        // Three frames but one line: the refusal is logged once per selected weapon, not every
        // frame.
        EXPECT_EQ(lines, 1) << key << ": one log line";
    }
}

TEST_F(PlayerWeaponsTest, SetShotByTable)
{
    Arm({"firethrower", "", ""});
    const struct { int slot; bool recharging; bool on; bool expected; } cases[] = {
        {0, false, true, true},
        {0, true, true, false},                  // blocked
        {-1, false, true, false},                // no slot
        {0, false, false, false},
    };
    for (const auto& c : cases) {
        car->SetShot(false);
        // A frame of 0.3 s with the trigger off leaves the burst timer above 0, so a granted
        // trigger shows up as the reset to 0.
        Aim(kAhead, 1, 0.3f);                    // the burst timer runs
        // Slot -1 means no weapon, so the trigger is refused.
        car->SetCurrentSlot(c.slot);
        car->Weapons().SetWeaponRecharging(c.recharging);
        car->SetShot(c.on);
        EXPECT_EQ(car->Weapons().IsWeaponTriggered(), c.expected) << c.slot << c.recharging << c.on;
        if (c.expected) {
            EXPECT_FLOAT_EQ(car->Weapons().GetFlameBurstTimer(), 0.0f) << "the flame bursts at once";
        } else {
            EXPECT_GT(car->Weapons().GetFlameBurstTimer(), 0.0f);
        }
    }
}

TEST_F(PlayerWeaponsTest, TheDemoCarFitsDrivesFiresItsWeaponsAndDropsAMine)
{
    // Reloading replaces the test rows with the demo weapon table.
    gameData->Load();                            // the demo weapon table back
    const SPCarSettings& demo = gameData->GetRealCarSettings();
    car = BuildCar(true);
    level->SetPlayer(car);
    int first = -1;
    // The same lowest non-empty slot choice as Arm, made from the demo setting strings.
    for (int i = 2; i >= 0; --i)
        first = (i == 0 ? demo.weapon1 : i == 1 ? demo.weapon2 : demo.weapon3).empty() ? first : i;
    car->SetCurrentSlot(first);
    car->SelectWeapon();
    ASSERT_TRUE(car->ApplyEquipment());
    ASSERT_EQ(car->GetCurrentSlot(), 0);
    EXPECT_EQ(car->Weapons().GetWeaponKey(), "lgun");
    EXPECT_TRUE(car->IsMineFitted());
    EXPECT_TRUE(car->Weapons().HasLaser());
    car->SetCarParams(1.0f, 0.0f);
    // The level starts with its start time before it is updated.
    level->SetTimeLeft(CPLevel::kStartTime);
    std::vector<std::string> fired;
    for (int weapon = 0; weapon < 2; ++weapon) {
        spawns.clear();
        car->SetShot(true);
        for (int frame = 0; frame < 8; ++frame) {           // half a second
            g_frameDelta = kFrame;                          // the level's frame: the car, then its speed
            // The physics step runs before the level update in each frame.
            physics->Execute();
            level->Update();
            car->AimWeapon(&kAhead, CPPtr<CPGameObject>());
        }
        const float rate = car->Weapons().GetWeapon().fireRate;
        // Half a second at fireRate shots a second gives rate × 0.5 shots, give or take one at the
        // edges of the frames.
        EXPECT_NEAR(float(Spawned("trasser11")), rate * 0.5f, 1.0f) << car->Weapons().GetWeaponKey() << " at its rate";
        fired.push_back(car->Weapons().GetWeaponKey());
        car->NextWeapon();
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"lgun", "mgun"}));
    EXPECT_EQ(car->Weapons().GetWeaponKey(), "lgun") << "two weapons: back to the first";
    // The mine trigger then one frame must drop exactly one contact mine.
    car->SetMineShot(true);
    Frame();
    EXPECT_EQ(Spawned("mine_contact"), 1);
    EXPECT_GT(Count("spawn:trasser11"), 0);
    EXPECT_GT(Count(kInterface), 0);
    EXPECT_GT(Particles("gilze"), 0u);
}
