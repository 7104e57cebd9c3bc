#include "engine/KeptSets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

// Sets offered in rank order, as a walk offers them (only those below the
// limit): the buffer ends with exactly the `capacity` best of all sets, best
// first, whether it cuts by counting (narrow keys) or by selection (wide keys),
// rarely or often.
TEST(KeptSets, KeepsTheBestOfAllSetsOffered) {
    std::mt19937 rng(31);
    struct Case {
        int capacity;
        int64_t minKey, maxKey;
        int sets;
    };
    const Case cases[] = {
        {1, -30, 0, 5000},          {37, 0, 30, 5000},   {300, -2000, 0, 20000},
        {300, 0, 1'000'000, 20000}, {5000, 0, 50, 3000}, {64, -1'000'000, 0, 40000},
    };
    for (const Case& c : cases) {
        for (bool cutOften : {false, true}) {
            SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " keys " << c.minKey
                                            << ".." << c.maxKey << " often " << cutOften);
            KeptSets kept(c.capacity, c.sets, c.minKey, c.maxKey, cutOften);
            std::uniform_int_distribution<int64_t> key(c.minKey, c.maxKey);
            std::vector<std::pair<int64_t, int64_t>> all;
            for (int64_t rank = 1; rank <= c.sets; ++rank) {
                const int64_t k = key(rng);
                all.emplace_back(k, rank);
                if (k < kept.limit())
                    kept.keep(k, rank);
            }
            kept.finish();
            std::sort(all.begin(), all.end());
            all.resize(std::min<std::size_t>(all.size(), static_cast<std::size_t>(c.capacity)));
            ASSERT_EQ(kept.entries().size(), all.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                ASSERT_EQ(kept.entries()[i].key, all[i].first) << i;
                ASSERT_EQ(kept.entries()[i].rank, all[i].second) << i;
            }
        }
    }
}

TEST(KeptSets, LimitTightensToTheWorstKeptKey) {
    KeptSets kept(2, 100, 0, 10, false);
    EXPECT_EQ(kept.limit(), KeptSets::kOpen);
    kept.keep(5, 1);
    kept.keep(3, 2);
    // Two keys below an open limit fill the buffer: the worst kept one is the
    // limit, and a later set with that key would lose on rank.
    EXPECT_EQ(kept.limit(), 5);
    kept.keep(4, 3);
    EXPECT_EQ(kept.limit(), 4);
    kept.finish();
    ASSERT_EQ(kept.entries().size(), 2u);
    EXPECT_EQ(kept.entries()[0].rank, 2);
    EXPECT_EQ(kept.entries()[1].rank, 3);
}
