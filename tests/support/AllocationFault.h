// AllocationFault.h - makes one allocation of the calling thread fail, to hold what a load does
// when memory runs out.
//
// The test programs' global operator new (AllocationFault.cpp replaces it, malloc beneath)
// counts the allocations of a thread while armed; the one after the allowed count throws
// std::bad_alloc as an exhausted heap would, and the fault disarms itself. Other threads and an
// unarmed thread allocate as ever. In the sanitizer build it stands in for the sanitizer's own
// operator new; malloc beneath it keeps every check.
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
