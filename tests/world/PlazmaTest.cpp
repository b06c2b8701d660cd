// The plasma charge and bolt on a code-built level: the charge's timeline, following and firing
// along its turning owner, its atlas, no owner, refused data; the bolt's push and damage, range,
// side matrix and square; the demo table through the real kinds.
#include "ShotLevelFixture.h"

#include "support/VecExpect.h"
#include "world/shots/PGauss.h"
#include "world/shots/PPlazma.h"
#include "world/shots/PSPlazma.h"
#include "world/shots/PStreakQuad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// lifetime; radius; sprites; layer; texture; effect; sprite size; columns; rows; frame time;
// shot; sound
constexpr const char* kChargeLine = "2;1;4;3;plazma_charge.tga;particle_light.fx;0.5;4;2;0.1;bolt;none";
// side; speed; damage; half size; texture; effect; layer; five spare; hit effect; sound
std::string BoltLine(const char* side)
{
    // Speed 64, damage 15, half size 0.5 and hit effect "hit" are what the bolt tests check. At
    // the fixture's default frame a bolt goes one unit per frame, as the range test's numbers show
    // (150 frames carry it from x -100 to 50).
    return std::string(side) + ";64;15;0.5;plazma.tga;particle_light.fx;24;0;0;0;0;0;hit;none";
}

// D3DX matrices are row-major with the translation in the fourth row.
Vec3 Translation(const D3DXMATRIX& m) { return Vec3(m._41, m._42, m._43); }
Vec3 At(const SPVertex& v) { return Vec3(v.x, v.y, v.z); }

// The texture rectangle a sprite shows (left, top of its first corner).
std::pair<float, float> Corner(CPSprite& sprite)
{
    // FillBuffers writes four corners and six indices from index 0, so fixed arrays of that size
    // take one sprite.
    SPVertex v[4];
    uint16_t indices[6];
    sprite.FillBuffers(v, indices, 0);
    // The first corner's u and v are the left and top of the atlas cell the sprite shows.
    return {v[0].u, v[0].v};
}

class PlazmaTest : public ShotLevelFixture {
protected:
    void SetUp() override
    {
        ShotLevelFixture::SetUp();
        // The charge line's shot field names "bolt". A recording prototype under that name makes
        // every bolt a charge fires show up in SpawnsOf("bolt").
        ASSERT_TRUE(weapons->DefinePrototype("bolt", CPRecordingShot::kKeyword, CPShot::kNoSound));
        Define("charge", "plazma", kChargeLine);
        Define("player_bolt", "s_plazma", BoltLine("player"));
        Define("enemy_bolt", "s_plazma", BoltLine("enemy"));
        // An unrotated owner at (5, 0, 1): its -Y is world -Y, so a charge spawned on it points
        // down the range.
        flare = new CPGameObject("flare");
        flare->SetPosition(Vec3(5, 0, 1));
        // The charge reads the owner's world matrix, so the position must be pushed into the
        // matrices before any update.
        flare->UpdateMatrices();
    }
    CPPlazma* Charge(const Vec3& at, CPPtr<CPGameObject> owner)
    {
        const Vec3 down(0, -1, 0);
        // The offset and direction are given in the owner's frame. The value -1 is passed on to
        // whatever the charge fires.
        weapons->Spawn("charge", &at, &down, -1.0f, owner, nullptr);
        // This takes the newest live shot to be the one just spawned.
        return static_cast<CPPlazma*>(weapons->GetLiveShots().back().Get());
    }

    CPPtr<CPGameObject> flare;
};

} // namespace

