#pragma once

#include "engine/BoundSearch.h"
#include "engine/CoverageSearch.h"
#include "engine/HitTables.h"
#include "engine/NumberOrder.h"
#include "engine/PrefixCounts.h"
#include "engine/ResultSlot.h"

#include <array>
#include <cstdint>
#include <vector>

// Bounds on every set of a subtree: the sets that share a prefix p[0..level]
// and add m = k - 1 - level more lô from the positions after p[level].
//
// Adding a lô never lowers a day's count, so over the subtree the prefix's hit
// days are hit in every set (the sure days), and a day can hit at all only if
// the prefix count plus m times the largest count still available reaches the
// threshold (the reachable days). From those two masks: Win and DangGan lie
// between their values on them; every miss run of a set lies inside a miss run
// of the prefix, which bounds MaxGan, ChomGan and the mean gap; TongSoNhay lies
// between the prefix total plus the m smallest and plus the m largest remaining
// totals. Each measure has its own bound below; a new or stronger one goes
// there.
class SubtreeBounds {
public:
    SubtreeBounds(const HitTables& tables, int k, ResultSlot slot, int direction);

    // Whether no set of the subtree can enter under the entry limit: even its
    // best possible key (value times direction) is not below it. A tie loses,
    // as every set of the subtree has a larger rank than those kept. The prefix
    // levels must be built up to level + 1.
    bool closed(const PrefixCounts& prefix, int level, const int* p, int64_t limit);
    // The sets of a subtree that a search listed whole instead of leaving the
    // subtree open: the lô each adds to the prefix, and its key. Every other set
    // of the subtree has a key not below the limit.
    struct Listed {
        std::vector<CoverageSearch::Completion> lo;
        std::vector<int64_t> keys;
    };
    // closed() that may also close a subtree by listing the few sets in it that
    // can beat the limit (into `listed`; empty when none was listed) where a
    // search can list them all.
    bool closedOrListed(const PrefixCounts& prefix, int level, const int* p, int64_t limit,
                        Listed& listed);
    // Whether closedOrListed may ever list: going for more hit days at
    // threshold 1 over windows the searches take.
    bool mayList() const;
    // The best key any set of the subtree can have. The limit only spares work
    // where a cheap bound already shows the subtree closed (kOpen: the best bound).
    int64_t bestKey(const PrefixCounts& prefix, int level, const int* p, int64_t limit);

    // Whether the subtree p[0..level] is closed by what the pass over its
    // parent's remaining lô (bestKey of the subtree p[0..level-1], when it made
    // one) showed about each child: no prefix counts needed. False when there
    // is no such pass. Win, Miss and TyLeWin going for more hit days only.
    bool closedByParent(int level, const int* p, int64_t limit) const {
        if (level < 1 || !(m_childrenKnown >> (level - 1) & 1))
            return false;
        const ChildBounds& c = m_children[static_cast<std::size_t>(level - 1)];
        return m_direction * hitDaysValue(c.win[p[level]]) >= limit;
    }
    // p[from] changed: what was learnt about the children of the subtrees at
    // levels from on no longer holds.
    void forget(int from) { m_childrenKnown &= (1u << from) - 1; }

private:
    // The subtree being judged.
    struct Subtree {
        const PrefixCounts& prefix;
        int lo;        // lô in the prefix: level + 1
        int next;      // first position the remaining lô can take
        int remaining; // lô still to add
    };

    // The best value any set of the subtree can have for the sort measure.
    int64_t bestValue(const Subtree& s, int64_t limit);
    // Win, Miss and TyLeWin all follow the number of hit days.
    int64_t hitDaysBound(const Subtree& s, int64_t limit);
    int64_t totalBound(const Subtree& s) const;

