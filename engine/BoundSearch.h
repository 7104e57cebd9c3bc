#pragma once

#include "engine/NumberOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

// What the bounds of SubtreeBounds share between their files: how far the
// overlap searches go, and a small list of the best values.
namespace BoundSearch {

// Subtrees of up to this many lô still to add are searched for how their lô
// overlap, each search with up to kSearchBudget passes over a branch's lô.
// Larger sets are searched further up, wherever the prefix holds two lô or
// more (higher up, the limit is still loose and a search seldom closes
// anything), with a budget that grows with the lô to add.
inline constexpr int kSearchedLevels = 5;
inline constexpr int kSearchBudget = 4096;

inline int SearchedLevels(int k) {
    return std::max(kSearchedLevels, k - 2);
}

inline int SearchBudget(int remaining) {
    return remaining <= kSearchedLevels ? kSearchBudget
                                        : kSearchBudget << std::min(10, 4 * (remaining - 5));
}
// A search lists at most this many sets of a subtree.
inline constexpr std::size_t kListedMost = 64;
// and only with up to this many lô to add: above, the sets worth listing are
// found no faster than by walking the subtree's children, which their own
// searches list.
inline constexpr int kListedLevels = 7;
// Going for fewer hit days: up to this many lô to add.
inline constexpr int kSearchedFewLevels = 4;
// Only over up to this many words of days (512 days): over more, sets hit so
// many days that the searches seldom close a subtree and cost more per pass.
inline constexpr int kSearchedWords = 8;

// The `keep` best of the values offered so far (better: larger with `most`,
// else smaller), best first, and their sum; keep is at most kMaxSetSize.
struct BestValues {
    BestValues(int keep, bool most) : keep(keep), most(most) {}
    void offer(int value) {
        int i = held;
        if (held == keep) {
            if (keep == 0 || !better(value, best[keep - 1]))
                return;
            sum -= best[keep - 1];
            i = keep - 1;
        } else {
            ++held;
        }
        while (i > 0 && better(value, best[i - 1])) {
            best[i] = best[i - 1];
            --i;
        }
        best[i] = value;
        sum += value;
    }
    bool better(int a, int b) const { return most ? a > b : a < b; }
    int keep;
    bool most;
    int best[kMaxSetSize] = {};
    int held = 0;
    int sum = 0;
};

// The sum of the Keep largest of values[0..count): each value is sorted into
// the Keep best so far by a min/max network, without branches (a branch on
// whether a value enters mispredicts about Keep log(count) times).
template <int Keep> int SumOfLargestFew(const int* values, int count) {
    int best[Keep];
    for (int i = 0; i < Keep; ++i)
        best[i] = std::numeric_limits<int>::min();
    for (int n = 0; n < count; ++n) {
        int v = values[n];
        for (int i = 0; i < Keep; ++i) {
            const int high = std::max(best[i], v);
            v = std::min(best[i], v);
            best[i] = high;
        }
    }
    int sum = 0;
    for (int i = 0; i < Keep && i < count; ++i)
        sum += best[i];
    return sum;
}

// The sum of the `keep` largest of values[0..count), keep at most kMaxSetSize.
inline int SumOfLargest(const int* values, int count, int keep) {
    switch (keep) {
    case 1:
        return SumOfLargestFew<1>(values, count);
    case 2:
        return SumOfLargestFew<2>(values, count);
    case 3:
        return SumOfLargestFew<3>(values, count);
    case 4:
        return SumOfLargestFew<4>(values, count);
    default:
        break;
    }
    BestValues best(std::min(keep, kMaxSetSize), true);
    for (int i = 0; i < count; ++i)
        best.offer(values[i]);
    return best.sum;
}

// The same for keep 1 to 4 and count at least keep, sixteen values at a time
// on AVX-512 (only where GroupHitCounts::HasAvx512()).
int SumOfLargestAvx512(const int* values, int count, int keep);

} // namespace BoundSearch
