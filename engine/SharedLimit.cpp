/*
 * Packs a (key, rank) entry limit into one word, lowers the shared word with it and turns it back
 * into a pair. The constructor fixes the bit split that pack() and unpack() both rely on, so
 * packed words compare only within one object.
 */
#include "engine/SharedLimit.h"

#include <bit>

namespace {

// Divides by 2^shift, rounding up: 5 with shift 1 gives 3, which unpack() reads back as 6, not
// below 5.
uint64_t RoundedUpShift(uint64_t value, int shift) {
    return shift == 0 || value == 0 ? value : ((value - 1) >> shift) + 1;
}

} // namespace

SharedLimit::SharedLimit(int64_t minKey, int64_t maxKey, int64_t maxRank) : m_minKey(minKey) {
    // The key part must hold every key offset and stay below the open value.
    const auto keyValues = static_cast<uint64_t>(maxKey - minKey) + 2;
    for (m_rankShift = 0;; ++m_rankShift) {
        m_rankBits = std::bit_width(RoundedUpShift(static_cast<uint64_t>(maxRank), m_rankShift));
        const int keyBits = 64 - m_rankBits; // 1..63: ranks stay below 2^63
        if (keyValues <= (uint64_t{1} << keyBits) - 1)
            break;
    }
}

uint64_t SharedLimit::pack(KeptSets::Limit limit) const {
    if (limit.open())
        return kOpenPacked;
    const auto key = static_cast<uint64_t>(limit.key - m_minKey);
    const uint64_t rank = RoundedUpShift(static_cast<uint64_t>(limit.rank), m_rankShift);
    return (key << m_rankBits) | rank;
}

KeptSets::Limit SharedLimit::unpack(uint64_t packed) const {
    if (packed == kOpenPacked)
        return {};
    const uint64_t rankMask = (uint64_t{1} << m_rankBits) - 1;
    return {m_minKey + static_cast<int64_t>(packed >> m_rankBits),
            static_cast<int64_t>((packed & rankMask) << m_rankShift)};
}

void SharedLimit::offer(KeptSets::Limit limit) {
    const uint64_t packed = pack(limit);
    uint64_t current = m_packed.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends once the stored limit is at least as
    // good.
    while (packed < current &&
           !m_packed.compare_exchange_weak(current, packed, std::memory_order_relaxed))
        ;
}
