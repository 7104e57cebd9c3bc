#include "engine/SubtreeBounds.h"

#include "engine/BitRuns.h"
#include "engine/BoundSearch.h"
#include "engine/GroupHitCounts.h"
#include "engine/KeptSets.h"
#include "engine/SetMeasures.h"
#include "engine/ShareGains.h"

#include <algorithm>
#include <bit>
#include <numeric>

using namespace BitRuns;
using namespace BoundSearch;

SubtreeBounds::SubtreeBounds(const HitTables& tables, int k, ResultSlot slot, int direction)
    : m_tables(tables), m_k(k), m_slot(slot), m_direction(direction >= 0 ? 1 : -1),
      m_days(tables.days()), m_words(tables.words()), m_search(tables),
      m_vector(tables.kernels() == HitTables::Kernels::Fastest && GroupHitCounts::HasAvx512()) {
    m_sure.assign(static_cast<std::size_t>(m_words), 0);
    m_reach.assign(static_cast<std::size_t>(m_words), 0);
    m_misses.assign(static_cast<std::size_t>(m_words), 0);
    m_more.assign(static_cast<std::size_t>(m_words), 0);
    m_short.assign(static_cast<std::size_t>(m_words), 0);
    m_runScratch.assign(static_cast<std::size_t>(2 * m_words), 0);
    m_shortRuns.reserve(static_cast<std::size_t>(m_days / 2 + 1));
    m_need.assign(static_cast<std::size_t>(tables.levels() + 1) * m_words, 0);
}

bool SubtreeBounds::closed(const PrefixCounts& prefix, int level, const int* p, int64_t limit) {
    return bestKey(prefix, level, p, limit) >= limit;
}

bool SubtreeBounds::closedOrListed(const PrefixCounts& prefix, int level, const int* p,
                                   int64_t limit, Listed& listed) {
    listed.lo.clear();
    listed.keys.clear();
    m_listed = &listed;
    const bool closed = bestKey(prefix, level, p, limit) >= limit;
    m_listed = nullptr;
    return closed;
}

bool SubtreeBounds::mayList() const {
    const bool hitDays =
        m_slot == ResultSlot::Win || m_slot == ResultSlot::Miss || m_slot == ResultSlot::TyLeWin;
    const bool largestWin = (m_direction < 0) == (m_slot != ResultSlot::Miss);
    return hitDays && largestWin && m_tables.levels() == 1 && m_words <= kSearchedWords;
}

int64_t SubtreeBounds::bestKey(const PrefixCounts& prefix, int level, const int* p, int64_t limit) {
    const Subtree s{prefix, level + 1, p[level] + 1, m_k - 1 - level};
    return m_direction * bestValue(s, limit);
}

