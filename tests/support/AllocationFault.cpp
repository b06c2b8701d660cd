/*
 * Replaces the global operator new and delete with malloc and free, and can make one allocation of
 * the calling thread throw std::bad_alloc. The state is thread_local, so other threads are never
 * counted or failed. FailAfter or StartCounting resets the state. Each allocation then passes
 * through TakeFault before malloc, and the nothrow forms turn the throw into a null return.
 */
#include "support/AllocationFault.h"

#include <cstdlib>
#include <new>

namespace {

struct SPFaultState {
    bool   counting = false;
    bool   armed = false;
    bool   failed = false;
    size_t count = 0;
    size_t allowed = 0;
};

thread_local SPFaultState t_fault;

// True when this allocation is the one to fail.
bool TakeFault()
{
    // Only passing allocations advance count. FailAfter(2) lets two through (count 0→1→2), and the
    // third finds count == allowed and throws. Count() then stays at 2, because counting stops
    // with the fault.
    SPFaultState& s = t_fault;
    if (!s.counting)
        return false;
    if (s.armed && s.count == s.allowed) {
        s.armed = false;
        s.counting = false;
        s.failed = true;
        return true;
    }
    ++s.count;
    return false;
}

void* Allocate(size_t size)
{
    if (TakeFault())
        throw std::bad_alloc();
    for (;;) {
        // A zero-byte request asks malloc for 1 byte, so new(0) still gets its own non-null block.
        if (void* p = std::malloc(size ? size : 1))
            return p;
        // When malloc fails for real, the installed new_handler is run and malloc is retried. With
        // no handler, bad_alloc is thrown.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(size_t size) noexcept
{
    // This also catches a bad_alloc thrown by the new_handler.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void CPAllocationFault::FailAfter(size_t allowed)
{
    t_fault = SPFaultState{true, true, false, 0, allowed};
}

void CPAllocationFault::StartCounting()
{
    t_fault = SPFaultState{true, false, false, 0, 0};
}

void CPAllocationFault::Disarm()
{
    t_fault.counting = false;
    t_fault.armed = false;
}

size_t CPAllocationFault::Count() { return t_fault.count; }
bool CPAllocationFault::HasFailed() { return t_fault.failed; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
