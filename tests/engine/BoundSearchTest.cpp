#include "engine/BoundSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

// The sum of the m largest values, by either of its two ways (the min/max
// network up to four, the sorted list above), equals that of the values
// sorted: fewer values than m, ties, zeros, and the largest last or first.
TEST(BoundSearch, SumOfLargestIsTheSumOfTheSortedLargest) {
    std::mt19937 rng(20261216);
    for (int keep = 1; keep <= kMaxSetSize; ++keep) {
        for (int count : {0, 1, keep - 1, keep, keep + 1, 37, 100}) {
            if (count < 0)
                continue;
            for (int range : {1, 5, 5000}) {
                std::vector<int> values(static_cast<std::size_t>(count));
                for (int& v : values)
                    v = static_cast<int>(rng() % static_cast<unsigned>(range));
                for (bool ascending : {false, true}) {
                    if (ascending)
                        std::sort(values.begin(), values.end());
                    std::vector<int> sorted = values;
                    std::sort(sorted.begin(), sorted.end(), std::greater<>());
                    const int take = std::min(keep, count);
                    const int expected = std::accumulate(sorted.begin(), sorted.begin() + take, 0);
                    SCOPED_TRACE(testing::Message() << "keep " << keep << " of " << count
                                                    << " values below " << range);
                    EXPECT_EQ(BoundSearch::SumOfLargest(values.data(), count, keep), expected);
                }
            }
        }
    }
}