int64_t SubtreeBounds::bestValue(const Subtree& s, int64_t limit) {
    const bool descending = m_direction < 0;
    // Going up, the miss-run measures other than the mean gap are bounded by
    // nothing better than their least value, 0.
    switch (m_slot) {
    case ResultSlot::Win:
    case ResultSlot::Miss:
    case ResultSlot::TyLeWin:
        return hitDaysBound(s, limit);
    case ResultSlot::TyLeVeDeu:
        return descending ? mostMeanGap(s, limit) : leastMeanGap(s, limit);
    case ResultSlot::MaxGan:
        return descending ? longestPrefixMiss(s, reachableHits(s)) : 0;
    case ResultSlot::DangGan: // shrinks as hits grow
        return descending ? TrailingMisses<0>(sureHits(s), m_words, m_days)
                          : TrailingMisses<0>(reachableHits(s), m_words, m_days);
    case ResultSlot::ChomGan: // MaxGan - DangGan: the longest prefix miss run less
                              // the shortest possible current miss run
        if (!descending)
            return 0;
        {
            const uint64_t* reach = reachableHits(s);
            return std::max(0, longestPrefixMiss(s, reach) -
                                   TrailingMisses<0>(reach, m_words, m_days));
        }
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
    // Either cheap bound first; only when it leaves the subtree open, the tighter
    // one that costs a pass over the remaining lô. Going for more hit days, a
    // subtree of one more lô (a group) is not worth that pass: it costs about as
    // much as scanning the group, and its parent's pass has bounded it already.
    const bool largestWin = (m_direction < 0) == (m_slot != ResultSlot::Miss);
    if (largestWin) {
        const int64_t cheap = hitDaysValue(PopCount<0>(reachableHits(s), m_words));
        if (m_direction * cheap >= limit || m_tables.levels() == 0 ||
            (s.remaining == 1 && limit != KeptSets::kOpen))
            return cheap;
        const int most = mostHitDays(s, limit);
        if (limit == KeptSets::kOpen || m_direction * hitDaysValue(most) >= limit ||
            !s.prefix.masksOnly() || s.remaining > SearchedLevels(m_k) || m_words > kSearchedWords)
            return hitDaysValue(most);
        return hitDaysValue(searchedMostHitDays(s, most, limit));
    }
    const int64_t cheap = hitDaysValue(PopCount<0>(sureHits(s), m_words));
    if (m_direction * cheap >= limit)
        return cheap;
    const int fewest = fewestHitDays(s);
    if (limit == KeptSets::kOpen || m_direction * hitDaysValue(fewest) >= limit ||
        !s.prefix.masksOnly() || s.remaining < 2 || s.remaining > kSearchedFewLevels ||
        m_words > kSearchedWords)
        return hitDaysValue(fewest);
    return hitDaysValue(searchedFewestHitDays(s, fewest, limit));
}

int SubtreeBounds::mostHitDays(const Subtree& s, int64_t limit) {
    // A day the prefix does not hit becomes a hit only when the added lô bring
    // the `need` appearances it lacks there. Counting each lô's appearances on
    // an open day as min(count, need) / need of that day (a new hit takes at
    // least one whole), the m added lô bring at most the sum of their shares:
    // at most the m largest shares among the remaining lô. At threshold 1 a
    // share is the number of open days the lô appears on. Shares are counted in
    // 1/scale units, scale a multiple of every need; days needing more than the
    // largest count are counted as needing one more than it, which only gives
    // them more.
    const uint64_t* reach = reachableHits(s);
    const uint64_t* sure = sureHits(s);
    const int words = m_words;
    uint64_t* open = m_misses.data();
    int reachable = 0;
    int hit = 0;
    for (int w = 0; w < words; ++w) {
        open[w] = reach[w] & ~sure[w];
        reachable += std::popcount(reach[w]);
        hit += std::popcount(sure[w]);
    }
    int* gains = m_gains; // kept for the searches that follow
    const int scale = sharesWithin(s, open);
    m_hit = hit;
    // The children's bounds only where the subtree stays open: most tests
    // close it.
    const int largest = sumOfLargest(gains, 100 - s.next, s.remaining);
    const int most = std::min(reachable, hit + largest / scale);
    if (limit != KeptSets::kOpen && m_direction * hitDaysValue(most) >= limit) {
        forget(s.lo - 1);
        return most;
    }
    keepChildBounds(s.lo - 1, s.next, s.remaining, gains, scale, hit, reachable);
    return most;
}

int SubtreeBounds::sharesWithin(const Subtree& s, const uint64_t* open) {
    const int levels = m_tables.levels();
    const int words = m_words;
    if (levels < 2 || levels > 7) {
        m_tables.appearancesWithin(open, s.next, m_gains);
        return 1;
    }
    uint64_t* need = m_need.data(); // need[v]: days of open that lack exactly v
    s.prefix.needMasks(s.lo, need);
    uint64_t* more = m_more.data(); // days of open lacking more than `levels`
    for (int w = 0; w < words; ++w) {
        uint64_t lacking = 0;
        for (int v = 1; v <= levels; ++v) {
            need[v * words + w] &= open[w];
            lacking |= need[v * words + w];
        }
        more[w] = open[w] & ~lacking;
    }
    const int scale = std::lcm(levels + 1, 420); // 420 = lcm(1..7)
    if (m_vector)
        ShareGains::Avx512(m_tables, need, more, s.next, scale, m_gains);
    else
        ShareGains::Portable(m_tables, need, more, s.next, scale, m_gains);
    return scale;
}

int SubtreeBounds::searchedMostHitDays(const Subtree& s, int most, int64_t limit) {
    // The fewest hit days that beat the limit: between the prefix's and `most`.
    int low = m_hit;
    int high = most;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (m_direction * hitDaysValue(middle) < limit)
            high = middle;
        else
            low = middle + 1;
    }
    if (high <= m_hit)
        return most;
    if (m_listed && s.remaining <= kListedLevels)
        return listedMostHitDays(s, most, high);
    // The pass of mostHitDays left the days the prefix misses in m_misses.
    const CoverageSearch::Answer answer = m_search.reaches(
        m_misses.data(), s.next, m_gains, s.remaining, high - m_hit, SearchBudget(s.remaining));
    return answer == CoverageSearch::Answer::No ? high - 1 : most;
}

