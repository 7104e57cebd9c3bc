#include "engine/CountOrder.h"
#include "engine/GroupHitCounts.h"
#include "engine/HitTables.h"
#include "engine/NumberOrder.h"
#include "engine/ShareGains.h"
#include "engine/WideByteMasks.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

// The AVX-512 group kernel against the definition: a set hits a day when its
// lô's counts there add up to the threshold; and the need masks it reads, from
// wide tables, equal those of the portable code. Windows of one word, of word
// edges, and of many words with a partial last group of eight (over 64 words
// too, where the masks no longer stay in registers); thresholds 0
// to 5; prefixes of 0 to 6 lô.
TEST(GroupHitCounts, TheWideKernelCountsTheHitDaysOfEachSetOfAGroup) {
    if (!GroupHitCounts::HasAvx512())
        GTEST_SKIP() << "this processor has no AVX-512 VPOPCNTDQ";
    std::mt19937 rng(20261216);
    for (int days : {1, 64, 65, 513, 1000, 3000, 4700}) {
        for (int threshold = 0; threshold <= 5; ++threshold) {
            const DayTable table = RandomDayTable(days, rng, threshold >= 2 ? 12 : 40);
            const HitTables tables(table, threshold);
            const HitTables portable(table, threshold, HitTables::Kernels::Portable);
            const int prefixSize = static_cast<int>(rng() % 7);
            const int first = prefixSize; // the prefix takes positions 0..prefixSize-1
            std::vector<uint8_t> prefix(static_cast<std::size_t>(tables.paddedDays()), 0);
            for (int t = 0; t < prefixSize; ++t)
                for (int bit = 0; bit < days; ++bit)
                    prefix[static_cast<std::size_t>(bit)] =
                        static_cast<uint8_t>(prefix[static_cast<std::size_t>(bit)] +
                                             table.at(days - 1 - bit, kNumberOrder[t]));
            const std::size_t maskWords =
                static_cast<std::size_t>(tables.levels() + 1) * tables.words();
            std::vector<uint64_t> need(maskWords, 0), portableNeed(maskWords, 0);
            tables.needMasks(prefix.data(), need.data());
            portable.needMasks(prefix.data(), portableNeed.data());
            std::vector<int32_t> expected;
            for (int position = first; position < 100; ++position) {
                int hit = 0;
                for (int bit = 0; bit < days; ++bit)
                    hit += prefix[static_cast<std::size_t>(bit)] +
                               table.at(days - 1 - bit, kNumberOrder[position]) >=
                           threshold;
                expected.push_back(hit);
            }
            SCOPED_TRACE(testing::Message()
                         << "D=" << days << " T=" << threshold << " prefix " << prefixSize);
            EXPECT_EQ(need, portableNeed);
            std::vector<int32_t> counts(expected.size(), -1);
            GroupHitCounts::Avx512(need.data(), tables.atLeast(0), tables.levels(), tables.words(),
                                   first, 99, counts.data());
            EXPECT_EQ(counts, expected);
        }
    }
}

// The need masks of a prefix plus one lô, worked out from the prefix's masks
// and the lô's rows (where each day lacks at most the levels), and on wide
// tables from the two day counts, equal those of the summed day counts: wide
// tables and portable ones, thresholds 0 to 7 (7 above every count), windows
// of one word to many with a partial last group of eight.
TEST(HitTables, MasksOfOneMoreLoFollowFromThePrefixMasks) {
    std::mt19937 rng(1612);
    int added = 0;
    int summed = 0;
    for (int days : {40, 130, 3000}) {
        for (int threshold = 0; threshold <= 7; ++threshold) {
            const DayTable table = RandomDayTable(days, rng, threshold >= 2 ? 10 : 40);
            for (const HitTables::Kernels kernels :
                 {HitTables::Kernels::Fastest, HitTables::Kernels::Portable}) {
                const HitTables tables(table, threshold, kernels);
                SCOPED_TRACE(testing::Message()
                             << "D=" << days << " T=" << threshold << " wide " << tables.wide());
                std::vector<uint8_t> prefix(static_cast<std::size_t>(tables.paddedDays()), 0);
                const std::size_t maskWords =
                    static_cast<std::size_t>(tables.levels() + 1) * tables.words();
                std::vector<uint64_t> need(maskWords), got(maskWords), expected(maskWords);
                for (int position = 0; position < 6; ++position) {
                    tables.needMasks(prefix.data(), need.data());
                    const int lo = static_cast<int>(rng() % 100);
                    std::vector<uint8_t> sum = prefix;
                    for (std::size_t bit = 0; bit < sum.size(); ++bit)
                        sum[bit] = static_cast<uint8_t>(sum[bit] + tables.counts(lo)[bit]);
                    tables.needMasks(sum.data(), expected.data());
                    if (tables.addsMasks()) {
                        tables.needMasksAdding(need.data(), lo, got.data());
                        ASSERT_EQ(got, expected) << "added lô " << lo << " after " << position;
                        ++added;
                    }
                    if (tables.wide()) {
                        tables.needMasksOfSum(prefix.data(), tables.counts(lo), got.data());
                        ASSERT_EQ(got, expected) << "summed lô " << lo << " after " << position;
                        ++summed;
                    }
                    prefix = sum;
                }
            }
        }
    }
    EXPECT_GT(added, 100);
    EXPECT_GT(summed, 20);
}

