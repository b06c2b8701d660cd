// The level's load: record kinds, the sun, the default starts, rotations, moving against static
// objects, damaged and missing files, and the car it builds.
#include "LevelRunFixture.h"

#include "PGeometryWriter.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "scene/PLevelShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using LevelLoadTest = LevelRunFixture;

// Sums the parked objects over every cell of the parking grid, taking the cell count as columns
// times rows; a grid with no columns, as when no header was read, gives zero.
size_t CountParked(const CPLevel& level)
{
    const CPParkingGrid& grid = level.GetParkingGrid();
    size_t n = 0;
    for (int cell = 0; cell < grid.GetColumns() * grid.GetRows(); ++cell)
        n += grid.GetParked(cell).size();
    return n;
}

// Copies four bytes at the offset into a float in the machine's byte order; offset plus 4 must lie
// within bytes.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float v = 0.0f;
    std::memcpy(&v, &bytes[offset], 4);
    return v;
}

}   // namespace

// Builds one level holding every record kind and checks where each lands: the car start, the
// sources map, the checkpoint route, the parking grid or the static tree.
TEST_F(LevelLoadTest, EachRecordKindIsBuiltByItsBaseName)
{
    SPLevelSource source = Plain();
    // Drops the records Plain() starts with, so the level holds only the records added below.
    source.records.clear();
    // The car's quaternion (0, 0, 0.6, 0.8) has unit length, since 0.36 + 0.64 = 1, and is
    // expected back unchanged.
    SPLevelRecord& car = source.Add("player3", 5.0f, 6.0f, 9.0f);
    car.qz = 0.6f;
    car.qw = 0.8f;
    source.Add("player_a", 10.0f, 10.0f, 0.0f);     // an ordinary object (the fallback model)
    source.Add("Chk1a", 12.0f, 10.0f, 0.0f);        // case counts: an object too
    source.Add("src_tank1", 1.0f, 2.0f, 0.0f);
    source.Add("src_tank2", 3.0f, 4.0f, 0.0f);      // same key: the later one wins
    source.Add("src_north1", -5.0f, 7.0f, 0.0f);
    source.Add("chk1_a", 20.0f, 0.0f, 0.0f);
    source.Add("chk12", 30.0f, 0.0f, 0.0f);         // base "chk": no number
    source.Add("chk-3_b", 40.0f, 0.0f, 0.0f);
    source.Add("chk99999999999_c", 45.0f, 0.0f, 0.0f);   // beyond the int range: refused
    source.Add("crate1", -20.0f, -20.0f, 0.8f);     // moving: parked
    source.Add("crate2", -30.0f, -20.0f, 0.8f);
    source.Add("tree1", -40.0f, 30.0f, 0.0f);       // static
    WriteLevel("kinds", source);
    CPLevel* level = Load("kinds");

    EXPECT_EQ(level->GetCarStart(), Vec3(5.0f, 6.0f, 2.5f)) << "the file's z is not used";
    EXPECT_EQ(level->GetPlayer()->GetPosition().z, 2.5f);
    EXPECT_EQ(level->GetCarStartRotation(), D3DXQUATERNION(0.0f, 0.0f, 0.6f, 0.8f)) << "the car's is not conjugated";
    // "src_tank1" and "src_tank2" share the key "tank", so three src records make two entries, and
    // tank keeps the second record's (3, 4, 0).
    EXPECT_EQ(level->GetSources().size(), 2u);
    ASSERT_NE(level->GetSources().Find("tank"), nullptr);
    EXPECT_EQ(*level->GetSources().Find("tank"), Vec3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(*level->GetSources().Find("north"), Vec3(-5.0f, 7.0f, 0.0f));

    std::vector<std::pair<std::string, int>> checkpoints;
    for (const SPLevelCheckpoint& c : level->GetCheckpointRoute().GetCheckpoints())
        checkpoints.push_back({c.numberText, c.number});
    // Route order follows record order: chk1_a gives ("1", 1), chk12 gives ("", 0) and chk-3_b
    // gives ("-3", -3); the out-of-range record adds no entry.
    const std::vector<std::pair<std::string, int>> expected = {{"1", 1}, {"", 0}, {"-3", -3}};
    EXPECT_EQ(checkpoints, expected);
    EXPECT_TRUE(log.Contains("checkpoint \"chk99999999999_c\": its number 99999999999 lies beyond the int range"));
    for (const SPLevelCheckpoint& c : level->GetCheckpointRoute().GetCheckpoints())
        EXPECT_FALSE(c.object->IsVisible()) << "a checkpoint starts hidden";

    // Both crates sit at z 0.8 and are moving, so they go to the grid; the active list stays empty
    // until an area update wakes something.
    EXPECT_EQ(CountParked(*level), 2u) << "the crates wait in the grid";
    EXPECT_TRUE(level->GetActiveObjects().empty()) << "nothing is awake yet";
    // The tree holds the static objects: player_a and Chk1a (fallback models), the tree, fog, land.
    std::vector<CPPtr<CPGameObject>> objects = level->GetRootBranch()->GetObjects();
    // player_a and Chk1a are matched by position, not by name, since their objects are built from
    // the fallback model.
    int trees = 0, others = 0;
    for (const auto& o : objects) {
        trees += o->GetName() == "tree";
        others += o->GetPosition() == Vec3(10.0f, 10.0f, 0.0f) || o->GetPosition() == Vec3(12.0f, 10.0f, 0.0f);
    }
    EXPECT_EQ(trees, 1);
    EXPECT_EQ(others, 2) << "player_a and Chk1a are level objects";
}

TEST_F(LevelLoadTest, TheCarIsTheJeepNamedPlayerWithBodyControllerAndCameraYaw)
{
    WriteLevel("car", Plain());
    CPLevel* level = Load("car");
    CPPtr<CPPlayer> car = level->GetPlayer();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->GetName(), "PLAYER");
    // The "fr" node may be a direct child or deeper in the copied model, so either lookup counts.
    EXPECT_TRUE(car->GetChild("fr") || car->FindChild("fr")) << "a copy of the jeep";
    CPPhysicData* data = CPPhysicData::For(car.Get());
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->GetRigidBody(), nullptr);
    EXPECT_NE(CPCar::Of(car.Get()), nullptr);
    EXPECT_TRUE(data->GetControllerRequest());
    // Heading 90: the nose (local -y) points along +x, and so does the camera.
    const Vec3 f = CPLevel::ForwardAxis(*car);
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(level->GetCamera()->GetYaw(), 0.0f, 1e-3f);
    EXPECT_EQ(level->GetCamera()->GetDistance(), 30.0f);
    // -1 is the slot when every weapon entry in the settings is empty.
    EXPECT_EQ(car->GetCurrentSlot(), -1) << "no weapon in the active settings";
}

