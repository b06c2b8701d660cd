// A shipped level's load while memory runs out (this program's operator new fails on demand).
#include "LevelRunFixture.h"

#include "support/AllocationFault.h"

#include <filesystem>

namespace {

using LevelLoadTest = LevelRunFixture;

}   // namespace

// Memory that runs out anywhere in a load of a shipped level ends that load alone: no level (or
// one without the file or model whose buffer was the allocation), a line, the model loader's colour
// and the physics' flag as before the call; nothing of it crashes a later sweep, and the next
// load builds the level whole. The first allocations are tried one by one, the rest sampled.
TEST_F(LevelLoadTest, RunningOutOfMemoryInALoadLeavesNoLevelAndTheNextLoadWhole)
{
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
    const D3DCOLOR colour = loader->GetVertexColour();
    const size_t objects = Load("level1")->GetRootBranch()->GetObjects().size();
    CPLevel::DeleteLevel();
    CPAllocationFault::StartCounting();          // a load once the models are cached
    Load("level1");
    CPAllocationFault::Disarm();
    const size_t allocations = CPAllocationFault::Count();
    ASSERT_GT(allocations, 1000u);

    size_t tried = 0;
    const size_t step = allocations / 97 + 1;    // some hundred more, spread over the whole load
    for (size_t n = 0; n < allocations; n += n < 100 ? 1 : step) {
        CPLevel::DeleteLevel();
        IPMMObject::DeleteReleasedObjects();
        log.Clear();
        CPAllocationFault::FailAfter(n);
        CPLevel* level = CPLevel::InitLevel("level1");
        CPAllocationFault::Disarm();
        if (!CPAllocationFault::HasFailed())
            break;
        ++tried;
        if (level) {                             // a file or model the load could go without
            EXPECT_FALSE(log.Lines().empty()) << n;
        } else {
            EXPECT_EQ(CPLevel::GetInstance(), nullptr) << n;
            EXPECT_TRUE(log.Contains("LEVEL: level1 ran out of memory while it loaded; there is no level")) << n;
        }
        EXPECT_EQ(loader->GetVertexColour(), colour) << n;
        EXPECT_FALSE(physics->IsBuildingWhilePaused()) << n;
    }
    EXPECT_GT(tried, 190u);
    CPLevel::DeleteLevel();
    IPMMObject::DeleteReleasedObjects();
    CPLevel* level = Load("level1");
    ASSERT_TRUE(level->GetPlayer());
    EXPECT_EQ(level->GetRootBranch()->GetObjects().size(), objects);
}
