/*
 * Keeps each world's library blocks in an intrusive doubly linked list headed by its ledger, with
 * a header before the bytes the library sees. Allocate links a new block to the innermost Call's
 * ledger on this thread; Free unlinks a block from whatever list holds it. An exception through a
 * Call, or a failed allocation inside one, damages that ledger. Counters and the injected failure
 * are process-wide.
 */
#include "platform/physics/PBulletLedger.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <exception>
#include <new>

namespace {

thread_local CPBulletLedger* t_current = nullptr;   // the ledger of the innermost Call
size_t   g_blocks = 0;
uint64_t g_allocations = 0;
constexpr uint64_t kNoFault = UINT64_MAX;
uint64_t g_faultAfter = kNoFault;                // allocations left before the armed failure
bool     g_faultCame = false;

// Whether the armed failure is due now (it comes once).
bool FaultDue()
{
    if (g_faultAfter == kNoFault)
        return false;
    // Post-decrement counts down the allocations still allowed. Example: FailAfter(2) lets two
    // calls pass (2 to 1, then 1 to 0), and the third fails and disarms.
    if (g_faultAfter-- > 0)
        return false;
    g_faultAfter = kNoFault;
    g_faultCame = true;
    return true;
}

SPBulletBlock* HeaderOf(const void* memory)
{
    return static_cast<SPBulletBlock*>(const_cast<void*>(memory)) - 1;
}

void Unlink(SPBulletBlock* block)
{
    block->prev->next = block->next;
    block->next->prev = block->prev;
    // Self-linking lets a block whose ledger already emptied its list be unlinked again by Free
    // without touching freed memory.
    block->prev = block->next = block;
    block->ledger = nullptr;
}

void Release(SPBulletBlock* block)
{
    --g_blocks;
    ::operator delete(block);
}

}   // namespace

CPBulletLedger::CPBulletLedger() : m_blocks{&m_blocks, &m_blocks, this, nullptr}
{
    // Once, before the library's first block: every block it frees is one of ours.
    static const bool installed = (btAlignedAllocSetCustom(&Allocate, &Free), true);
    (void)installed;
}

CPBulletLedger::~CPBulletLedger()
{
    // An undamaged ledger only unlinks its blocks, leaving them self-linked and untracked for the
    // library to free later.
    while (m_blocks.next != &m_blocks) {
        SPBulletBlock* block = m_blocks.next;
        Unlink(block);
        if (m_damaged)
            Release(block);
    }
}

void CPBulletLedger::Link(SPBulletBlock* block)
{
    block->prev = m_blocks.prev;
    block->next = &m_blocks;
    block->ledger = this;
    m_blocks.prev->next = block;
    m_blocks.prev = block;
}

CPBulletLedger::Call::Call(CPBulletLedger& ledger)
    : m_ledger(ledger), m_previous(t_current), m_exceptions(std::uncaught_exceptions())
{
    t_current = &ledger;
}

CPBulletLedger::Call::~Call()
{
    // More exceptions in flight than at the start means this Call is being unwound by a throw from
    // inside it.
    if (std::uncaught_exceptions() > m_exceptions)
        m_ledger.m_damaged = true;
    t_current = m_previous;
}

void* CPBulletLedger::Allocate(size_t size)
{
    SPBulletBlock* block = nullptr;
    try {
        if (FaultDue())
            throw std::bad_alloc();
        block = static_cast<SPBulletBlock*>(::operator new(sizeof(SPBulletBlock) + size));
    } catch (...) {
        // What the call was doing stays as it is: not even the unwinding takes it apart.
        if (t_current)
            t_current->m_damaged = true;
        throw;
    }
    ++g_blocks;
    ++g_allocations;
    block->prev = block->next = block;
    block->ledger = nullptr;
    if (t_current)
        t_current->Link(block);
    return block + 1;
}

void CPBulletLedger::Free(void* memory)
{
    if (!memory)
        return;
    SPBulletBlock* block = HeaderOf(memory);
    Unlink(block);
    Release(block);
}

bool CPBulletLedger::Destroys(const void* memory)
{
    const CPBulletLedger* ledger = HeaderOf(memory)->ledger;
    // A block with no ledger was allocated outside any Call, so its object is destroyed normally.
    return !ledger || !ledger->m_damaged;
}

size_t CPBulletLedger::CountBlocks()
{
    return g_blocks;
}

uint64_t CPBulletLedger::CountAllocations()
{
    return g_allocations;
}

bool CPBulletLedger::InCall()
{
    return t_current != nullptr;
}

void CPBulletLedger::FailAfter(uint64_t allowed)
{
    g_faultAfter = allowed;
    g_faultCame = false;
}

void CPBulletLedger::Disarm()
{
    g_faultAfter = kNoFault;
}

bool CPBulletLedger::HasFailed()
{
    return g_faultCame;
}
