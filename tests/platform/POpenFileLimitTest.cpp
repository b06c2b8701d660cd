// The process's limit on open files: raised toward the hard one, up to what is asked, and never
// lowered (a desktop's soft 1024 would hold the scripts' files and the game's own in too little
// room; a higher limit someone set stays).
#include "platform/POpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

TEST(OpenFileLimit, RaisesTheSoftLimitTowardTheHardOneAndNeverLowersIt)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max < 256 || before.rlim_max == RLIM_INFINITY)
        GTEST_SKIP() << "the hard limit on open files is " << before.rlim_max;
    const size_t hard = size_t(before.rlim_max);
    const struct { rlim_t soft; size_t most; size_t answer; } cases[] = {
        {64, 128, 128},                          // raised to what is asked
        {64, 32, 64},                            // never lowered
        {64, hard + 1000, hard},                 // at most the hard limit
    };
    for (const auto& c : cases) {
        rlimit low = before;
        low.rlim_cur = c.soft;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        EXPECT_EQ(RaiseOpenFileLimit(c.most), c.answer) << "most " << c.most;
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        EXPECT_EQ(size_t(now.rlim_cur), c.answer) << "most " << c.most;
    }
    setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
