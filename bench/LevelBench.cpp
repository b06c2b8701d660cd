// The level's queries against a plain scan of every object: a generated level of N static
// objects (1,000 and 10,000) scattered over the land tiles of a 400 x 400 level, with 200
// moving objects and 100 enemies near the car at the origin. Segments of 5 to 60 units and
// spheres of 2 to 20 units, all starting near the car; items per second are queries per second.
// The ratio tree / scan per N is read from the two figures.
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PRandom.h"
#include "world/level/PLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kQueries = 4096;

float Uniform(float a, float b)
{
    return a + (b - a) * float(Rand()) / float(kRandMax);
}

CPObb Box(const Vec3& half)
{
    return CPObb(D3DXVECTOR4(0, 0, 0, 1), D3DXVECTOR4(half.x, half.y, half.z, 0));
}

// The node with its own box and one collision box of that half-size, placed.
template <class T>
CPPtr<T> Place(CPPtr<T> node, const Vec3& position, const Vec3& half)
{
    node->SetBoundingObb(Box(half));
    node->GetCollisionBoxes().push_back(Box(half));
    node->SetPosition(position);
    node->UpdateMatrices();
    return node;
}

CPPtr<CPGameObject> Object(const char* name, const Vec3& position, const Vec3& half)
{
    return Place(CPPtr<CPGameObject>(new CPGameObject(name)), position, half);
}

struct SPBenchLevel {
    std::unique_ptr<CPLevel>          level;
    std::vector<CPPtr<CPGameObject>>  everything;   // what the plain scan walks
    std::vector<SPLevelQuery>         segments;
    std::vector<std::pair<Vec3, float>> spheres;
};

// Every object, whatever the tree or the car's neighbourhood says: the nearest hit of all.
bool ScanSegment(const std::vector<CPPtr<CPGameObject>>& objects, SPLevelQuery& q, const CPGameObject* skip)
{
    bool hit = false;
    for (const CPPtr<CPGameObject>& object : objects)
        if (object.Get() != skip)
            hit = object->Pick(q) || hit;
    q.endPoint = q.start + q.direction * q.length;
    return hit;
}

size_t ScanSphere(const std::vector<CPPtr<CPGameObject>>& objects, const Vec3& centre, float radius, CPObjectList& out)
{
    for (const CPPtr<CPGameObject>& object : objects)
        if (object->GetCollisionBounds().IntersectsSphere(centre, radius))
            out.push_back(object);
    return out.size();
}

std::map<int, std::unique_ptr<SPBenchLevel>>& Levels()
{
    static std::map<int, std::unique_ptr<SPBenchLevel>> levels;
    return levels;
}

// Each benchmark builds its level and lets go of it at its end, while every engine registry
// the level leaves is still there.
void FreeLevels(const benchmark::State&)
{
    Levels().clear();
    IPMMObject::DeleteReleasedObjects();
}

