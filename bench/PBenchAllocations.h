// PBenchAllocations.h - the benchmark program counts every allocation (WeaponsBench.cpp replaces
// the global operator new); a benchmark reads the count before and after what it measures.
#pragma once
#include <cstddef>

size_t BenchAllocationCount();                   // allocations since the program started