TEST_F(LevelLoadTest, APausedGameStillGetsTheCarsBodyAndController)
{
    WriteLevel("paused", Plain());
    // Stopping the timer first makes the load run while the game is paused.
    timer->Stop();
    ASSERT_TRUE(timer->IsStopped());
    CPLevel* level = Load("paused");
    CPPhysicData* data = CPPhysicData::For(level->GetPlayer().Get());
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->GetRigidBody(), nullptr);
    EXPECT_NE(CPCar::Of(level->GetPlayer().Get()), nullptr);
}

TEST_F(LevelLoadTest, TheFirstWeaponSlotThatIsNotEmptyIsTaken)
{
    // Only the second entry is set, so the first, empty one is skipped and the slot index, counted
    // from 0, is 1.
    gameData->GetRealCarSettings().weapon2 = "mgun";
    WriteLevel("slot", Plain());
    EXPECT_EQ(Load("slot")->GetPlayer()->GetCurrentSlot(), 1);
}

TEST_F(LevelLoadTest, TheSunComesFromTheRecordOrTheDefault)
{
    struct Case {
        int   lights;
        bool  hasSun;
        float r, g, b;
        Vec3  direction;
    };
    // Normalising (0.3, 0.4, -1) divides by sqrt(1.25), about 1.118.
    const Vec3 fallback = Vec3(0.3f, 0.4f, -1.0f).normalize();
    const Vec3 authored = Vec3(-0.5f, 0.25f, -1.0f).normalize();
    // Colour channels are divided by 256, not 255: 255 gives about 0.996 and 128 gives 0.5. With
    // no sun record each channel is 0.75.
    const Case cases[] = {
        {0, false, 0.75f, 0.75f, 0.75f, fallback},                   // L = 0: the default sun
        {1, true, 255 / 256.0f, 128 / 256.0f, 0.0f, authored},       // channels / 256
        {3, true, 255 / 256.0f, 128 / 256.0f, 0.0f, authored},       // two lights skipped
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lights);
        SPLevelSource source = Plain();
        source.hasSun = c.hasSun;
        // The light count comes before the sun record in the file, so a count of 3 means two other
        // lights are read past first.
        source.lightCount = c.lights;
        source.sunRed = 255;
        source.sunGreen = 128;
        source.sunBlue = 0;
        source.sunX = -0.5f;
        source.sunY = 0.25f;
        source.sunZ = -1.0f;
        source.Add("crate1", 20.0f, 20.0f, 0.8f);
        const std::string name = "sun" + std::to_string(i++);
        WriteLevel(name, source);
        CPLevel* level = Load(name);
        const D3DLIGHT9& sun = level->GetSunLight();
        EXPECT_EQ(sun.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_FLOAT_EQ(sun.Diffuse.r, c.r);
        EXPECT_FLOAT_EQ(sun.Diffuse.g, c.g);
        EXPECT_FLOAT_EQ(sun.Diffuse.b, c.b);
        EXPECT_FLOAT_EQ(sun.Specular.g, c.g);
        EXPECT_EQ(sun.Range, 10000.0f);
        EXPECT_NEAR(sun.Direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(sun.Direction.y, c.direction.y, 1e-5f);
        EXPECT_NEAR(sun.Direction.z, c.direction.z, 1e-5f);
        EXPECT_EQ(CountParked(*level), 1u) << "the object count is found after the lights";
        // The shadow matrix flattens onto z = 0 along the sun.
        D3DXVECTOR3 top(0.0f, 0.0f, 4.0f), flat;
        // A point 4 above the ground is pushed along the sun onto z = 0. Normalisation cancels in
        // dx / -dz: the authored sun gives -0.5 / 1, so x = -2; the fallback gives 0.3 / 1, so x =
        // 1.2.
        D3DXVec3TransformCoord(&flat, &top, &g_levelShadowMatrix);
        EXPECT_NEAR(flat.z, 0.0f, 1e-4f);
        EXPECT_NEAR(flat.x, 4.0f * c.direction.x / -c.direction.z, 1e-3f);
        // Each case loads a new level, so the previous one is deleted first.
        CPLevel::DeleteLevel();
    }
}

TEST(LevelWriter, TheSunsDirectionGoesIntoTheMatrixWithMixedSigns)
{
    SPLevelSource source;
    source.width = source.depth = 100.0f;
    source.hasSun = true;
    source.sunRed = 0x12;
    source.sunGreen = 0x34;
    source.sunBlue = 0x56;
    source.sunX = 0.0f;
    source.sunY = 0.6f;
    source.sunZ = -0.8f;
    const std::vector<uint8_t> bytes = CPLevelWriter::Bytes(source);
    // The bytes are a 20-byte header, a 52-byte sun record (colour, then 12 floats from offset 24)
    // and a 4-byte object count, with no records after it.
    ASSERT_EQ(bytes.size(), 20u + 52u + 4u);
    // Read in little-endian order, byte 20 is blue (0x56), byte 21 green (0x34) and byte 22 red
    // (0x12), so together they give 0x123456.
    EXPECT_EQ(bytes[20] | bytes[21] << 8 | bytes[22] << 16, 0x123456);
    // A width of 100 is stored at header offset 8 as its half, 50.
    EXPECT_FLOAT_EQ(FloatAt(bytes, 8), 50.0f) << "half width";
    // Floats 2, 6 and 10 of the sun block hold the direction: dx as it is, dy and dz negated, so
    // 0.6 becomes -0.6 and -0.8 becomes 0.8.
    EXPECT_FLOAT_EQ(FloatAt(bytes, 24 + 2 * 4), 0.0f) << "m20 = dx";
    EXPECT_FLOAT_EQ(FloatAt(bytes, 24 + 6 * 4), -0.6f) << "m21 = -dy";
    EXPECT_FLOAT_EQ(FloatAt(bytes, 24 + 10 * 4), 0.8f) << "m22 = -dz";
}

TEST_F(LevelLoadTest, TheDefaultStartDependsOnTheLevelsName)
{
    // level22 starts in level3's corner, not level2's.
    const std::pair<const char*, Vec3> cases[] = {{"level2", Vec3(-100, -100, 2.5f)}, {"level6", Vec3(-100, -100, 2.5f)},
                                                  {"level7", Vec3(100, -100, 2.5f)},  {"level9", Vec3(100, -100, 2.5f)},
                                                  {"level3", Vec3(100, 100, 2.5f)},   {"level22", Vec3(100, 100, 2.5f)}};
    for (const auto& [name, start] : cases) {
        SPLevelSource source = Plain(240.0f);
        source.records.clear();
        WriteLevel(name, source);
        CPLevel* level = Load(name);
        EXPECT_EQ(level->GetPlayer()->GetPosition(), start) << name;
        // With no player record the start rotation is the identity quaternion.
        EXPECT_EQ(level->GetCarStartRotation(), D3DXQUATERNION(0, 0, 0, 1)) << name;
        CPLevel::DeleteLevel();
    }
}

TEST_F(LevelLoadTest, LevelObjectsAndCheckpointsTakeTheConjugateOfTheFilesRotation)
{
    SPLevelSource source = Plain();
    source.Add("crate1", 20.0f, 20.0f, 0.8f, 90.0f);
    source.Add("chk1_a", 30.0f, 0.0f, 0.0f, 90.0f);
    SPLevelRecord& raw = source.Add("tree1", -30.0f, 0.0f, 0.0f);
    raw.raw = true;                              // the file holds (0, 0, 0.6, 0.8) as it is
    raw.qz = 0.6f;
    raw.qw = 0.8f;
    WriteLevel("turns", source);
    CPLevel* level = Load("turns");
    // A 90-degree turn about z has half-angle pi/4, so z and w are both about 0.7071. The loaded z
    // is positive.
    const float s = std::sin(0.25f * 3.14159265f), c = std::cos(0.25f * 3.14159265f);
    const CPPtr<CPGameObject>& checkpoint = level->GetCheckpointRoute().GetCheckpoints().front().object;
    EXPECT_NEAR(checkpoint->GetRotation().z, s, 1e-6f);
    EXPECT_NEAR(checkpoint->GetRotation().w, c, 1e-6f);
    // Looks up the cell at the crate's own x and y; the crate must be the only object parked
    // there.
    const int cell = level->GetParkingGrid().GetCell(20.0f, 20.0f);
    ASSERT_EQ(level->GetParkingGrid().GetParked(cell).size(), 1u);
    EXPECT_NEAR(level->GetParkingGrid().GetParked(cell).front()->GetRotation().z, s, 1e-6f);
    for (const auto& o : level->GetRootBranch()->GetObjects()) {
        if (o->GetName() == "tree") {
            // The raw record stored (0, 0, 0.6, 0.8) and loads as its conjugate: x, y and z are
            // negated and w is kept.
            EXPECT_EQ(o->GetRotation(), D3DXQUATERNION(0, 0, -0.6f, 0.8f));
        }
    }
}

TEST_F(LevelLoadTest, AMissingFileBuildsNothingAndCannotStart)
{
    // InitLevel returns a level even when the file cannot be opened; failure shows in its state.
    CPLevel* level = CPLevel::InitLevel("nothere");
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Failed);
    EXPECT_TRUE(log.Contains("Невозможно открыть файл - Data\\Levels\\nothere.lvl."));
    EXPECT_FALSE(level->GetPlayer());
    EXPECT_FALSE(level->GetCamera());
    EXPECT_FALSE(level->GetRootBranch());
    // A failed level refuses to start and logs a line.
    EXPECT_FALSE(level->Start());
    EXPECT_TRUE(log.Contains("cannot start"));
}