// The AVX-512 byte work against its definition on random bytes, whole words of
// 64 days with some days not valid.
TEST(WideByteMasks, ComparesAndAddsSixtyFourDaysAWord) {
    if (!WideByteMasks::Available())
        GTEST_SKIP() << "this processor has no AVX-512 BW";
    std::mt19937 rng(7);
    const int words = 11;
    std::vector<uint8_t> a(64 * words), b(64 * words);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(rng() % 6);
        b[i] = static_cast<uint8_t>(i % 97 == 0 ? 200 + rng() % 56 : rng() % 6);
    }
    std::vector<uint64_t> valid(words, ~uint64_t{0});
    valid[words - 1] = (uint64_t{1} << 37) - 1;
    std::vector<uint8_t> sum(a.size());
    WideByteMasks::Add(a.data(), b.data(), words, sum.data());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(sum[i], static_cast<uint8_t>(a[i] + b[i])) << "byte " << i;
    for (int value : {0, 1, 3, 5, 200, 255}) {
        std::vector<uint64_t> atLeast(words), equal(words);
        WideByteMasks::AtLeast(b.data(), valid.data(), words, std::max(value, 1), atLeast.data());
        WideByteMasks::Equal(b.data(), valid.data(), words, value, equal.data());
        for (int w = 0; w < words; ++w) {
            uint64_t wantAtLeast = 0, wantEqual = 0;
            for (int bit = 0; bit < 64; ++bit) {
                const uint8_t c = b[static_cast<std::size_t>(64 * w + bit)];
                wantAtLeast |= uint64_t{c >= std::max(value, 1)} << bit;
                wantEqual |= uint64_t{c == value} << bit;
            }
            EXPECT_EQ(atLeast[w], wantAtLeast & valid[w]) << "value " << value << " word " << w;
            EXPECT_EQ(equal[w], wantEqual & valid[w]) << "value " << value << " word " << w;
        }
    }
}

// The AVX-512 shares of the bound on the most hit days equal the portable ones:
// windows of one word to many, thresholds 2 to 7, any open days, from any
// position on (the last group of eight partial).
TEST(ShareGains, TheWideKernelGivesThePortableShares) {
    if (!GroupHitCounts::HasAvx512())
        GTEST_SKIP() << "this processor has no AVX-512 VPOPCNTDQ";
    std::mt19937 rng(20261217);
    std::mt19937_64 bits(20261218);
    for (int days : {1, 64, 65, 130, 365, 600}) {
        for (int threshold = 2; threshold <= 7; ++threshold) {
            const HitTables tables(RandomDayTable(days, rng, 12), threshold);
            const int levels = tables.levels();
            if (levels < 2)
                continue;
            const int words = tables.words();
            std::vector<uint64_t> need(static_cast<std::size_t>(levels + 1) * words);
            std::vector<uint64_t> more(static_cast<std::size_t>(words));
            for (uint64_t& w : need)
                w = bits() & bits();
            for (uint64_t& w : more)
                w = bits() & bits();
            const int next = static_cast<int>(rng() % 100);
            const int scale = std::lcm(levels + 1, 420);
            std::vector<int> portable(100, -1), wide(100, -1);
            ShareGains::Portable(tables, need.data(), more.data(), next, scale, portable.data());
            ShareGains::Avx512(tables, need.data(), more.data(), next, scale, wide.data());
            SCOPED_TRACE(testing::Message()
                         << "D=" << days << " T=" << threshold << " from " << next);
            EXPECT_EQ(wide, portable);
        }
    }
}

// Both ways of putting a branch's lô in the order of their counts (AVX-512 for
// narrow ranges, the counting sort otherwise) give the definition: the lô with
// counts in range, most first (or fewest), ties by index. Lists of 0 to 100
// lô, ranges from one count to past the narrow ones, windows that cut some out.
TEST(CountOrder, BothWaysOrderTheLoByTheirCountsTiesByIndex) {
    const bool wide = GroupHitCounts::HasAvx512();
    std::mt19937 rng(20261218);
    for (int n : {0, 1, 15, 16, 17, 40, 100}) {
        for (int spread : {1, 7, 32, 33, 400}) {
            std::vector<int> gains(static_cast<std::size_t>(n));
            for (int& g : gains)
                g = 50 + static_cast<int>(rng() % static_cast<unsigned>(spread));
            for (const auto& [lowest, highest] : {std::pair{0, 1000}, std::pair{52, 60}}) {
                for (bool descending : {true, false}) {
                    std::vector<int> expected;
                    for (int i = 0; i < n; ++i)
                        if (gains[static_cast<std::size_t>(i)] >= lowest &&
                            gains[static_cast<std::size_t>(i)] <= highest)
                            expected.push_back(i);
                    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                        const int ga = gains[static_cast<std::size_t>(a)];
                        const int gb = gains[static_cast<std::size_t>(b)];
                        return descending ? ga > gb : ga < gb;
                    });
                    for (bool vector : {false, true}) {
                        if (vector && !wide)
                            continue;
                        SCOPED_TRACE(testing::Message()
                                     << n << " lô, spread " << spread << ", range " << lowest << "-"
                                     << highest << (descending ? " most" : " fewest") << " first"
                                     << (vector ? ", AVX-512" : ""));
                        int at[100 + 16];
                        int g[100 + 16];
                        const int kept = CountOrder::SortByCount(vector, gains.data(), n, lowest,
                                                                 highest, descending, at, g);
                        ASSERT_EQ(kept, static_cast<int>(expected.size()));
                        for (int i = 0; i < kept; ++i) {
                            EXPECT_EQ(at[i], expected[static_cast<std::size_t>(i)]);
                            EXPECT_EQ(g[i], gains[static_cast<std::size_t>(at[i])]);
                        }
                    }
                }
            }
        }
    }
}
