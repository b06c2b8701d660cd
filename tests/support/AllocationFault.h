// AllocationFault.h - makes one allocation of the calling thread fail, to hold what a load does
// when memory runs out.
//
// AllocationFault.cpp replaces the global operator new and delete of the program that links it,
// with malloc and free beneath: it counts the allocations of a thread while armed; the one after
// the allowed count throws std::bad_alloc as an exhausted heap would, and the fault disarms
// itself. Other threads and an unarmed thread allocate as ever.
//
// In the sanitizer build the replacement stands in for the sanitizers' own operator new and
// delete, so such a program no longer sees a block of new[] given back with delete (or of new
// with free): malloc and free beneath keep the other checks (bounds, use after free, leaks).
// Only the test_<folder>_oom programs link it, made of the *OutOfMemoryTest.cpp files that
// sweep a load's allocations (tests/CMakeLists.txt); every other test program keeps that check.
#pragma once
#include <cstddef>

class CPAllocationFault {
public:
    // The calling thread's allocation after `allowed` more fails (0: the next one).
    static void FailAfter(size_t allowed);
    // Counts without failing: Count() then gives what a run of code allocates.
    static void StartCounting();
    static void Disarm();                        // back to plain allocation; Count() stays
    static size_t Count();                       // allocations since FailAfter or StartCounting
    static bool HasFailed();                     // the armed fault has thrown
};
