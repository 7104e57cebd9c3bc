#include "engine/SubtreeBounds.h"

#include "engine/BitRuns.h"
#include "engine/BoundSearch.h"
#include "engine/KeptSets.h"

#include <algorithm>
#include <bit>

// The bounds on the mean gap (TyLeVeDeu) of a subtree's sets.

using namespace BitRuns;
using namespace BoundSearch;

namespace {

// Short runs are counted length by length from their start and end bits up
// to this length, over windows of up to this many words.
constexpr int kClassLengths = 6;
constexpr int kClassWords = 8;

// The days of the shortest completed run whose length, in hundredths, reaches
// `least` (> 0).
int RunDaysFor(int64_t least) {
    return static_cast<int>((least + 99) / 100);
}

// Whether every bit first..last of `bits` is set.
bool AllInRange(const uint64_t* bits, int first, int last) {
    for (int w = first / 64; w <= last / 64; ++w) {
        const int low = w == first / 64 ? first % 64 : 0;
        const int high = w == last / 64 ? last % 64 : 63;
        const uint64_t range = (~uint64_t{0} >> (63 - (high - low))) << low;
        if (~bits[w] & range)
            return false;
    }
    return true;
}

void SetRange(uint64_t* bits, int first, int last) {
    for (int w = first / 64; w <= last / 64; ++w) {
        const int low = w == first / 64 ? first % 64 : 0;
        const int high = w == last / 64 ? last % 64 : 63;
        bits[w] |= (~uint64_t{0} >> (63 - (high - low))) << low;
    }
}

} // namespace

int64_t SubtreeBounds::leastMeanGap(const Subtree& s, int64_t limit) {
    // A set has no completed miss run only when its misses are all newer than
    // its hits: it hits every day older than its newest hit. A sure day (a hit
    // of every set) is such a hit, so a set of mean gap 0 hits every day older
    // than the newest sure day. When some of those days cannot be hit, or the
    // m added lô cannot bring what the prefix lacks on all of them even with
    // the m largest shares (at threshold 1: the m largest numbers of them each
    // lô appears on), every set has a completed miss run and a mean gap of at
    // least 1 (1.00 shown).
    const uint64_t* sure = sureHits(s);
    const uint64_t* valid = m_tables.validMask();
    const int words = m_words;
    const int newestSure = TrailingMisses<0>(sure, words, m_days); // its day bit
    if (newestSure >= m_days)
        return 0;
    uint64_t* open = m_misses.data(); // older than the newest sure day, not sure
    int openDays = 0;
    for (int w = 0; w < words; ++w) {
        uint64_t older = valid[w];
        if (newestSure >= (w + 1) * 64)
            older = 0;
        else if (newestSure >= w * 64)
            older &= ~uint64_t{0} << (newestSure - w * 64) << 1;
        open[w] = older & ~sure[w];
        openDays += std::popcount(open[w]);
    }
    if (openDays == 0)
        return 0;
    const uint64_t* reach = reachableHits(s);
    for (int w = 0; w < words; ++w)
        if (open[w] & ~reach[w])
            return 100;
    // Every one of those days needs what it lacks: no more of them than the m
    // largest shares of the remaining lô (at threshold 1 their days there).
    const int scale = sharesWithin(s, open);
    if (sumOfLargest(m_gains, 100 - s.next, s.remaining) / scale < openDays)
        return 100;
    // At threshold 1, whether the lô can cover those days together, searched
    // where a bound of 1.00 closes the subtree.
    if (m_tables.levels() != 1 || limit > 100 || !s.prefix.masksOnly() || s.remaining < 2 ||
        s.remaining > kSearchedLevels || m_words > kSearchedWords)
        return 0;
    const CoverageSearch::Answer answer =
        m_search.reaches(open, s.next, m_gains, s.remaining, openDays, kSearchBudget);
    return answer == CoverageSearch::Answer::No ? 100 : 0;
}

int64_t SubtreeBounds::mostMeanGap(const Subtree& s, int64_t limit) {
    // The mean of completed miss runs is at most the longest of them; with a
    // limit, also whether a set can reach it at all. Against a limit only
    // whether the bound reaches it counts: the value returned is then the
    // limit's own (open) or one hundredth less (closed).
    const uint64_t* reach = reachableHits(s);
    const int64_t least = 1 - limit; // a set enters with a key (minus its value) below the limit
    if (limit == KeptSets::kOpen || least <= 0 || m_tables.levels() == 0)
        return 100 * int64_t{longestPrefixMiss(s, reach)};
    bool runFound = false;
    if (!mayReachMeanGap(s, reach, least, runFound))
        return least - 1;
    // No completed run as long as the mean: no set reaching it.
    if (!runFound && !hasPrefixMissRun(s, reach, RunDaysFor(least)))
        return least - 1;
    return least;
}

