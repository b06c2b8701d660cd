/*
 * Holds a reservation of bytes from one budget: Take reserves them through Reserve, and GiveBack,
 * run by the destructor, by move assignment and before each Take, releases them.
 */
#include "script/PScriptCharge.h"

#include <utility>

CPScriptCharge::~CPScriptCharge()
{
    GiveBack();
}

CPScriptCharge::CPScriptCharge(CPScriptCharge&& other) noexcept
    : m_payer(std::move(other.m_payer)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

CPScriptCharge& CPScriptCharge::operator=(CPScriptCharge&& other) noexcept
{
    if (this != &other) {
        GiveBack();
        m_payer = std::move(other.m_payer);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

bool CPScriptCharge::Take(std::shared_ptr<CPScriptBudget> payer, size_t bytes)
{
    // The previous bytes go back first, so a refused Take still leaves the charge empty.
    GiveBack();
    if (!payer)
        return true;
    if (!payer->Reserve(bytes))
        return false;
    m_payer = std::move(payer);
    m_bytes = bytes;
    return true;
}

void CPScriptCharge::GiveBack()
{
    if (m_payer)
        m_payer->Release(m_bytes);
    m_payer.reset();
    m_bytes = 0;
}