int SubtreeBounds::listedMostHitDays(const Subtree& s, int most, int high) {
    // The sets with `high` hit days or more, each with its own hit days.
    Listed& listed = *m_listed;
    const CoverageSearch::Answer answer =
        m_search.collect(m_misses.data(), s.next, m_gains, s.remaining, high - m_hit,
                         SearchBudget(s.remaining), kListedMost, listed.lo);
    if (answer == CoverageSearch::Answer::Unknown)
        return most;
    const uint64_t* open = m_misses.data();
    for (const CoverageSearch::Completion& c : listed.lo) {
        int hit = m_hit;
        for (int w = 0; w < m_words; ++w) {
            uint64_t days = 0;
            for (int i = 0; i < s.remaining; ++i)
                days |= m_tables.atLeast(c[static_cast<std::size_t>(i)])[w];
            hit += std::popcount(days & open[w]);
        }
        listed.keys.push_back(m_direction * hitDaysValue(hit));
    }
    return high - 1; // none of the others has high hit days
}

int SubtreeBounds::searchedFewestHitDays(const Subtree& s, int fewest, int64_t limit) {
    // The most hit days that beat the limit: between `fewest` and every day.
    int low = fewest;
    int high = m_days;
    while (low < high) {
        const int middle = high - (high - low) / 2;
        if (m_direction * hitDaysValue(middle) < limit)
            low = middle;
        else
            high = middle - 1;
    }
    // The pass of fewestHitDays left the days the prefix misses in m_misses.
    const CoverageSearch::Answer answer = m_search.staysWithin(
        m_misses.data(), s.next, m_gains, s.remaining, low - m_hit, kSearchBudget);
    return answer == CoverageSearch::Answer::No ? low + 1 : fewest;
}

int SubtreeBounds::fewestHitDays(const Subtree& s) {
    // Every set adds m lô, each giving at least the hit days of the prefix with
    // it alone: the set has at least the m-th fewest of those.
    uint64_t* need = m_need.data();
    s.prefix.needMasks(s.lo, need);
    const int levels = m_tables.levels();
    const int words = m_words;
    BestValues fewest(std::min(s.remaining, kMaxSetSize), false);
    if (levels == 1) {
        // The days already hit, and those the lô hits on the rest.
        uint64_t* rest = m_misses.data();
        int hit = 0;
        for (int w = 0; w < words; ++w) {
            rest[w] = need[words + w] & ~need[w];
            hit += std::popcount(need[w]);
        }
        int* added = m_gains; // kept for the search that follows
        m_tables.appearancesWithin(rest, s.next, added);
        for (int position = s.next; position < 100; ++position)
            fewest.offer(hit + added[position - s.next]);
        m_hit = hit;
        return fewest.held > 0 ? fewest.best[fewest.held - 1] : m_days;
    }
    for (int position = s.next; position < 100; ++position) {
        const uint64_t* atLeast = m_tables.atLeast(position);
        int c = 0;
        for (int w = 0; w < words; ++w) {
            uint64_t h = need[w];
            for (int v = 1; v <= levels; ++v)
                h |= need[v * words + w] & atLeast[(v - 1) * words + w];
            c += std::popcount(h);
        }
        fewest.offer(c);
    }
    return fewest.held > 0 ? fewest.best[fewest.held - 1] : m_days;
}

// A child x (one more lô fixed at position x, m - 1 still to add from the
// positions after it) brings at most x's open days plus the m - 1 largest
// counts of the later lô, within the parent's reachable days (the child's open
// days are among the parent's). Worked out from the last position down.
void SubtreeBounds::keepChildBounds(int level, int first, int m, const int* gains, int scale,
                                    int hit, int reachable) {
    const int keep = m - 1; // lô a child still adds after its own
    if (keep < 1 || m > kMaxSetSize || level < 0 || level >= kMaxSetSize)
        return;
    ChildBounds& c = m_children[static_cast<std::size_t>(level)];
    // Child x adds its own gain and at most the m - 1 best after it.
    BestValues later(keep, true);
    for (int x = 99; x >= first; --x) {
        const int gain = gains[x - first];
        // Too few lô after x: no set has it there; the bound closes nothing.
        c.win[static_cast<std::size_t>(x)] =
            later.held >= keep ? std::min(reachable, hit + (gain + later.sum) / scale) : reachable;
        later.offer(gain);
    }
    m_childrenKnown |= 1u << level;
}

int64_t SubtreeBounds::totalBound(const Subtree& s) const {
    return s.prefix.total(s.lo) + (m_direction < 0 ? m_tables.largestTotals(s.next, s.remaining)
                                                   : m_tables.smallestTotals(s.next, s.remaining));
}

const uint64_t* SubtreeBounds::sureHits(const Subtree& s) {
    if (s.prefix.masksOnly()) // the prefix's own hit mask, read in place
        return s.prefix.hits(s.lo);
    m_tables.hitMask(s.prefix.counts(s.lo), m_sure.data());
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
    m_tables.reachableMask(s.prefix.counts(s.lo), s.next, s.remaining, m_reach.data());
    return m_reach.data();
}