TEST_F(PlazmaTest, AChargeGathersFadesInAndFiresAfterItsLifetimeFromWhereItIsThen)
{
    CPPlazma* charge = Charge(Vec3(), flare);
    ASSERT_EQ(charge->GetSprites().size(), 4u);
    const struct {
        int      frames;     // updates so far, 0.25 s each
        float    radius;
        D3DCOLOR colour;
    } timeline[] = {{1, 1.0f, 0x00FFFFFF}, {5, 0.5f, 0x80FFFFFF}, {8, 0.125f, 0xE0FFFFFF}};
    int done = 0;
    for (const auto& t : timeline) {
        for (; done < t.frames; ++done)
            Frame(0.25f);
        ASSERT_EQ(weapons->GetLiveShots().size(), 1u) << "alive after " << t.frames;
        const Vec3 centre = Translation(charge->GetWorldMatrix());
        ExpectNear(centre, Vec3(5, 0, 1), "on the owner", 1e-5f);
        for (const CPPtr<CPGameObject>& child : charge->GetChildren())
            EXPECT_NEAR((Translation(child->GetWorldMatrix()) - centre).length(), t.radius, 1e-4f)
                << "update " << t.frames;
        for (const CPPtr<CPSprite>& sprite : charge->GetSprites())
            EXPECT_EQ(sprite->GetColour(), t.colour) << "update " << t.frames;
    }
    // 8 × 0.25 is exact in binary floating point, so an exact comparison holds.
    EXPECT_EQ(charge->GetElapsed(), 2.0f);
    EXPECT_TRUE(SpawnsOf("bolt").empty()) << "elapsed reached 2 in the eighth update";
    // The owner moves before the ninth update, the one that fires. The bolt leaves from the new
    // place, so the charge follows its owner before it fires.
    flare->SetPosition(Vec3(7, 3, 1));           // the charge goes along in its last update
    flare->UpdateMatrices();
    Frame(0.25f);
    const std::vector<SPSpawn> bolts = SpawnsOf("bolt");
    ASSERT_EQ(bolts.size(), 1u);
    ExpectNear(bolts[0].position, Vec3(7, 3, 1), "from the charge's current centre", 1e-5f);
    ExpectNear(bolts[0].direction, Vec3(0, -1, 0), "the owner's direction");
    EXPECT_EQ(bolts[0].value, -1.0f) << "the bolt deals its own damage";
    // Firing removes the charge from the live shots in that same update.
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_FALSE(charge->GetAttached()) << "a finished charge keeps nothing of its owner";
}

TEST_F(PlazmaTest, AChargeFollowsItsTurningOwnerAndFiresAlongItsFinalDirection)
{
    // The charge hangs one unit along the flare's -Y, in the flare's frame.
    Charge(Vec3(0, -1, 0), flare);               // one unit ahead of the flare, in its frame
    Frame(0.5f);
    D3DXQUATERNION turn;
    const D3DXVECTOR3 z(0, 0, 1);
    // A quarter turn about +Z takes (0, -1, 0) to (1, 0, 0). The charge then sits at (5, 0, 1) +
    // (1, 0, 0) = (6, 0, 1) and points along +X.
    D3DXQuaternionRotationAxis(&turn, &z, 1.5707963f);
    flare->SetRotation(turn);                    // -Y of the flare now looks along +X
    flare->UpdateMatrices();
    for (int i = 0; i < 4; ++i)
        Frame(0.5f);
    const std::vector<SPSpawn> bolts = SpawnsOf("bolt");
    ASSERT_EQ(bolts.size(), 1u);
    ExpectNear(bolts[0].position, Vec3(6, 0, 1), "ahead of the turned flare", 1e-5f);
    ExpectNear(bolts[0].direction, Vec3(1, 0, 0), "the final direction", 1e-5f);
}

