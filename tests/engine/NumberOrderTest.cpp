/*
 * Checks the numbering that gives each set of lô a rank: the fixed order of the hundred numbers,
 * the count of sets per size, and the conversions between rank and set. Sets are held as ascending
 * positions in the number order, not as lô, and become lô only in SetText. The tests lean on each
 * other: the random part of NextPrefix takes its expected sets from GetCombinationByRank and
 * RankOfCombination, so a fault in those shows there too.
 */
#include "engine/NumberOrder.h"
#include "core/KqxsError.h"
#include "core/NumberText.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

// Sorted, the order must read 0 to 99, which rules out both a repeated and a missing number. The
// texts keep a leading zero, so 2 is "02".
TEST(NumberOrder, HoldsEveryLoOnceAndStartsAsPublished) {
    std::array<int, 100> sorted = kNumberOrder;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_EQ(FHundredNumbers()[0], "98");
    EXPECT_EQ(FHundredNumbers()[8], "02");
    EXPECT_EQ(FHundredNumbers()[23], "00");
    EXPECT_EQ(FHundredNumbers()[99], "33");
    EXPECT_EQ(LoText(5), "05");
}

TEST(CalculateCombinations, TotalsForEverySetSize) {
    // From k = 7 on, the totals no longer fit in 32 bits.
    const struct {
        int k;
        int64_t total;
        const char* grouped;
    } cases[] = {{1, 100, "100"},
                 {2, 4950, "4.950"},
                 {3, 161700, "161.700"},
                 {4, 3921225, "3.921.225"},
                 {5, 75287520, "75.287.520"},
                 {6, 1192052400, "1.192.052.400"},
                 {7, 16007560800, "16.007.560.800"},
                 {8, 186087894300, "186.087.894.300"},
                 {9, 1902231808400, "1.902.231.808.400"},
                 {10, 17310309456440, "17.310.309.456.440"}};
    // A fixed locale that groups with dots keeps the expected texts independent of the machine's
    // settings.
    const QLocale dotGrouping(QLocale::German, QLocale::Germany);
    for (const auto& c : cases) {
        EXPECT_EQ(CalculateCombinations(100, c.k), c.total) << c.k;
        EXPECT_EQ(FormatGrouped(CalculateCombinations(100, c.k), dotGrouping), c.grouped);
    }
    // There is one empty set and one full set, and no way to pick 6 out of 5.
    EXPECT_EQ(CalculateCombinations(100, 0), 1);
    EXPECT_EQ(CalculateCombinations(100, 100), 1);
    EXPECT_EQ(CalculateCombinations(5, 6), 0);
}

TEST(GetCombinationByRank, PublishedExamples) {
    // For k = 4, ranks 1 to 97 keep positions 0,1,2 while the last one runs from 3 to 99. Rank 98
    // therefore moves the third position on and gives 0,1,3,4, which is 98,45,83,90. For k = 2, 99
    // sets start with 98, so rank 100 is the first that starts with 45.
    const struct {
        int k;
        int64_t rank;
        const char* text;
    } cases[] = {{4, 1, "98,45,58,83"},  {4, 2, "98,45,58,90"},       {4, 97, "98,45,58,33"},
                 {4, 98, "98,45,83,90"}, {4, 3921225, "17,70,96,33"}, {3, 161700, "70,96,33"},
                 {2, 99, "98,33"},       {2, 100, "45,58"},           {1, 1, "98"},
                 {1, 100, "33"}};
    for (const auto& c : cases) {
        const std::vector<int> positions = GetCombinationByRank(c.rank, 100, c.k);
        EXPECT_EQ(SetText(positions.data(), c.k), c.text) << c.k << " " << c.rank;
        EXPECT_EQ(RankOfCombination(positions.data(), 100, c.k), c.rank);
    }
}