    // The value of a number of hit days for Win, Miss or TyLeWin.
    int64_t hitDaysValue(int win) const;
    // Bounds on the hit days of the subtree's sets tighter than the sure and
    // reachable days, from one pass over the remaining lô.
    int fewestHitDays(const Subtree& s);
    // With a limit it closes, the children's bounds are not worked out.
    int mostHitDays(const Subtree& s, int64_t limit);
    // The most hit days at threshold 1 given the bound `most` from
    // mostHitDays: the largest number of hit days below the first that beats
    // the limit when no set of the subtree reaches that one, else `most`.
    int searchedMostHitDays(const Subtree& s, int most, int64_t limit);
    // Listing instead: no more than `most` when no set is listed.
    int listedMostHitDays(const Subtree& s, int most, int high);
    // The same going for fewer hit days, from the bound `fewest` of
    // fewestHitDays.
    int searchedFewestHitDays(const Subtree& s, int fewest, int64_t limit);

    // The most hit days of each child subtree (one more lô fixed at position
    // x) of a subtree bounded by mostHitDays, worked out from its pass.
    struct ChildBounds {
        std::array<int, 100> win{};
    };
    // From the pass's open days per lô (lô x at index x - first): the child
    // bounds of the subtree at `level` with m lô to add, where a child still
    // adds a lô after its own.
    void keepChildBounds(int level, int first, int m, const int* gains, int scale, int hit,
                         int reachable);

    // Day masks of the subtree, into the scratch words.
    const uint64_t* sureHits(const Subtree& s);
    const uint64_t* reachableHits(const Subtree& s);
    // The least mean gap (in hundredths) a set of the subtree can have: 100
    // when every set surely has a completed miss run, else 0. The limit only
    // spares a search that could not close the subtree.
    int64_t leastMeanGap(const Subtree& s, int64_t limit);
    // The most mean gap going down. Without a limit: the longest completed
    // prefix miss run. Against one: the limit's value where a set may reach
    // it, else one hundredth less.
    int64_t mostMeanGap(const Subtree& s, int64_t limit);
    // Whether some set of the subtree may have a mean gap of `least`
    // hundredths or more (false: surely none has). Sets `runFound` where it
    // found a completed prefix miss run of that many hundredths.
    bool mayReachMeanGap(const Subtree& s, const uint64_t* reach, int64_t least, bool& runFound);
    // Each remaining lô's share of the days of `open` (reachable days the
    // prefix does not hit), as mostHitDays counts it: into m_gains, in units
    // of 1 / the returned scale.
    int sharesWithin(const Subtree& s, const uint64_t* open);
    // BoundSearch::SumOfLargest, on AVX-512 where it pays.
    int sumOfLargest(const int* values, int count, int keep) const {
        return m_vector && keep <= 4 && count >= 16
                   ? BoundSearch::SumOfLargestAvx512(values, count, keep)
                   : BoundSearch::SumOfLargest(values, count, keep);
    }
    // The longest miss run of the prefix older than the newest reachable day
    // (reach: reachableHits(s)): no set of the subtree has a longer completed
    // miss run.
    int longestPrefixMiss(const Subtree& s, const uint64_t* reach);
    // Whether that longest run is `length` days or more (cheaper to learn).
    bool hasPrefixMissRun(const Subtree& s, const uint64_t* reach, int length);
    // The prefix's misses older than the newest reachable day, in m_misses.
    const uint64_t* prefixMissesBeforeReach(const Subtree& s, const uint64_t* reach);

    const HitTables& m_tables;
    int m_k;
    ResultSlot m_slot;
    int m_direction;
    int m_days;
    int m_words;
    std::vector<uint64_t> m_sure;       // words
    std::vector<uint64_t> m_reach;      // words
    std::vector<uint64_t> m_misses;     // words
    std::vector<uint64_t> m_more;       // words
    std::vector<uint64_t> m_short;      // words
    std::vector<uint64_t> m_shortRuns;  // up to one per two days
    std::vector<uint64_t> m_need;       // (levels + 1) * words
    std::vector<uint64_t> m_runScratch; // 2 * words: hasPrefixMissRun's
    int m_gains[100] = {};              // the last mostHitDays pass: each lô's open days
    int m_hit = 0;                      // and the prefix's hit days
    CoverageSearch m_search;
    std::array<ChildBounds, kMaxSetSize> m_children{};
    uint32_t m_childrenKnown = 0; // bit per level: m_children[level] holds
    bool m_vector;                // the shares and the sums of the largest on AVX-512
    Listed* m_listed = nullptr;   // where closedOrListed wants the sets
};