TEST_F(PlazmaTest, TheAtlasRunsRowByRowAndWrapsAfterItsLastFrame)
{
    CPPlazma* charge = Charge(Vec3(), flare);
    ASSERT_EQ(charge->GetFrameCount(), 8);
    std::vector<int> shown;
    for (int update = 0; update < 10; ++update) {
        // Starting at 0.05 puts every later start time in the middle of a 0.1 s cell (0.05, 0.15,
        // ...), never on a cell boundary where rounding could pick either neighbour.
        Frame(update == 0 ? 0.05f : 0.1f);       // elapsed 0, 0.05, 0.15, ...: away from the edges
        const auto [u, v] = Corner(*charge->GetSprites()[0]);
        // A cell's index is column + 4 × row. Column is u × 4 and row is v × 2, so u 0.25, v 0.5
        // gives 1 + 4 = 5.
        shown.push_back(int(std::lround(u * 4)) + 4 * int(std::lround(v * 2)));
        EXPECT_EQ(Corner(*charge->GetSprites()[3]), Corner(*charge->GetSprites()[0])) << "all sprites alike";
    }
    // At 0.85 s the cell is 8, and 8 mod 8 cells gives 0.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 0})) << "0.85 s wraps to frame 0";
}

TEST_F(PlazmaTest, AChargeWithoutAnOwnerEndsWithoutFiring)
{
    // With no owner the charge ends in its first update and fires nothing.
    Charge(Vec3(), CPPtr<CPGameObject>());
    Frame(0.25f);
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    EXPECT_TRUE(SpawnsOf("bolt").empty());
}

TEST_F(PlazmaTest, AClonedChargeHasItsOwnSprites)
{
    CPPlazma* first = Charge(Vec3(), flare);
    CPPlazma* second = Charge(Vec3(), flare);
    // The pool's front entry is taken as the prototype the spawns were cloned from.
    const auto* prototype = static_cast<CPPlazma*>(weapons->FindPool("charge")->front().Get());
    ASSERT_EQ(second->GetSprites().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(first->GetSprites()[i], second->GetSprites()[i]);
        EXPECT_NE(first->GetSprites()[i], prototype->GetSprites()[i]);
        // Each sprite belongs to the child at the same index of its own charge.
        EXPECT_EQ(first->GetSprites()[i]->GetOwner(), first->GetChildren()[i].Get());
    }
}

TEST_F(PlazmaTest, ChargeDataThatWouldDivideByZeroIsRefused)
{
    // Each line differs from a valid charge line in one field only.
    const char* bad[] = {
        "2;1;4;3;t.tga;e.fx;0.5;0;2;0.1;bolt;none",    // no columns
        "2;1;4;3;t.tga;e.fx;0.5;4;0;0.1;bolt;none",    // no rows
        "0;1;4;3;t.tga;e.fx;0.5;4;2;0.1;bolt;none",    // lifetime 0
        "2;1;4;3;t.tga;e.fx;0.5;4;2;-1;bolt;none",     // frame time below 0
        "2;1;-4;3;t.tga;e.fx;0.5;4;2;0.1;bolt;none",   // sprite count below 0
    };
    for (const char* line : bad) {
        // The log is cleared so that Contains sees only the message for this line.
        log.Clear();
        EXPECT_FALSE(weapons->DefinePrototype("bad", "plazma", line)) << line;
        EXPECT_TRUE(log.Contains("line refused")) << line;
        // A refused line leaves no pool behind under its name.
        EXPECT_EQ(weapons->FindPool("bad"), nullptr) << line;
    }
}

