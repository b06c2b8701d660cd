// PScriptCharge.h - memory the engine holds on a script's behalf (a command it sent, waiting in
// another script's queue), counted in that script's budget while the charge lives. The charge
// keeps the budget alive, so it may outlive the script that paid.
#pragma once
#include "script/PScriptBudget.h"

#include <cstddef>
#include <memory>

class CPScriptCharge {
public:
    CPScriptCharge() = default;                  // charges nobody
    ~CPScriptCharge();                           // gives the bytes back
    CPScriptCharge(CPScriptCharge&& other) noexcept;
    CPScriptCharge& operator=(CPScriptCharge&& other) noexcept;
    CPScriptCharge(const CPScriptCharge&) = delete;
    CPScriptCharge& operator=(const CPScriptCharge&) = delete;

    // Takes bytes from payer (null: an empty charge, always granted); false, with this charge
    // left empty, when the payer's caps refuse them.
    bool Take(std::shared_ptr<CPScriptBudget> payer, size_t bytes);

private:
    void GiveBack();

    std::shared_ptr<CPScriptBudget> m_payer;
    size_t                          m_bytes = 0;
};