TEST(GetCombinationByRank, FirstAndLastRankForEverySetSize) {
    for (int k = 1; k <= 10; ++k) {
        const std::vector<int> first = GetCombinationByRank(1, 100, k);
        const std::vector<int> last = GetCombinationByRank(CalculateCombinations(100, k), 100, k);
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(first[i], i);
            // The last set takes the k highest positions: 96,97,98,99 for k = 4.
            EXPECT_EQ(last[i], 100 - k + i);
        }
        const QString text = SetText(last.data(), k);
        // k numbers of two digits and k - 1 commas: 11 characters for k = 4.
        EXPECT_EQ(text.size(), 3 * k - 1);
        EXPECT_FALSE(text.contains(u' '));
    }
}

TEST(GetCombinationByRank, EveryRankOfThreeInLexicographicOrder) {
    std::vector<int> previous;
    int64_t count = 0;
    for (int64_t rank = 1; rank <= CalculateCombinations(100, 3); ++rank) {
        const std::vector<int> p = GetCombinationByRank(rank, 100, 3);
        ASSERT_TRUE(p[0] < p[1] && p[1] < p[2]);
        // A strict rise from rank to rank means no set comes twice; rank 1 has nothing before it
        // to compare with.
        if (!previous.empty()) {
            ASSERT_TRUE(
                std::lexicographical_compare(previous.begin(), previous.end(), p.begin(), p.end()))
                << rank;
        }
        previous = p;
        ++count;
    }
    EXPECT_EQ(count, 161700);
}

TEST(GetCombinationByRank, RefusesRanksOutOfRange) {
    // Ranks run from 1 to the total, 3921225 for k = 4, so these two lie just outside.
    EXPECT_THROW(GetCombinationByRank(0, 100, 4), KqxsError);
    EXPECT_THROW(GetCombinationByRank(3921226, 100, 4), KqxsError);
}

// The set after the last one with the same first level + 1 positions, by rank.
TEST(NextPrefix, MovesToTheFirstSetOfTheNextPrefix) {
    // grew is the index of the position that moved up. In {0,1,98,99} at level 2, 98 is the
    // highest value p[2] can take, as one position must still follow, so p[1] becomes 2 and the
    // rest refills as 3,4.
    struct Case {
        std::vector<int> from;
        int level;
        std::vector<int> to;
        int grew;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 2, {0, 1, 3, 4}, 2},
        {{0, 1, 98, 99}, 2, {0, 2, 3, 4}, 1},  // p[2] is at its largest: p[1] grows
        {{5, 97, 98, 99}, 0, {6, 7, 8, 9}, 0}, //
        {{5, 40, 41, 42}, 0, {6, 7, 8, 9}, 0}, // the positions right of level do not matter
        {{3, 96, 97, 98}, 2, {3, 96, 98, 99}, 2},
        {{10, 99}, 0, {11, 12}, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> p = c.from;
        EXPECT_EQ(NextPrefix(p.data(), static_cast<int>(p.size()), c.level), c.grew);
        EXPECT_EQ(p, c.to);
    }
    // Against ranks: one past the last set of the prefix.
    std::mt19937 rng(8);
    for (int trial = 0; trial < 500; ++trial) {
        const int k = 2 + trial % 5;
        const int64_t total = CalculateCombinations(100, k);
        std::uniform_int_distribution<int64_t> rank(1, total);
        std::vector<int> p = GetCombinationByRank(rank(rng), 100, k);
        // The level is at most k - 2, which leaves at least one position to its right to refill.
        const int level = trial % (k - 1);
        std::vector<int> last = p;
        // Raising these positions to their maximum gives the last set of the prefix: {3,7,20,50}
        // at level 1 becomes {3,7,98,99}, and the next rank is {3,8,9,10}.
        for (int t = level + 1; t < k; ++t)
            last[t] = 100 - k + t;
        const int64_t next = RankOfCombination(last.data(), 100, k) + 1;
        // The prefix that holds the very last set has no successor to compare with.
        if (next > total)
            continue;
        NextPrefix(p.data(), k, level);
        EXPECT_EQ(p, GetCombinationByRank(next, 100, k)) << "k " << k << " level " << level;
    }
}
