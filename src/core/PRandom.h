// PRandom.h - the engine's one random generator.
//
// The classic C-runtime sequence (state = state * 214013 + 2531011, result 0..32767), so that a
// seed gives the same draws on every platform. Engine and game code draw only from here.
#pragma once
#include <cstdint>

constexpr int kRandMax = 32767;

int  Rand();                  // next value in 0..kRandMax
void SeedRand(uint32_t seed); // restarts the sequence (the C runtime starts with seed 1)