// A level file past the kind's limit is not read, as a missing one: a mod's giant level cannot
// take the memory of its copies of models.
TEST_F(LevelLoadTest, AFileLongerThanTheLimitIsNotRead)
{
    // Writes one byte more than the limit. The log gives 262145 against the 262144 limit, and
    // shows the path in lower case.
    game->Write("Data/Levels/big.lvl", std::string(CPLevelLoader::kMaxFileBytes + 1, '\0'));
    CPLevel* level = CPLevel::InitLevel("big");
    EXPECT_EQ(level->GetState(), CPLevel::EPState::Failed);
    EXPECT_FALSE(level->GetPlayer());
    EXPECT_TRUE(log.Contains("[data\\levels\\big.lvl] is 262145 bytes, more than the 262144 a file of its kind may hold"));
}

TEST_F(LevelLoadTest, DamagedFilesStopWhereTheDamageIsAndStillBuildTheCar)
{
    SPLevelSource source = Plain();
    source.Add("crate1", 20.0f, 20.0f, 0.8f);
    source.Add("crate2", -20.0f, 20.0f, 0.8f);
    const std::vector<uint8_t> good = CPLevelWriter::Bytes(source);
    // 76 bytes: the 20-byte header, the 52-byte sun record and the 4-byte object count come before
    // the first record.
    const size_t firstRecord = 20 + 52 + 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t parked;
    };
    // Keeps only the first n bytes of the good file.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // Overwrites four bytes at the given offset with the value in the machine's byte order.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // 50 bytes: a 4-byte name length, the six letters of "player" and ten floats.
    const size_t recordBytes = 4 + 6 + 40;       // "player" and its floats
    // "record cut" ends at 76 + 50 + 20 = 146, inside the first crate, so nothing is parked.
    // Cutting the last three bytes loses only the second crate. A count of 1000 reads every record
    // that is there, so both crates are parked. The name length patched at 126 belongs to the
    // first crate's record.
    const Case cases[] = {
        {"header cut", cut(10), 0},
        {"sun cut", cut(40), 0},
        {"count missing", cut(20 + 52), 0},
        {"record cut", cut(firstRecord + recordBytes + 20), 0},
        {"last record cut", cut(good.size() - 3), 1},
        {"object count past the file", patched(20 + 52, 1000), 2},
        {"huge light count", patched(16, 0x7FFFFFFF), 0},
        {"negative light count", patched(16, 0xFFFFFFFF), 0},
        {"huge name length", patched(firstRecord + recordBytes, 0x7FFFFFF0), 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "damaged" + std::to_string(i++);
        // Writes the raw bytes directly, so each damaged file reaches the loader as it is.
        game->Write("Data/Levels/" + name + ".lvl", std::string(c.bytes.begin(), c.bytes.end()));
        // Clearing the log limits the damage line checked below to this load.
        log.Clear();
        CPLevel* level = CPLevel::InitLevel(name);
        // A damaged file still gives a Loaded level, with a car and a tree.
        ASSERT_EQ(level->GetState(), CPLevel::EPState::Loaded);
        EXPECT_TRUE(level->GetPlayer());
        EXPECT_TRUE(level->GetRootBranch());
        EXPECT_EQ(CountParked(*level), c.parked);
        EXPECT_TRUE(log.Contains("ends early") || log.Contains("records, more than the 1024"))
            << "one line names the damage";
        CPLevel::DeleteLevel();
    }
}