bool SubtreeBounds::mayReachMeanGap(const Subtree& s, const uint64_t* reach, int64_t least,
                                    bool& runFound) {
    // A mean of `least` hundredths or more, rounded, is 200 * sum >= cost *
    // count with cost = 2 * least - 1: each completed miss run of length l
    // adds 200 * l - cost, and the runs must add up to 0 or more (a set with
    // no completed run has a mean of 0). A set's misses lie within the
    // prefix's, so its runs are parts of the prefix's miss runs. A completed
    // prefix run the set does not hit on every day leaves it parts that add
    // at most what the whole run adds (two parts add less); one it hits on
    // every day adds nothing. The run holding the newest day adds nothing
    // when the set misses that day; else its parts older than the set's
    // newest hit there are completed, one day shorter than it at most.
    //
    // So the runs longer than the mean add at most their surplus, and a set
    // makes up for the shorter runs' shortfall only by hitting every day of
    // enough of them: at least the days of the fewest, shortest ones whose
    // shortfall covers what the surplus does not. Those days lie among the
    // reachable days of the short runs, and the added lô bring a bounded
    // number of such days.
    const uint64_t* sure = sureHits(s);
    const uint64_t* valid = m_tables.validMask();
    const int words = m_words;
    uint64_t* misses = m_more.data(); // taken by the shares only once `within` is built
    for (int w = 0; w < words; ++w)
        misses[w] = valid[w] & ~sure[w];
    // Where the runs start and end (their newest and oldest days).
    auto starts = [&](int w) {
        const uint64_t older = w > 0 ? misses[w - 1] >> 63 : 0;
        return misses[w] & ~(misses[w] << 1 | older);
    };
    auto ends = [&](int w) {
        const uint64_t newer = w + 1 < words ? misses[w + 1] << 63 : 0;
        return misses[w] & ~(misses[w] >> 1 | newer);
    };
    const int64_t cost = 2 * least - 1;
    // The completed runs together fall short by their count times cost less
    // 200 times their days; the newest run makes up what it may.
    const int trailing = TrailingMisses<0>(sure, words, m_days);
    int runs = 0;
    int missed = 0;
    for (int w = 0; w < words; ++w) {
        runs += std::popcount(starts(w));
        missed += std::popcount(misses[w]);
    }
    if (trailing > 0)
        --runs;
    int64_t missing = runs * cost - 200 * int64_t{missed - trailing} -
                      std::max<int64_t>(0, 200 * int64_t{trailing - 1} - cost);
    if (missing <= 0)
        return true;
    uint64_t* within = m_short.data(); // the days of the short runs a set can hit
    int needed = 0;                    // days the set must hit among them
    if (cost <= 400) {
        // Only runs of one day fall short, each by cost - 200.
        int coverable = 0;
        for (int w = 0; w < words; ++w) {
            within[w] = starts(w) & ends(w) & reach[w];
            coverable += std::popcount(within[w]);
        }
        if (trailing == 1) {
            within[0] &= ~uint64_t{1};
            coverable -= static_cast<int>(reach[0] & 1);
        }
        needed = static_cast<int>((missing + cost - 201) / (cost - 200));
        if (coverable < needed)
            return false;
    } else if (runFound = hasPrefixMissRun(s, reach, RunDaysFor(least)); !runFound) {
        // No completed run as long as the mean (cheaper to find than the
        // runs), and so no set reaching it.
        return false;
    } else if (cost <= 200 * kClassLengths + 200 && words <= kClassWords) {
        // Runs of up to kClassLengths days fall short: the runs of each
        // length, from the start and end bits shifted, without listing them.
        const int longestShort = static_cast<int>((cost - 1) / 200);
        uint64_t open[kClassWords];  // reachable misses
        uint64_t from[kClassWords];  // where a coverable run of length l or more starts
        uint64_t end[kClassWords];   // where a run ends
        uint64_t exact[kClassWords]; // where a coverable run of length l starts
        for (int w = 0; w < words; ++w) {
            open[w] = misses[w] & reach[w];
            from[w] = starts(w) & reach[w];
            end[w] = ends(w);
            within[w] = 0;
        }
        if (trailing > 0)
            from[0] &= ~uint64_t{1}; // not completed
        // Bit i of x shifted down by n: bit i + n of x.
        auto down = [&](const uint64_t* x, int w, int n) {
            return n == 0 ? x[w] : x[w] >> n | (w + 1 < words ? x[w + 1] << (64 - n) : 0);
        };
        auto up = [&](const uint64_t* x, int w, int n) {
            return n == 0 ? x[w] : x[w] << n | (w > 0 ? x[w - 1] >> (64 - n) : 0);
        };
        for (int length = 1; length <= longestShort; ++length) {
            int count = 0;
            for (int w = 0; w < words; ++w) {
                exact[w] = from[w] & down(end, w, length - 1);
                count += std::popcount(exact[w]);
            }
            for (int w = 0; w < words; ++w)
                for (int d = 0; d < length; ++d)
                    within[w] |= up(exact, w, d);
            if (missing > 0 && count > 0) {
                const int64_t shortBy = cost - 200 * int64_t{length};
                const int64_t runs = std::min<int64_t>(count, (missing + shortBy - 1) / shortBy);
                missing -= runs * shortBy;
                needed += static_cast<int>(runs) * length;
            }
            if (length < longestShort) {
                uint64_t next[kClassWords];
                for (int w = 0; w < words; ++w)
                    next[w] = from[w] & down(open, w, length);
                std::copy(next, next + words, from);
            }
        }
        if (missing > 0)
            return false;
    } else {
        // The short runs a set can hit on every day, shortest first.
        m_shortRuns.clear(); // length << 32 | first day
        int ws = 0;
        int we = 0;
        uint64_t cs = starts(0);
        uint64_t ce = ends(0);
        for (;;) {
            while (cs == 0 && ++ws < words)
                cs = starts(ws);
            if (cs == 0)
                break;
            while (ce == 0 && ++we < words)
                ce = ends(we);
            const int first = ws * 64 + std::countr_zero(cs);
            const int last = we * 64 + std::countr_zero(ce);
            cs &= cs - 1;
            ce &= ce - 1;
            const int length = last - first + 1;
            if (first > 0 && 200 * int64_t{length} < cost && AllInRange(reach, first, last))
                m_shortRuns.push_back(uint64_t(length) << 32 | uint64_t(first));
        }
        std::sort(m_shortRuns.begin(), m_shortRuns.end());
        for (uint64_t run : m_shortRuns) {
            if (missing <= 0)
                break;
            const int length = static_cast<int>(run >> 32);
            missing -= cost - 200 * int64_t{length};
            needed += length;
        }
        if (missing > 0)
            return false;
        std::fill(within, within + words, 0);
        for (uint64_t run : m_shortRuns) {
            const int first = static_cast<int>(run & 0xffffffffu);
            SetRange(within, first, first + static_cast<int>(run >> 32) - 1);
        }
    }
    // The most days of `within` the m added lô can hit.
    const int scale = sharesWithin(s, within);
    const int count = 100 - s.next;
    const int most = *std::max_element(m_gains, m_gains + count); // m times it: a first bound
    const int64_t needs = int64_t{needed} * scale;
    if (int64_t{most} * s.remaining < needs)
        return false;
    if (s.remaining > 1 && sumOfLargest(m_gains, count, s.remaining) < needs)
        return false;
    // At threshold 1 whether they can, searched.
    if (m_tables.levels() != 1 || !s.prefix.masksOnly() || s.remaining < 2 ||
        s.remaining > kSearchedLevels || m_words > kSearchedWords)
        return true;
    return m_search.reaches(within, s.next, m_gains, s.remaining, needed, kSearchBudget) !=
           CoverageSearch::Answer::No;
}

const uint64_t* SubtreeBounds::prefixMissesBeforeReach(const Subtree& s, const uint64_t* reach) {
    // A completed run ends before the set's newest hit, which is a reachable
    // day: only the prefix's misses older than the newest reachable day count.
    const uint64_t* sure = sureHits(s);
    const uint64_t* valid = m_tables.validMask();
    bool older = false; // past the newest reachable day
    for (int w = 0; w < m_words; ++w) {
        uint64_t keep = ~uint64_t{0};
        if (!older) {
            const uint64_t r = reach[w];
            // The bits above the lowest reachable one (none if r is 0).
            keep = r ? ~(r ^ (r - 1)) : 0;
            older = r != 0;
        }
        m_misses[static_cast<std::size_t>(w)] = ~sure[w] & valid[w] & keep;
    }
    return m_misses.data();
}

int SubtreeBounds::longestPrefixMiss(const Subtree& s, const uint64_t* reach) {
    return LongestRunInWords(prefixMissesBeforeReach(s, reach), m_words);
}

bool SubtreeBounds::hasPrefixMissRun(const Subtree& s, const uint64_t* reach, int length) {
    return HasRunInWords(prefixMissesBeforeReach(s, reach), m_words, length, m_runScratch.data());
}