TEST_F(PlazmaTest, ABoltPushesWhatHasABodyDamagesItAndEnds)
{
    const CPPtr<CPGameObject> rigid = Crate("rigid", Vec3(0, 10, 1));
    // The 0.0f argument makes a crate without a body, which takes damage but is not pushed.
    const CPPtr<CPGameObject> noBody = Crate("no_body", Vec3(10, 10, 1), 0.0f);
    for (const CPPtr<CPGameObject>& target : {rigid, noBody}) {
        // Spawns are cleared so that the hit effects counted belong to this target alone.
        spawns.clear();
        // The bolt starts 4.5 below the centre, and the face it hits is 1 below the centre.
        const Vec3 at = target->GetPosition() - Vec3(0, 4.5f, 0);
        Fire("player_bolt", at, Vec3(0, 1, 0), 7.0f);
        EXPECT_EQ(Run(), 4) << target->GetName() << ": ends at its hit";
        // The damage is the line's 15, not the launch value 7.
        EXPECT_EQ(Commands(target), std::vector<std::string>{"damage 15.000000"}) << "its own damage";
        const std::vector<SPSpawn> effects = SpawnsOf("hit");
        ASSERT_EQ(effects.size(), 1u);
        ExpectNear(effects[0].position, target->GetPosition() - Vec3(0, 1, 0), "at the hit point", 1e-4f);
        // The effect's direction is the hit face's normal, turned toward the shooter.
        ExpectNear(effects[0].direction, Vec3(0, -1, 0), "along the face");
        EXPECT_EQ(effects[0].value, 7.0f) << "the launch value goes on to the effect";
    }
    // The push is an impulse of 150 along the flight, so the velocity is 150 divided by the body's
    // mass.
    EXPECT_NEAR(Velocity(rigid).y, 150.0f / BodyMass(rigid), 1e-3f) << "150 along the flight";
    EXPECT_NEAR(Velocity(rigid).x, 0.0f, 1e-4f);
}