// What the records' objects hold together is bounded, 1024 nodes and 65,536 vertices: the
// record whose object would pass either is left out with every later one (a line says so)
// before it is built. A level just within the bound is built whole.
TEST_F(LevelLoadTest, TheRecordsObjectsStopAtTheirBound)
{
    // The limits are 1024 nodes and 65,536 vertices.
    constexpr size_t kNodes = CPLevelLoader::kMaxObjectNodes, kVertices = CPLevelLoader::kMaxObjectVertices;
    // 8 x 127 = 1016 nodes leaves room for a crate's nodes. 9 x 127 = 1143 passes 1024.
    SPModel wide;                                // 127 nodes: 8 of them and a crate fit
    wide.geometryFile = "wide.p3d";
    wide.descriptionFile = "wide.rdf";
    // Node 0, named "wide", is the root with parent -1; every later node hangs from node 0.
    for (size_t i = 0; i < kNodes / 8 - 1; ++i) {
        wide.nodes.emplace_back();
        wide.nodes.back().name = i == 0 ? "wide" : "part" + std::to_string(i);
        wide.nodes.back().parent = i == 0 ? -1 : 0;
    }
    SPModel dense;                               // one node of 8,189 vertices: 8 and a crate's 24
    dense.geometryFile = "dense.p3d";
    dense.descriptionFile = "dense.rdf";
    dense.nodes.emplace_back();
    dense.nodes.back().name = "dense";
    // 65536 / 8 - 3 = 8189 vertices. 8 x 8189 + 24 = 65536 exactly fits; 9 x 8189 = 73701 does
    // not.
    dense.nodes.back().mesh.vertices.assign(kVertices / 8 - 3, SPVertex{});
    ASSERT_EQ(CPGeometryWriter::Save(wide), 0);
    ASSERT_EQ(CPGeometryWriter::Save(dense), 0);
    const std::string line = "its objects would hold more than " + std::to_string(kNodes) + " nodes or " +
                             std::to_string(kVertices) + " vertices; it and the later records' objects are left out";
    for (const char* model : {"wide", "dense"}) {
        for (const int records : {8, 9}) {
            SPLevelSource source = Plain();
            for (int i = 0; i < records; ++i)
                source.Add(model, float(i) * 10.0f - 40.0f, 0.0f, 0.0f);
            // The crate comes after the model records, so when the ninth record is refused the
            // crate goes with it.
            source.Add("crate", 20.0f, 20.0f, 0.8f);
            WriteLevel("full", source);
            log.Clear();
            CPLevel* level = Load("full");
            int built = 0;
            for (const auto& object : level->GetRootBranch()->GetObjects())
                built += object->GetName() == model;
            const bool over = records == 9;
            // With 9 records the ninth is left out, so 8 are built in both cases.
            EXPECT_EQ(built, 8) << model << " " << records;
            EXPECT_EQ(CountParked(*level), over ? 0u : 1u) << "the crate after it";
            EXPECT_EQ(log.Contains(std::string("with \"") + model + "\" " + line), over) << model;
            CPLevel::DeleteLevel();
        }
    }
}

