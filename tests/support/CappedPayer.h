// CappedPayer.h - a payer of memory with a cap, as a script's budget is one, for tests of what
// a build charges (base/PMemoryCharge.h).
#pragma once
#include "base/PMemoryCharge.h"

#include <cstddef>

struct SPCappedPayer final : IPMemoryPayer {
    explicit SPCappedPayer(size_t cap) : cap(cap) {}
    bool Reserve(size_t bytes) override { return used + bytes <= cap && (used += bytes, true); }
    void Release(size_t bytes) override { used -= bytes; }

    size_t cap;
    size_t used = 0;
};
