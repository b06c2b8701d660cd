/*
 * Tests the string-keyed hash map and the random helpers. The checks cover bucket counts rounded
 * up through a table of primes, the hash function's treatment of bytes, and an iteration order set
 * by the bucket layout with the newest key first within a bucket. They also cover growth once
 * elements outnumber buckets, erasing by key or by iterator, and the seeded Rand sequence.
 */
#include "core/PHashMap.h"
#include "core/PRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> KeysInOrder(const CPHashMap<int>& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

TEST(HashMap, BucketCountsComeFromThePrimeTable)
{
    // A request rounds up to the first table prime at least as large. For example, 100 skips 97
    // and gives 193, and 0 gives the smallest entry, 53.
    const struct { size_t request, buckets; } cases[] = {
        {0, 53}, {53, 53}, {54, 97}, {100, 193}, {193, 193}, {194, 389},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPHashMap<int>(c.request).BucketCount(), c.buckets) << "request " << c.request;
}

TEST(HashMap, HashUsesSignedCharacters)
{
    EXPECT_EQ(HashName(""), 0u);
    // This matches a hash that starts at 0 and, for each character, multiplies by 5 and adds the
    // character: 97·5 + 98.
    EXPECT_EQ(HashName("ab"), 5u * 'a' + 'b');
    // A byte above 127 is added as a negative value, which wraps to a large unsigned result.
    EXPECT_EQ(HashName("\xC0"), static_cast<uint32_t>(-64)); // a Cyrillic byte counts negative
}

// The settings keys, registered in their order, come out in the order "config.cfg" is written.
TEST(HashMap, IterationFollowsBucketsWithNewestFirst)
{
    CPHashMap<int> map(100);
    for (const char* key : {"screenWidth", "screenHeight", "screenBPP", "fullScreen", "statistic",
                            "bboxes", "channels", "frequency", "bitrate", "soundVolume",
                            "musicVolume", "mouse", "brightness", "difficulty"})
        map[key] = 1;
    const std::vector<std::string> expected = {
        "fullScreen", "screenBPP", "musicVolume", "mouse", "brightness", "bitrate", "channels",
        "statistic", "bboxes", "soundVolume", "difficulty", "screenWidth", "frequency", "screenHeight"};
    // The expected list depends on both the hash and the 193 buckets chosen for a request of 100.
    EXPECT_EQ(KeysInOrder(map), expected);
}

TEST(HashMap, GrowsWhenElementsOutnumberBuckets)
{
    CPHashMap<int> map(53);
    for (int i = 0; i < 53; ++i)
        map["k" + std::to_string(i)] = i;
    EXPECT_EQ(map.BucketCount(), 53u);
    map["one more"] = 53;
    // The 54th key in 53 buckets triggers growth to the next prime, and every earlier key is still
    // found after rehashing.
    EXPECT_EQ(map.BucketCount(), 97u);
    for (int i = 0; i < 53; ++i)
        ASSERT_NE(map.Find("k" + std::to_string(i)), nullptr);
    EXPECT_EQ(*map.Find("k7"), 7);
}

TEST(HashMap, EraseByKeyAndDuringIteration)
{
    CPHashMap<int> map;
    for (int i = 0; i < 10; ++i)
        map[std::to_string(i)] = i;
    EXPECT_TRUE(map.Erase("3"));
    EXPECT_FALSE(map.Erase("3"));
    for (auto it = map.begin(); it != map.end();)
        it = (it->second % 2 == 0) ? map.Erase(it) : ++it;
    // With "3" already gone, removing 0, 2, 4, 6 and 8 leaves 1, 5, 7 and 9.
    EXPECT_EQ(map.size(), 4u);                   // 1, 5, 7, 9
    EXPECT_EQ(map.Find("4"), nullptr);
    EXPECT_NE(map.Find("9"), nullptr);
}

TEST(Random, FollowsTheClassicSequence)
{
    SeedRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Rand(), value);
    // Reseeding restarts the sequence from its first value.
    SeedRand(1);
    EXPECT_EQ(Rand(), 41);
}

} // namespace