// A record of a new model name reads a description and its geometry (a missing one the
// fall-back model) whatever it builds: a level reads at most 64 model files. The record that would
// read the 65th is left out with one line, as is every later record of a model not read yet;
// records of models read before still come.
TEST_F(LevelLoadTest, ALevelReadsAtMost64ModelFiles)
{
    SPLevelSource source = Plain();
    source.records.clear();
    // tree1 makes the first model file read; tree2 reuses it.
    source.Add("tree1", 0.0f, 0.0f, 0.0f);          // the first model file
    for (int i = 0; i < 65; ++i)                    // 63 missing models read, 2 past the bound
        source.Add(std::string("missing_") + char('a' + i % 26) + char('a' + i / 26), float(i), 5.0f, 0.0f);
    source.Add("tree2", 10.0f, 0.0f, 0.0f);         // read before: still built
    WriteLevel("many", source);
    CPLevel* level = Load("many");
    int trees = 0, fallBacks = 0;
    for (const auto& object : level->GetRootBranch()->GetObjects()) {
        trees += object->GetName() == "tree";
        fallBacks += object->GetName() == "wrong";
    }
    EXPECT_EQ(trees, 2);
    // Of the 65 missing names, only the 63 read within the bound give fallback objects, each named
    // "wrong".
    EXPECT_EQ(fallBacks, 63);
    const std::string line = "LEVEL: Data\\Levels\\many.lvl: \"missing_lc\" would read a model file past the 64 a "
                             "level reads; the records of models not read yet are left out";
    // Two records pass the bound, but the line is logged once.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [&](const std::string& l) { return l.find("past the 64 a level reads") != std::string::npos; }), 1);
    EXPECT_TRUE(log.Contains(line));
}

