// PScramble.h - the byte table that scrambles the game archives, save games and the score table.
//
// Scrambling adds table[i mod 1933] to byte i (modulo 256); unscrambling subtracts it. Every
// buffer starts at table index 0 at its first byte, so a stream longer than the table wraps to
// index 0 at byte 1933.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kScrambleTableSize = 1933;

void ScrambleBuffer(uint8_t* data, size_t size);   // in place, the whole buffer
void UnscrambleBuffer(uint8_t* data, size_t size); // in place, the whole buffer
// Unscrambles size bytes of a longer stream from in to out (which may be the same): in[0] is the
// stream's byte streamOffset, so the table starts at index streamOffset mod 1933 (a stream read
// piece by piece).
void UnscrambleCopy(uint8_t* out, const uint8_t* in, size_t size, size_t streamOffset);
// As UnscrambleCopy, for a destination much larger than the processor's caches (out must not
// overlap in): the bytes are written straight to memory where the processor can, instead of
// each line of out being read into the cache first only to be overwritten. The result is the
// same byte for byte.
void UnscrambleCopyToMemory(uint8_t* out, const uint8_t* in, size_t size, size_t streamOffset);
