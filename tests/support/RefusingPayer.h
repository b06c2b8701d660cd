// RefusingPayer.h - a builder's payer (base/PMemoryCharge.h) that counts the charges a load asks
// for and refuses one of them, as a script's caps refuse what passes them: to sweep a load's
// refusal at every charge it takes.
#pragma once
#include "base/PMemoryCharge.h"

#include <cstddef>
#include <cstdint>

struct SPRefusingPayer : IPMemoryPayer {
    // Refuses the charge asked for after `allowed` more (SIZE_MAX: none).
    explicit SPRefusingPayer(size_t allowed = SIZE_MAX) : allowed(allowed) {}
    bool Reserve(size_t bytes) override
    {
        if (asked++ == allowed) {
            refused = true;
            return false;
        }
        used += bytes;
        return true;
    }
    void Release(size_t bytes) override { used -= bytes; }

    size_t allowed;
    size_t asked = 0;                            // charges asked for, the refused one among them
    size_t used = 0;                             // bytes held now
    bool   refused = false;
};
