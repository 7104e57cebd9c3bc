#include "engine/SubtreeQueue.h"

#include "engine/KeptSets.h"
#include "engine/NumberOrder.h"
#include "engine/PrefixCounts.h"
#include "engine/SubtreeBounds.h"

#include <algorithm>
#include <limits>

SubtreeQueue::SubtreeQueue(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection) {
    // Two fixed lô give about 5000 subtrees, each under 1 % of the sets: enough
    // to balance two to eight workers, few enough to bound and order at once.
    const int depth = std::min(k - 1, 2);
    if (depth <= 0) {
        m_subtrees.push_back(
            {{1, CalculateCombinations(100, k)}, std::numeric_limits<int64_t>::min()});
        return;
    }
    PrefixCounts prefix(tables, k, sortSlot != ResultSlot::TongSoNhay);
    SubtreeBounds bounds(tables, k, sortSlot, sortDirection);
    int p[kMaxSetSize];
    auto add = [&] {
        for (int t = depth; t < k; ++t)
            p[t] = p[t - 1] + 1;
        prefix.invalidateFrom(0);
        prefix.ensure(depth, p);
        const int64_t first = RankOfCombination(p, 100, k);
        const int64_t size = TabledCombinations(99 - p[depth - 1], k - depth);
        m_subtrees.push_back(
            {{first, first + size - 1}, bounds.bestKey(prefix, depth - 1, p, KeptSets::kOpen)});
    };
    const int lastFirst = 100 - k; // the largest first position of a set
    for (p[0] = 0; p[0] <= lastFirst; ++p[0]) {
        if (depth == 1) {
            add();
            continue;
        }
        for (p[1] = p[0] + 1; p[1] <= lastFirst + 1; ++p[1])
            add();
    }
    std::sort(m_subtrees.begin(), m_subtrees.end(), [](const Subtree& a, const Subtree& b) {
        return a.bestKey < b.bestKey || (a.bestKey == b.bestKey && a.ranks.first < b.ranks.first);
    });
}