// What a damaged file did not say keeps the level's defaults: no header, no extent (10 x 10, no
// cells); no sun record read, no sun; the car's start is the name's until a "player" record.
TEST_F(LevelLoadTest, WhatADamagedFileDidNotSayKeepsTheLevelsDefaults)
{
    // The level is named level2, so when no player record is read the start comes from the name.
    SPLevelSource source = Plain();
    source.Add("player", 30.0f, 40.0f, 0.0f);
    const std::vector<uint8_t> good = CPLevelWriter::Bytes(source);
    // Cutting 10 bytes removes the header; 40 bytes cuts into the sun record; 72 bytes ends before
    // the object count; the whole file includes the player record.
    const struct { const char* what; size_t bytes; int columns; bool sun; Vec3 start; } cases[] = {
        {"header cut", 10, 0, false, Vec3(100, 100, CPLevel::kCarStartHeight)},
        {"sun cut", 40, 20, false, Vec3(100, 100, CPLevel::kCarStartHeight)},
        {"count missing", 20 + 52, 20, true, Vec3(-100, -100, CPLevel::kCarStartHeight)},
        {"whole", good.size(), 20, true, Vec3(30, 40, CPLevel::kCarStartHeight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->Write("Data/Levels/level2.lvl", std::string(good.begin(), good.begin() + long(c.bytes)));
        CPLevel* level = CPLevel::InitLevel("level2");
        ASSERT_EQ(level->GetState(), CPLevel::EPState::Loaded);
        // The width is 200 once the header is read; without it the level keeps the 10 x 10 default
        // and the grid has no columns.
        EXPECT_EQ(level->GetWidth(), c.columns ? 200.0f : 10.0f);
        EXPECT_EQ(level->GetParkingGrid().GetColumns(), c.columns);
        // The sun is directional only when the sun record was read whole.
        EXPECT_EQ(level->GetSunLight().Type == D3DLIGHT_DIRECTIONAL, c.sun);
        EXPECT_EQ(level->GetCarStart(), c.start);
        CPLevel::DeleteLevel();
    }
}
