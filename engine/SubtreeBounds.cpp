#include "SubtreeBounds.h"

#include "BitRuns.h"
#include "SetMeasures.h"

#include <algorithm>
#include <bit>

using namespace BitRuns;

SubtreeBounds::SubtreeBounds(const HitTables& tables, int k, ResultSlot slot, int direction)
    : m_tables(tables), m_k(k), m_slot(slot), m_direction(direction >= 0 ? 1 : -1),
      m_days(tables.days()), m_words(tables.words()) {
    m_sure.assign(static_cast<std::size_t>(m_words), 0);
    m_reach.assign(static_cast<std::size_t>(m_words), 0);
    m_misses.assign(static_cast<std::size_t>(m_words), 0);
    m_need.assign(static_cast<std::size_t>(tables.levels() + 1) * m_words, 0);
    m_reachCounts.assign(static_cast<std::size_t>(tables.paddedDays()), 0);
}

bool SubtreeBounds::closed(const PrefixCounts& prefix, int level, const int* p, int64_t limit) {
    return bestKey(prefix, level, p, limit) >= limit;
}

int64_t SubtreeBounds::bestKey(const PrefixCounts& prefix, int level, const int* p, int64_t limit) {
    const Subtree s{prefix, level + 1, p[level] + 1, m_k - 1 - level};
    return m_direction * bestValue(s, limit);
}

int64_t SubtreeBounds::bestValue(const Subtree& s, int64_t limit) {
    const bool descending = m_direction < 0;
    // Going up, the miss-run measures are bounded by nothing better than their
    // least value, 0.
    switch (m_slot) {
    case ResultSlot::Win:
    case ResultSlot::Miss:
    case ResultSlot::TyLeWin:
        return hitDaysBound(s, limit);
    case ResultSlot::TyLeVeDeu: // the mean of completed miss runs is at most the longest
        return descending ? 100 * int64_t{longestPrefixMiss(s)} : 0;
    case ResultSlot::MaxGan:
        return descending ? longestPrefixMiss(s) : 0;
    case ResultSlot::DangGan: // shrinks as hits grow
        return descending ? TrailingMisses<0>(sureHits(s), m_words, m_days)
                          : TrailingMisses<0>(reachableHits(s), m_words, m_days);
    case ResultSlot::ChomGan: // MaxGan - DangGan: the longest prefix miss run less
                              // the shortest possible current miss run
        if (!descending)
            return 0;
        return std::max(0, longestPrefixMiss(s) -
                               TrailingMisses<0>(reachableHits(s), m_words, m_days));
    case ResultSlot::MaxThong: // no bound but the range of a day count
    case ResultSlot::DangThong:
        return descending ? m_days : 0;
    case ResultSlot::STT:
    case ResultSlot::BoLo:
    case ResultSlot::TongSoNhay:
        break;
    }
    return totalBound(s);
}

int64_t SubtreeBounds::hitDaysValue(int win) const {
    switch (m_slot) {
    case ResultSlot::Win:
        return win;
    case ResultSlot::Miss:
        return m_days - win;
    default:
        return RoundedHundredths(int64_t{win} * 100, m_days);
    }
}

int64_t SubtreeBounds::hitDaysBound(const Subtree& s, int64_t limit) {
    // Win is largest with every reachable day, smallest with the sure ones.
    const bool largestWin = (m_direction < 0) == (m_slot != ResultSlot::Miss);
    if (largestWin)
        return hitDaysValue(PopCount<0>(reachableHits(s), m_words));
    // The sure days first; only when they leave the subtree open, the tighter
    // bound that costs a pass over the remaining lô.
    const int64_t cheap = hitDaysValue(PopCount<0>(sureHits(s), m_words));
    if (m_direction * cheap >= limit)
        return cheap;
    return hitDaysValue(fewestHitDays(s));
}

int SubtreeBounds::fewestHitDays(const Subtree& s) {
    uint64_t* need = m_need.data();
    s.prefix.needMasks(s.lo, need);
    const int levels = m_tables.levels();
    const int words = m_words;
    int fewest = m_days;
    for (int position = s.next; position < 100; ++position) {
        const uint64_t* atLeast = m_tables.atLeast(position);
        int n = 0;
        for (int w = 0; w < words; ++w) {
            uint64_t h = need[w];
            for (int v = 1; v <= levels; ++v)
                h |= need[v * words + w] & atLeast[(v - 1) * words + w];
            n += std::popcount(h);
        }
        fewest = std::min(fewest, n);
    }
    return fewest;
}

int64_t SubtreeBounds::totalBound(const Subtree& s) const {
    return s.prefix.total(s.lo) + (m_direction < 0 ? m_tables.largestTotals(s.next, s.remaining)
                                                   : m_tables.smallestTotals(s.next, s.remaining));
}

const uint64_t* SubtreeBounds::sureHits(const Subtree& s) {
    if (s.prefix.masksOnly()) {
        const uint64_t* hits = s.prefix.hits(s.lo);
        std::copy(hits, hits + m_words, m_sure.begin());
    } else {
        m_tables.hitMask(s.prefix.counts(s.lo), m_sure.data());
    }
    return m_sure.data();
}

const uint64_t* SubtreeBounds::reachableHits(const Subtree& s) {
    if (s.prefix.masksOnly()) {
        const uint64_t* hits = s.prefix.hits(s.lo);
        const uint64_t* any = m_tables.suffixUnion(s.next);
        for (int w = 0; w < m_words; ++w)
            m_reach[static_cast<std::size_t>(w)] = hits[w] | any[w];
        return m_reach.data();
    }
    const uint8_t* prefix = s.prefix.counts(s.lo);
    const uint8_t* best = m_tables.suffixMax(s.next);
    const int padded = m_tables.paddedDays();
    const int remaining = s.remaining;
    uint8_t* reach = m_reachCounts.data(); // a local: byte stores may alias members
    for (int i = 0; i < padded; ++i)
        reach[i] = static_cast<uint8_t>(std::min(255, prefix[i] + remaining * best[i]));
    m_tables.hitMask(reach, m_reach.data());
    return m_reach.data();
}

int SubtreeBounds::longestPrefixMiss(const Subtree& s) {
    const uint64_t* sure = sureHits(s);
    const uint64_t* valid = m_tables.validMask();
    for (int w = 0; w < m_words; ++w)
        m_misses[static_cast<std::size_t>(w)] = ~sure[w] & valid[w];
    return LongestRunInWords(m_misses.data(), m_words);
}
