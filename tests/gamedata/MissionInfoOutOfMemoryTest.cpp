// Mission descriptions read while memory runs out (this program's operator new fails on demand).
#include "MissionInfoFixture.h"

#include "support/AllocationFault.h"

namespace {

// Memory that runs out anywhere while a mission is read leaves the mission loaded before whole,
// checkpoints and sources, with a line; once the read needs no more than it is given, the new
// mission is taken whole.
TEST_F(MissionInfoTest, RunningOutOfMemoryWhileReadingLeavesTheMissionBefore)
{
    Load("1 0 0 0 mute,100 0 bonus_time,100\nsources\nsrc_a 1 1 0 mute,100\n", "old.txt");
    dir.Write("Data/Levels/new.txt", "2 0 0 0 cybe,100 0 bonus_time,100\n3 0 0 0 mute,100 0 bonus_time,100\n"
                                     "sources\nnorth 2 1 0 cybe,100\n");
    const auto old = [&] {
        return data.GetCheckPoints().size() == 1 && data.GetCheckPoints()[0].value == 1.0f && Group("1") && !Group("2");
    };
    ASSERT_TRUE(old());
    size_t n = 0;
    for (;; ++n) {
        log.Clear();
        CPAllocationFault::FailAfter(n);
        const bool loaded = data.LoadMissionInfo("new.txt", world);
        CPAllocationFault::Disarm();
        if (!CPAllocationFault::HasFailed()) {
            ASSERT_TRUE(loaded);
            break;
        }
        EXPECT_FALSE(loaded) << n;
        if (Logged("cannot be read; the mission has no checkpoints"))   // the file's buffer
            EXPECT_TRUE(data.GetCheckPoints().empty()) << n;
        else
            EXPECT_TRUE(Logged("[Data\\Levels\\new.txt] ran out of memory while it was read; the mission stays as it was") && old()) << n;
        Load("1 0 0 0 mute,100 0 bonus_time,100\nsources\nsrc_a 1 1 0 mute,100\n", "old.txt");
    }
    EXPECT_GT(n, 10u);
    EXPECT_EQ(data.GetCheckPoints().size(), 2u);
    ASSERT_TRUE(Group("2"));
    EXPECT_FALSE(Group("1"));
}

}   // namespace
