#include "core/PScramble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The key at table index j, taken one byte at a time (a single byte never reaches the vector
// code), as the reference for the wide paths.
uint8_t Key(size_t j)
{
    const uint8_t zero = 0;
    uint8_t out = 0;
    UnscrambleCopy(&out, &zero, 1, j);
    return static_cast<uint8_t>(-out);
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 29 + i / 7);
    return bytes;
}

// Lengths round the vector step and the table's length, started anywhere in the table (a piece
// of a longer stream), copied or in place, from and to addresses of any alignment, and copied
// straight to memory: every byte is the stream's byte minus its own key, nothing beyond the
// range is written.
TEST(Scramble, UnscramblingMatchesTheTableByteForByteAtAnyStartLengthAndAlignment)
{
    enum EWay { Copied, InPlace, ToMemory };
    constexpr size_t T = kScrambleTableSize;
    const size_t sizes[] = {0, 1, 63, 64, 65, 127, 128, 129, T - 1, T, T + 1, T + 63, T + 64, 3 * T + 13, 70000};
    const size_t starts[] = {0, 1, 13, T - 64, T - 63, T - 1, T, T + 5, 1024 * 1024};
    for (size_t size : sizes) {
        for (size_t start : starts) {
            for (size_t shift : {0, 1, 7}) {
                for (EWay way : {Copied, InPlace, ToMemory}) {
                    const std::vector<uint8_t> plain = Pattern(size);
                    std::vector<uint8_t> in(size + 16, 0xEE), out(size + 16, 0xEE);
                    for (size_t i = 0; i < size; ++i)
                        in[shift + i] = static_cast<uint8_t>(plain[i] + Key((start + i) % T));
                    uint8_t* to = way == InPlace ? &in[shift] : &out[shift + (shift + 3) % 8];
                    if (way == ToMemory)
                        UnscrambleCopyToMemory(to, &in[shift], size, start);
                    else
                        UnscrambleCopy(to, &in[shift], size, start);
                    size_t wrong = 0;
                    for (size_t i = 0; i < size; ++i)
                        wrong += to[i] != plain[i];
                    EXPECT_EQ(wrong, 0u) << "size " << size << " start " << start << " shift " << shift
                                         << " way " << way;
                    EXPECT_EQ(to[size], 0xEE) << "size " << size << " start " << start;
                }
            }
        }
    }
}

// Whole buffers start at index 0 and wrap at the table's length; scrambling and unscrambling
// undo each other for any length.
TEST(Scramble, WholeBuffersRoundTripAndWrapAtTheTableLength)
{
    for (size_t size : {size_t(1), size_t(64), size_t(100), kScrambleTableSize * 2 + 77}) {
        const std::vector<uint8_t> plain = Pattern(size);
        std::vector<uint8_t> bytes = plain;
        ScrambleBuffer(bytes.data(), bytes.size());
        size_t wrong = 0;
        for (size_t i = 0; i < size; ++i)
            wrong += bytes[i] != static_cast<uint8_t>(plain[i] + Key(i % kScrambleTableSize));
        EXPECT_EQ(wrong, 0u) << size;
        UnscrambleBuffer(bytes.data(), bytes.size());
        EXPECT_TRUE(bytes == plain) << size;
    }
}

} // namespace
