/*
 * Helpers for the hash map: a string hash, and a size taken from a fixed ascending table of
 * primes.
 */
#include "core/PHashMap.h"

#include <algorithm>
#include <iterator>

uint32_t HashName(const std::string& key)
{
    uint32_t h = 0;
    for (char c : key)
        h = 5 * h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

size_t NextHashPrime(size_t request)
{
    static const size_t kPrimes[] = {
        53ul, 97ul, 193ul, 389ul, 769ul, 1543ul, 3079ul, 6151ul, 12289ul, 24593ul, 49157ul,
        98317ul, 196613ul, 393241ul, 786433ul, 1572869ul, 3145739ul, 6291469ul, 12582917ul,
        25165843ul, 50331653ul, 100663319ul, 201326611ul, 402653189ul, 805306457ul,
        1610612741ul, 3221225473ul, 4294967291ul};
    const size_t* end = kPrimes + std::size(kPrimes);
    const size_t* pos = std::lower_bound(kPrimes, end, request);
    // Returns the first entry not below request: 100 gives 193, and anything above the last entry
    // gives the last.
    return pos == end ? *(end - 1) : *pos;
}