TEST_F(PlazmaTest, ABoltEndsBeyond150PointingUp)
{
    auto* bolt = static_cast<CPSPlazma*>(Fire("player_bolt", Vec3(-100, 50, 5), Vec3(1, 0, 0)));
    ASSERT_NE(bolt, nullptr);
    for (int frame = 1; frame <= 150; ++frame)
        Frame();
    // After 150 frames at one unit each the bolt is centred at x 50 and still flies. The next
    // frame ends it.
    ASSERT_EQ(weapons->GetLiveShots().size(), 1u) << "exactly 150 flies on";
    const std::vector<SPVertex>& v = bolt->GetSquare()->GetDrawnVertices();
    ExpectNear((At(v[0]) + At(v[2])) * 0.5f, Vec3(50, 50, 5), "centred on the bolt", 1e-4f);
    // Corner 1 is the front and corner 0 the back, so their difference is 2 × 0.5 along +X.
    // Corners 0 and 3 span the unit width across.
    ExpectNear(At(v[1]) - At(v[0]), Vec3(1, 0, 0), "front minus back: 2 x half size along the flight", 1e-4f);
    EXPECT_NEAR((At(v[0]) - At(v[3])).length(), 1.0f, 1e-4f);
    EXPECT_EQ(v[1].u, 0.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
    const std::vector<SPSpawn> effects = SpawnsOf("hit");
    ASSERT_EQ(effects.size(), 1u);
    // A bolt that runs out of range with nothing hit spawns its effect at its last place, x 51,
    // with the direction +Z.
    ExpectNear(effects[0].position, Vec3(51, 50, 5), "where it ends", 1e-3f);
    ExpectNear(effects[0].direction, Vec3(0, 0, 1), "pointing up");
}

TEST_F(PlazmaTest, EachSideOfBoltHitsWhatItsQueryFinds)
{
    const CPPtr<CPGameObject> enemy = Enemy("enemy", Vec3(0, 10, 1));
    const CPPtr<CPGameObject> other = Enemy("other", Vec3(20, 0, 1));
    // The fixture's car, wrapped so it can be compared with the other targets.
    const CPPtr<CPGameObject> player(car.Get());
    const struct {
        const char*         shot;
        Vec3                start, direction;
        CPPtr<CPGameObject> damaged;
    } cases[] = {
        {"player_bolt", {0, -10, 1}, {0, 1, 0}, enemy},    // past its own car
        {"enemy_bolt", {0, -10, 1}, {0, 1, 0}, player},    // the car
        {"enemy_bolt", {10, 0, 1}, {1, 0, 0}, other},      // another enemy, damaged too
    };
    for (const auto& c : cases) {
        Fire(c.shot, c.start, c.direction);
        Run();
        for (const CPPtr<CPGameObject>& target : {player, enemy, other})
            EXPECT_EQ(Damaged(Commands(target)), target == c.damaged) << c.shot << " -> " << target->GetName();
    }
}

TEST_F(PlazmaTest, WithoutALevelABoltFinishesAtOnce)
{
    ASSERT_NE(Fire("player_bolt", Vec3(50, 50, 1), Vec3(1, 0, 0)), nullptr);
    // With the level gone, a bolt has nothing to query and ends on the next frame.
    level.reset();
    Frame();
    EXPECT_TRUE(weapons->GetLiveShots().empty());
}

// The demo table through the real kinds: every keyword has its kind, and every shot of these
// kinds fires.
TEST_F(PlazmaTest, EveryKindOfTheDemoTableIsRegisteredAndItsBeamAndPlasmaFire)
{
    std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/Data/weapons.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    log.Clear();
    // The demo file is loaded with the real kinds registered, and each unknown keyword is logged
    // as `no kind "X"`.
    weapons->LoadText(text.str().data(), int(text.str().size()));
    std::set<std::string> unregistered;
    const std::string mark = "no kind \"";
    for (const std::string& line : log.Lines()) {
        const size_t at = line.find(mark);
        if (at != std::string::npos)
            unregistered.insert(line.substr(at + mark.size(), line.find('"', at + mark.size()) - at - mark.size()));
    }
    // gtest builds the message only when the expectation fails, and then the set has at least one
    // name for begin() to give.
    EXPECT_TRUE(unregistered.empty()) << *unregistered.begin();

    ASSERT_NE(weapons->FindPool("gauss1"), nullptr);
    EXPECT_NE(dynamic_cast<CPGauss*>(weapons->FindPool("gauss1")->front().Get()), nullptr);
    for (const char* bolt : {"plazma_shot1", "plazma_shot2"}) {
        ASSERT_NE(weapons->FindPool(bolt), nullptr) << bolt;
        EXPECT_NE(dynamic_cast<CPSPlazma*>(weapons->FindPool(bolt)->front().Get()), nullptr) << bolt;
    }
    // BuildTree puts the wall into the tree that the shots' level queries search.
    const CPPtr<CPGameObject> wall = Scenery("wall", Vec3(0, 20, 1), Vec3(10, 1, 5));
    BuildTree();
    const Vec3 ahead(0, 1, 0), from(0, 2, 1);
    // The beam and the enemy's bolt both start at (0, 2, 1) along +Y toward the wall, with no
    // owner.
    weapons->Spawn("gauss1", &from, &ahead, -1.0f, CPPtr<CPGameObject>(), nullptr);
    weapons->Spawn("plazma_shot2", &from, &ahead, -1.0f, CPPtr<CPGameObject>(), nullptr);
    D3DXQUATERNION half;
    const D3DXVECTOR3 z(0, 0, 1);
    // A half turn about +Z makes the flare's -Y point along +Y, toward the wall.
    D3DXQuaternionRotationAxis(&half, &z, 3.1415927f);
    flare->SetRotation(half);                    // the flare's -Y looks along +Y, at the wall
    flare->SetPosition(Vec3(0, 2, 1));
    flare->UpdateMatrices();
    const Vec3 none;
    const Vec3 down(0, -1, 0);
    weapons->Spawn("plazma", &none, &down, -1.0f, flare, nullptr);
    Run(1000);
    // The order is the order the hits land: the beam, then the enemy's bolt, then the bolt the
    // charge fires once its lifetime is over.
    EXPECT_EQ(Commands(wall), (std::vector<std::string>{"damage 80.000000", "damage 8.000000", "damage 25.000000"}))
        << "the beam first, the enemy's bolt, then the charge's bolt";
    // A second entry in the bolt's pool shows that the charge's shot went through that prototype.
    EXPECT_EQ(weapons->FindPool("plazma_shot1")->size(), 2u) << "the charge fired its bolt";
    EXPECT_GE(weapons->FindPool("sparks2")->size(), 2u) << "their hit effect spawned";
}
