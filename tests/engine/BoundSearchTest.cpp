#include "engine/BoundSearch.h"
#include "engine/GroupHitCounts.h"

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

// The AVX-512 sums equal the portable ones, for every count from keep to 100
// (the last sixteen partial or whole).
TEST(BoundSearch, TheWideSumOfLargestGivesThePortableSum) {
    if (!GroupHitCounts::HasAvx512())
        GTEST_SKIP() << "this processor has no AVX-512";
    std::mt19937 rng(20261217);
    for (int keep = 1; keep <= 4; ++keep) {
        for (int count = keep; count <= 100; ++count) {
            for (int range : {3, 100000}) {
                std::vector<int> values(static_cast<std::size_t>(count));
                for (int& v : values)
                    v = static_cast<int>(rng() % static_cast<unsigned>(range));
                SCOPED_TRACE(testing::Message() << "keep " << keep << " of " << count);
                EXPECT_EQ(BoundSearch::SumOfLargestAvx512(values.data(), count, keep),
                          BoundSearch::SumOfLargest(values.data(), count, keep));
            }
        }
    }
}