SPBenchLevel& BenchLevel(int staticCount)
{
    std::unique_ptr<SPBenchLevel>& made = Levels()[staticCount];
    if (made)
        return *made;
    made = std::make_unique<SPBenchLevel>();
    SPBenchLevel& b = *made;
    SeedRand(27);

    // The land tiles come from the game's "land.rdf".
    char cwd[4096];
    const bool moved = getcwd(cwd, sizeof(cwd)) && chdir(KORSAVIA_GAME_DIR) == 0;
    auto loader = std::make_unique<CPRenderObjectLoader>();
    b.level = std::make_unique<CPLevel>();
    CPLevel& level = *b.level;
    level.SetExtent(400, 400);
    level.BuildLandTiles("bench");
    loader.reset();
    if (moved && chdir(cwd) != 0)
        std::fprintf(stderr, "LevelBench: cannot return to %s\n", cwd);
    b.everything = level.GetStaticObjects();

    for (int i = 0; i < staticCount; ++i) {
        const Vec3 at(Uniform(-195, 195), Uniform(-195, 195), Uniform(0, 3));
        CPPtr<CPGameObject> object = Object("static", at, Vec3(Uniform(0.3f, 3), Uniform(0.3f, 3), Uniform(0.5f, 4)));
        level.AddStaticObject(object);
        b.everything.push_back(object);
    }
    level.BuildTree();
    for (int i = 0; i < 200; ++i) {
        CPPtr<CPGameObject> object = Object("moving", Vec3(Uniform(-70, 70), Uniform(-70, 70), 0.5f), Vec3(0.5f, 0.5f, 0.5f));
        level.AddActiveObject(object);
        b.everything.push_back(object);
    }
    for (int i = 0; i < 100; ++i) {
        CPPtr<CPGameObject> object = Object("enemy", Vec3(Uniform(-60, 60), Uniform(-60, 60), 1), Vec3(0.8f, 1.2f, 1));
        level.AddEnemyObject(object);
        b.everything.push_back(object);
    }
    CPPtr<CPPlayer> car = Place(CPPtr<CPPlayer>(new CPPlayer()), Vec3(0, 0, 1), Vec3(1, 2.2f, 0.8f));
    level.SetPlayer(car);
    b.everything.push_back(car);

    for (int i = 0; i < kQueries; ++i) {
        SPLevelQuery q;
        q.start = Vec3(Uniform(-60, 60), Uniform(-60, 60), Uniform(0.3f, 2.5f));
        const float a = Uniform(0, 6.2831855f);
        q.direction = Vec3(std::cos(a), std::sin(a), Uniform(-0.1f, 0.1f)).normalize();
        q.length = Uniform(5, 60);
        b.segments.push_back(q);
        b.spheres.emplace_back(Vec3(Uniform(-60, 60), Uniform(-60, 60), Uniform(0, 2)), Uniform(2, 20));
    }

    // The tree answers as the scan does (the car aside for CrossSegment).
    int differ = 0;
    for (const SPLevelQuery& q : b.segments) {
        SPLevelQuery tree = q, scan = q;
        level.CrossRay(tree, true);
        ScanSegment(b.everything, scan, nullptr);
        differ += std::fabs(tree.length - scan.length) > 1e-4f;
    }
    for (const auto& sphere : b.spheres) {
        CPObjectList tree, scan;
        level.GetObjectsInRadius(&sphere.first, sphere.second, &tree);
        differ += tree.size() != ScanSphere(b.everything, sphere.first, sphere.second, scan);
    }
    if (differ)
        std::fprintf(stderr, "LevelBench: %d of %d queries differ from the scan\n", differ, 2 * kQueries);
    return b;
}

// One segment query a round, over the level's segments in turn; hit_share: how many hit.
template <class Ask>
void RunSegments(benchmark::State& state, Ask ask)
{
    SPBenchLevel& b = BenchLevel(int(state.range(0)));
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        SPLevelQuery q = b.segments[i++ % kQueries];
        hits += ask(b, q);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hit_share"] = double(hits) / double(std::max<int64_t>(1, int64_t(state.iterations())));
}

// One sphere query a round; found: objects per query.
template <class Ask>
void RunSpheres(benchmark::State& state, Ask ask)
{
    SPBenchLevel& b = BenchLevel(int(state.range(0)));
    size_t i = 0, found = 0;
    CPObjectList out;
    for (auto _ : state) {
        const auto& s = b.spheres[i++ % kQueries];
        out.clear();
        ask(b, s.first, s.second, out);
        found += out.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["found"] = double(found) / double(std::max<int64_t>(1, int64_t(state.iterations())));
}

void BM_LevelCrossSegment(benchmark::State& state)
{
    RunSegments(state, [](SPBenchLevel& b, SPLevelQuery& q) { return b.level->CrossSegment(q); });
}

void BM_ScanCrossSegment(benchmark::State& state)
{
    RunSegments(state, [](SPBenchLevel& b, SPLevelQuery& q) {
        return ScanSegment(b.everything, q, b.level->GetPlayer().Get());
    });
}

void BM_LevelCrossRay(benchmark::State& state)
{
    RunSegments(state, [](SPBenchLevel& b, SPLevelQuery& q) { return b.level->CrossRay(q, true); });
}

void BM_ScanCrossRay(benchmark::State& state)
{
    RunSegments(state, [](SPBenchLevel& b, SPLevelQuery& q) { return ScanSegment(b.everything, q, nullptr); });
}

void BM_LevelObjectsInRadius(benchmark::State& state)
{
    RunSpheres(state, [](SPBenchLevel& b, const Vec3& c, float r, CPObjectList& out) {
        b.level->GetObjectsInRadius(&c, r, &out);
    });
}

void BM_ScanObjectsInRadius(benchmark::State& state)
{
    RunSpheres(state, [](SPBenchLevel& b, const Vec3& c, float r, CPObjectList& out) {
        ScanSphere(b.everything, c, r, out);
    });
}

}   // namespace

BENCHMARK(BM_LevelCrossSegment)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
BENCHMARK(BM_ScanCrossSegment)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
BENCHMARK(BM_LevelCrossRay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
BENCHMARK(BM_ScanCrossRay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
BENCHMARK(BM_LevelObjectsInRadius)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
BENCHMARK(BM_ScanObjectsInRadius)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Teardown(FreeLevels);
