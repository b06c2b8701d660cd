/*
 * Holds a reservation against a shared payer and releases it when the charge is destroyed,
 * reassigned or taken again. The charge keeps a reference to its payer, so Release reaches a payer
 * that is still alive. CPMemoryBuilder swaps a thread-local payer in for its scope and then
 * restores the previous one, and TakeFromBuilder and FromBuilder read that payer.
 */
#include "base/PMemoryCharge.h"

#include <new>
#include <utility>

namespace {
thread_local std::shared_ptr<IPMemoryPayer> t_builder;
}

CPMemoryCharge::~CPMemoryCharge()
{
    GiveBack();
}

CPMemoryCharge::CPMemoryCharge(CPMemoryCharge&& other) noexcept
    : m_payer(std::move(other.m_payer)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

CPMemoryCharge& CPMemoryCharge::operator=(CPMemoryCharge&& other) noexcept
{
    if (this != &other) {
        GiveBack();
        m_payer = std::move(other.m_payer);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

bool CPMemoryCharge::Take(std::shared_ptr<IPMemoryPayer> payer, size_t bytes)
{
    // An earlier charge is released first, so taking again never holds two reservations, and a
    // refusal leaves the charge empty.
    GiveBack();
    if (!payer)
        return true;
    if (!payer->Reserve(bytes))
        return false;
    m_payer = std::move(payer);
    m_bytes = bytes;
    return true;
}

bool CPMemoryCharge::TakeFromBuilder(size_t bytes)
{
    return Take(t_builder, bytes);
}

CPMemoryCharge CPMemoryCharge::FromBuilder(size_t bytes)
{
    CPMemoryCharge charge;
    if (!charge.TakeFromBuilder(bytes))
        throw std::bad_alloc();
    return charge;
}

void CPMemoryCharge::GiveBack()
{
    if (m_payer)
        m_payer->Release(m_bytes);
    m_payer.reset();
    m_bytes = 0;
}

CPMemoryBuilder::CPMemoryBuilder(std::shared_ptr<IPMemoryPayer> payer)
    : m_previous(std::exchange(t_builder, std::move(payer)))
{
}

CPMemoryBuilder::~CPMemoryBuilder()
{
    t_builder = std::move(m_previous);
}
