// PBulletLedger.h - the physics library's memory, kept per world: the facade's own (each world
// holds one), not for the code above it.
//
// Every block the library takes comes from the engine's operator new, so memory that runs out
// throws std::bad_alloc as everywhere else (the library's own allocator answers null and then
// writes through it). The library is not written for exceptions: a throw inside one of its
// calls leaves that call's objects half-made, and the world it was changing in no state to be
// taken apart by its destructors. So each world keeps a ledger of the blocks taken for it:
//
// - every call into the library runs inside a Call on the world's ledger, and the library's
//   blocks taken meanwhile are listed in it; the world's own library objects are made with
//   Make, in blocks of the ledger too;
// - a Call that ends by an exception damages the ledger, and a Call on a damaged ledger is
//   refused (false): the caller does nothing more with the library;
// - a damaged world is taken apart without one destructor of the library (CPBulletPtr lets its
//   object be), and the ledger, which goes last, gives back every block it still lists.
// An undamaged ledger lets the blocks it still lists at its end go on untracked (the library
// frees them when it will).
//
// The world's calls run through Run, which stops the exception there: the code above the world
// (a frame's step, a shot's or an enemy's new body, a script's call) is not written for one
// either, and a world that ran out ends its level instead (CPPhysics::RanOutOfMemory). Only
// the making of a world (its constructor's Make) throws to its caller, which has no world.
//
// Single thread, as the worlds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

class CPBulletLedger;

// A block's header, before the bytes the library sees: the ledger's list, or itself alone.
struct SPBulletBlock {
    SPBulletBlock*  prev;
    SPBulletBlock*  next;
    CPBulletLedger* ledger;                      // null: untracked
    void*           padding;                     // keeps the library's bytes 16-aligned
};

// Destroys a library object made by CPBulletLedger::Make, unless its ledger is damaged.
struct SPBulletDelete {
    template <class T>
    void operator()(T* object) const;
};
template <class T>
using CPBulletPtr = std::unique_ptr<T, SPBulletDelete>;

class CPBulletLedger {
public:
    CPBulletLedger();                            // installs the engine's allocator in the library
    ~CPBulletLedger();                           // damaged: every listed block given back
    CPBulletLedger(const CPBulletLedger&) = delete;
    CPBulletLedger& operator=(const CPBulletLedger&) = delete;

    bool IsDamaged() const { return m_damaged; }

    // The ledger that takes the library's new blocks while it lives; damages the ledger when it
    // ends by an exception. False on a damaged ledger: the caller leaves the library alone.
    class Call {
    public:
        explicit Call(CPBulletLedger& ledger);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return !m_ledger.m_damaged; }

    private:
        CPBulletLedger& m_ledger;
        CPBulletLedger* m_previous;
        int             m_exceptions;            // in flight when the call began
    };

    // Runs work inside a Call. Memory that runs out in it damages the ledger and ends the work
    // where it stands, and no std::bad_alloc leaves: the outermost Run of the thread catches it
    // (a Run inside another, or inside a Call, lets it go on to that one, so no library call
    // follows the failed one). False on a damaged ledger, whose work does not run.
    template <class F>
    bool Run(F&& work)
    {
        if (InCall()) {
            const Call call(*this);
            if (call)
                work();
            return !m_damaged;
        }
        try {
            const Call call(*this);
            if (call)
                work();
        } catch (const std::bad_alloc&) {
            m_damaged = true;
        }
        return !m_damaged;
    }

    // A library object in a block of this ledger, made inside a Call (std::bad_alloc when
    // memory runs out, the ledger then damaged).
    template <class T, class... Args>
    CPBulletPtr<T> Make(Args&&... args)
    {
        const Call call(*this);
        void* block = Allocate(sizeof(T));
        try {
            return CPBulletPtr<T>(new (block) T(std::forward<Args>(args)...));
        } catch (...) {
            Free(block);
            throw;
        }
    }

    // The library's allocation functions: blocks of the current Call's ledger (untracked outside one).
    static void* Allocate(size_t size);
    static void  Free(void* memory);
    // False for an object of a damaged ledger, whose destructor must not run.
    static bool Destroys(const void* memory);
    // The library's blocks alive now, listed or not.
    static size_t CountBlocks();
    // The library's allocations made so far in the process.
    static uint64_t CountAllocations();
    // Whether this thread runs inside a Call now.
    static bool InCall();

    // Fault injection for tests: the library's allocation after `allowed` more fails, once, as
    // an exhausted heap fails it (std::bad_alloc). Disarm takes back one that has not come.
    static void FailAfter(uint64_t allowed);
    static void Disarm();
    static bool HasFailed();                     // the armed failure came

private:
    void Link(SPBulletBlock* block);

    SPBulletBlock m_blocks;                      // the list's head
    bool          m_damaged = false;
};

template <class T>
void SPBulletDelete::operator()(T* object) const
{
    if (CPBulletLedger::Destroys(object)) {
        object->~T();
        CPBulletLedger::Free(object);
    }
}
