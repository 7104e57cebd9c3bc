#pragma once

#include "engine/KeptSets.h"

#include <atomic>
#include <cstdint>

// The entry limit the workers of one run share when every worker looks for the
// same N best sets of all (N at most the buffer size): the best of the limits
// the workers have reached. Each worker's own limit is the worst of N sets it
// keeps, so at least N sets come before any set that does not beat the shared
// limit, which therefore cannot be among the N best, whoever finds it.
//
// The (key, rank) pair is packed into one 64-bit word whose order is the pair's
// order, so that reading it is one load and offering a better one a
// compare-and-swap. Ranks take the bits C(100, k) needs; when the key range
// does not fit the rest, the ranks lose low bits, rounded up: the limit read
// back may then be a little looser than the one offered, never tighter.
class SharedLimit {
public:
    // Keys lie in minKey..maxKey, ranks in 1..maxRank.
    SharedLimit(int64_t minKey, int64_t maxKey, int64_t maxRank);

    KeptSets::Limit load() const { return unpack(m_packed.load(std::memory_order_relaxed)); }
    // Keeps the better of the current limit and this one.
    void offer(KeptSets::Limit limit);

private:
    uint64_t pack(KeptSets::Limit limit) const;
    KeptSets::Limit unpack(uint64_t packed) const;

    static constexpr uint64_t kOpenPacked = ~uint64_t{0};

    int64_t m_minKey;
    int m_rankBits = 0;
    int m_rankShift = 0; // low rank bits dropped
    alignas(64) std::atomic<uint64_t> m_packed{kOpenPacked};
};
