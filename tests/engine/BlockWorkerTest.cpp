#include "engine/BlockWorker.h"
#include "core/KqxsError.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<ResultRow> KeptRows(const BlockWorker& worker, int k) {
    std::vector<ResultRow> rows;
    for (const KeptSet& set : worker.kept())
        rows.push_back(MakeResultRow(set.rank, k, set.measures, u'.'));
    return rows;
}

std::vector<ResultRow> RunWorker(const HitTables& tables, int k, ResultSlot slot, int direction,
                                 RankBlock block, int capacity) {
    BlockWorker worker(tables, k, slot, direction, block, capacity);
    std::atomic<int64_t> progress{0};
    std::atomic<bool> stop{false};
    worker.run(progress, stop);
    EXPECT_EQ(worker.processed(), block.size());
    EXPECT_EQ(progress.load(), block.size() / 1000 * 1000);
    return KeptRows(worker, k);
}

// Compares row lists one by one, so a failure names the first differing row.
void ExpectSameRows(const std::vector<ResultRow>& actual, const std::vector<ResultRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].STT, expected[i].STT) << "row " << i;
        ASSERT_EQ(actual[i], expected[i]) << "row " << i << " rank " << expected[i].STT;
    }
}

// The sortable slots first, then the others (measured fully by the kernel).
const ResultSlot kSlots[] = {ResultSlot::Win,     ResultSlot::TongSoNhay, ResultSlot::TyLeVeDeu,
                             ResultSlot::DangGan, ResultSlot::ChomGan,    ResultSlot::Miss,
                             ResultSlot::TyLeWin, ResultSlot::MaxThong,   ResultSlot::DangThong,
                             ResultSlot::MaxGan};
const int kDayCounts[] = {1, 9, 30, 64, 65, 200};

} // namespace

// The fast kernel against the plain evaluation on random tables: every set size
// 1..6, thresholds 0..3, every slot and direction, one- and several-word day
// masks, small buffers so that the entry test is exercised on almost every set.
TEST(BlockWorker, KeepsTheSameRowsAsThePlainEvaluation) {
    std::mt19937 rng(20240611);
    int caseNumber = 0;
    for (int k = 1; k <= 6; ++k) {
        for (int threshold = 0; threshold <= 3; ++threshold) {
            const int days = kDayCounts[(k + threshold) % 6];
            const DayTable table = RandomDayTable(days, rng, threshold >= 2 ? 12 : 40);
            const HitTables tables(table, threshold);
            const HitTables portable(table, threshold, HitTables::Kernels::Portable);
            const int64_t total = CalculateCombinations(100, k);
            for (ResultSlot slot : kSlots) {
                for (int direction : {-1, +1}) {
                    ++caseNumber;
                    // Small set sizes walk everything; larger ones a random block
                    // that starts and ends inside a prefix group.
                    RankBlock block{1, total};
                    if (k >= 3) {
                        const int64_t length = k == 3 ? 2500 : 900;
                        std::uniform_int_distribution<int64_t> start(1, total - length);
                        block.first = start(rng);
                        block.last = block.first + length - 1;
                    }
                    const int capacity = (caseNumber % 3 == 0) ? 1 : 37;
                    SCOPED_TRACE(testing::Message()
                                 << "k=" << k << " T=" << threshold << " D=" << days
                                 << " slot=" << slot << " dir=" << direction << " block "
                                 << block.first << ".." << block.last << " cap " << capacity);
                    ExpectSameRows(
                        RunWorker(tables, k, slot, direction, block, capacity),
                        PlainTopRows(table, k, threshold, block, slot, direction, capacity));
                }
            }
        }
    }
}

TEST(BlockWorker, ThresholdBeyondEveryCountAndHeavyDays) {
    std::mt19937 rng(7);
    const DayTable table = RandomDayTable(70, rng, 3); // many lô drawn 5+ times a day
    for (int threshold : {5, 9, 28, 300, -4}) {
        const HitTables tables(table, threshold);
        for (ResultSlot slot : {ResultSlot::Win, ResultSlot::TyLeVeDeu, ResultSlot::ChomGan}) {
            SCOPED_TRACE(testing::Message() << "T=" << threshold << " slot " << slot);
            const RankBlock block{1, 4950};
            ExpectSameRows(RunWorker(tables, 2, slot, -1, block, 25),
                           PlainTopRows(table, 2, threshold, block, slot, -1, 25));
        }
    }
}

// The one-word run tests (ChomGan, TyLeVeDeu) against the plain evaluation where
// word size and day patterns push them: 1, 63, 64 and 65 days; every day a miss,
// every day a hit, lô drawn so rarely that current miss runs outgrow the run
// width the limit asks for, and ordinary days; small buffers, so that the limit
// moves through many values.
TEST(BlockWorker, RunTestsOnWordEdgesAndExtremeDays) {
    std::mt19937 rng(1965);
    for (int days : {1, 63, 64, 65}) {
        for (double chance : {0.0, 1.0, 0.04, 0.35}) {
            DayTable table;
            std::bernoulli_distribution drawn(chance);
            std::uniform_int_distribution<int32_t> times(1, 2);
            for (int d = 0; d < days; ++d) {
                int32_t counts[100];
                for (int32_t& c : counts)
                    c = chance == 1.0 ? 2 : drawn(rng) ? times(rng) : 0;
                table.appendRow(counts);
            }
            for (int threshold : {1, 2, 3}) {
                const HitTables tables(table, threshold);
                for (ResultSlot slot : {ResultSlot::TyLeVeDeu, ResultSlot::ChomGan}) {
                    for (int direction : {-1, +1}) {
                        for (int capacity : {1, 40}) {
                            SCOPED_TRACE(testing::Message()
                                         << "D=" << days << " chance " << chance
                                         << " T=" << threshold << " slot " << slot << " dir "
                                         << direction << " cap " << capacity);
                            const RankBlock block{1, 4950};
                            ExpectSameRows(RunWorker(tables, 2, slot, direction, block, capacity),
                                           PlainTopRows(table, 2, threshold, block, slot, direction,
                                                        capacity));
                        }
                    }
                }
            }
        }
    }
}

// A block larger than the buffer: exactly the 50000 rows that come first among
// all rows of the block, in order, whatever the measure and direction.
TEST(BlockWorker, FullBufferKeepsTheFirstFiftyThousandOfALargerBlock) {
    std::mt19937 rng(99);
    const DayTable table = RandomDayTable(30, rng, 30);
    const int k = 3;
    const RankBlock block{1, CalculateCombinations(100, k)};
    std::vector<ResultRow> all;
    for (int64_t rank = block.first; rank <= block.last; ++rank)
        all.push_back(PlainRow(table, k, 1, rank));
    const HitTables tables(table, 1);
    for (ResultSlot slot : kSortSlots) {
        for (int direction : {-1, +1}) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " dir " << direction);
            std::vector<ResultRow> expected = all;
            std::partial_sort(expected.begin(), expected.begin() + kMaxBufferSize, expected.end(),
                              [&](const ResultRow& a, const ResultRow& b) {
                                  return ResultComesBefore(a, b, slot, direction);
                              });
            expected.resize(kMaxBufferSize);
            ExpectSameRows(RunWorker(tables, k, slot, direction, block, kMaxBufferSize), expected);
        }
    }
}

TEST(BlockWorker, FullBufferOnABlockOfFourStartingMidGroup) {
    std::mt19937 rng(5);
    const DayTable table = RandomDayTable(40, rng, 20);
    const HitTables tables(table, 2);
    const RankBlock block{1'234'567, 1'234'567 + 60'000};
    for (ResultSlot slot : {ResultSlot::TyLeVeDeu, ResultSlot::ChomGan}) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        ExpectSameRows(RunWorker(tables, 4, slot, -1, block, kMaxBufferSize),
                       PlainTopRows(table, 4, 2, block, slot, -1, kMaxBufferSize));
    }
}

TEST(BlockWorker, ReportsWholeThousandsAndStopsAtOnce) {
    std::mt19937 rng(1);
    const DayTable table = RandomDayTable(30, rng);
    const HitTables tables(table, 1);
    {
        BlockWorker worker(tables, 3, ResultSlot::TongSoNhay, -1, {1000, 3499});
        std::atomic<int64_t> progress{0};
        std::atomic<bool> stop{false};
        worker.run(progress, stop);
        EXPECT_EQ(progress.load(), 2000); // a block of 2500 reports twice
        EXPECT_EQ(worker.processed(), 2500);
    }
    {
        BlockWorker worker(tables, 3, ResultSlot::TongSoNhay, -1, {1, 161700});
        std::atomic<int64_t> progress{0};
        std::atomic<bool> stop{true};
        worker.run(progress, stop);
        EXPECT_EQ(worker.processed(), 0);
        EXPECT_TRUE(worker.kept().empty());
    }
}

TEST(HitTables, RefusesTablesTheKernelCannotHold) {
    EXPECT_THROW(HitTables(DayTable(0), 1), KqxsError);
    DayTable negative(2);
    negative.row(1)[3] = -1;
    EXPECT_THROW(HitTables(negative, 1), KqxsError);
    DayTable crowded(1);
    for (int lo = 0; lo < 100; ++lo)
        crowded.row(0)[lo] = 3;
    EXPECT_THROW(HitTables(crowded, 1), KqxsError);
}

// A day is reachable when the prefix's count plus `remaining` times the largest
// count of the lô from a position on reaches the threshold, counted here day by
// day: counts up to 255, thresholds 0 to 6 and above every count, 1 to 9 lô.
TEST(HitTables, ReachableDaysAreThoseTheRemainingLoCanStillBringToTheThreshold) {
    std::mt19937 rng(31);
    for (int days : {1, 64, 130}) {
        const DayTable table = RandomDayTable(days, rng, 6);
        for (int threshold : {0, 1, 2, 3, 6, 300}) {
            const HitTables tables(table, threshold);
            std::vector<uint8_t> prefix(static_cast<std::size_t>(tables.paddedDays()), 0);
            // Mostly the small counts of a prefix, now and then any byte.
            std::uniform_int_distribution<int> small(0, 2);
            std::uniform_int_distribution<int> any(0, 255);
            for (int d = 0; d < days; ++d)
                prefix[static_cast<std::size_t>(d)] =
                    static_cast<uint8_t>(d % 4 == 0 ? any(rng) : small(rng));
            for (int position : {0, 37, 99, 100}) {
                for (int remaining = 1; remaining <= 9; ++remaining) {
                    SCOPED_TRACE(testing::Message()
                                 << "days " << days << " T " << threshold << " position "
                                 << position << " remaining " << remaining);
                    std::vector<uint64_t> mask(static_cast<std::size_t>(tables.words()), 0);
                    tables.reachableMask(prefix.data(), position, remaining, mask.data());
                    for (int bit = 0; bit < tables.paddedDays(); ++bit) {
                        int best = 0; // the largest count of a lô from the position on
                        if (bit < days)
                            for (int p = position; p < 100; ++p)
                                best = std::max(best, table.at(days - 1 - bit, kNumberOrder[p]));
                        const bool reachable =
                            bit < days &&
                            prefix[static_cast<std::size_t>(bit)] + remaining * best >= threshold;
                        ASSERT_EQ((mask[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1,
                                  reachable ? 1u : 0u)
                            << "day bit " << bit;
                    }
                }
            }
        }
    }
}

// The same comparison on the real draws of the shipped history: long windows
// with many words, thresholds 1 and 2, blocks that fill their buffer.
TEST(BlockWorker, KeepsTheSameRowsOnRealDraws) {
    for (int days : {30, 365, 1000}) {
        const DayTable table = ArchiveDays(days);
        for (int threshold : {1, 2}) {
            const HitTables tables(table, threshold);
            for (ResultSlot slot : kSortSlots) {
                for (int direction : {-1, +1}) {
                    const RankBlock block{70001, 70000 + (days == 30 ? 20000 : 3000)};
                    SCOPED_TRACE(testing::Message() << "D=" << days << " T=" << threshold
                                                    << " slot " << slot << " dir " << direction);
                    ExpectSameRows(RunWorker(tables, 3, slot, direction, block, 500),
                                   PlainTopRows(table, 3, threshold, block, slot, direction, 500));
                }
            }
        }
    }
}

namespace {

struct WalkOutcome {
    std::vector<KeptSet> kept;
    int64_t processed = 0;
    int64_t skipped = 0;
};

WalkOutcome Walk(const HitTables& tables, int k, ResultSlot slot, int direction, RankBlock block,
                 int capacity, bool prune) {
    BlockWorker worker(tables, k, slot, direction, block, capacity, prune);
    std::atomic<int64_t> progress{0};
    std::atomic<bool> stop{false};
    worker.run(progress, stop);
    EXPECT_EQ(progress.load(), worker.processed() / 1000 * 1000);
    return {worker.kept(), worker.processed(), worker.skipped()};
}

} // namespace

// Skipping subtrees by their bounds keeps exactly the sets the full walk keeps,
// for every measure and direction, thresholds 0..5, set sizes 1..7, buffers
// small and large, on the fastest kernels and the portable ones, and counts
// every skipped set as evaluated.
TEST(BlockWorker, SkippingSubtreesKeepsTheSameSets) {
    std::mt19937 rng(777);
    int64_t skippedSomewhere = 0;
    for (int k = 1; k <= 7; ++k) {
        for (int threshold = 0; threshold <= 5; ++threshold) {
            const int days = kDayCounts[(k + 2 * threshold) % 6];
            const DayTable table = RandomDayTable(days, rng, threshold >= 2 ? 12 : 40);
            const HitTables tables(table, threshold);
            const HitTables portable(table, threshold, HitTables::Kernels::Portable);
            const int64_t total = CalculateCombinations(100, k);
            for (ResultSlot slot : kSlots) {
                for (int direction : {-1, +1}) {
                    const int64_t length = std::min<int64_t>(total, k <= 2 ? total : 20000);
                    std::uniform_int_distribution<int64_t> start(1, total - length + 1);
                    const int64_t first = start(rng);
                    const RankBlock block{first, first + length - 1};
                    for (int capacity : {1, 300}) {
                        SCOPED_TRACE(testing::Message()
                                     << "k=" << k << " T=" << threshold << " D=" << days
                                     << " slot=" << slot << " dir=" << direction << " block "
                                     << block.first << ".." << block.last << " cap " << capacity);
                        const WalkOutcome full =
                            Walk(tables, k, slot, direction, block, capacity, false);
                        const WalkOutcome pruned =
                            Walk(tables, k, slot, direction, block, capacity, true);
                        ASSERT_EQ(full.skipped, 0);
                        ASSERT_EQ(pruned.processed, block.size());
                        ASSERT_EQ(pruned.kept, full.kept);
                        skippedSomewhere += pruned.skipped;
                        // The bounds' portable code where they have a vector one.
                        if (threshold >= 2 && capacity == 300) {
                            ASSERT_EQ(
                                Walk(portable, k, slot, direction, block, capacity, true).kept,
                                full.kept);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(skippedSomewhere, 0);
}

TEST(BlockWorker, SkippingSubtreesKeepsTheSameSetsOnRealDraws) {
    for (int days : {30, 365}) {
        const DayTable table = ArchiveDays(days);
        for (int threshold : {0, 1, 2, 3}) {
            const HitTables tables(table, threshold);
            for (ResultSlot slot : kSortSlots) {
                for (int direction : {-1, +1}) {
                    const int k = 4;
                    const RankBlock block{2'000'001, 2'000'000 + (days == 30 ? 150'000 : 30'000)};
                    SCOPED_TRACE(testing::Message() << "D=" << days << " T=" << threshold
                                                    << " slot " << slot << " dir " << direction);
                    const int capacity = days == 30 ? kMaxBufferSize : 2000;
                    const WalkOutcome full =
                        Walk(tables, k, slot, direction, block, capacity, false);
                    const WalkOutcome pruned =
                        Walk(tables, k, slot, direction, block, capacity, true);
                    ASSERT_EQ(pruned.processed, full.processed);
                    ASSERT_EQ(pruned.kept, full.kept);
                }
            }
        }
    }
}

// Going for the longest mean gap, a subtree is closed when its sets cannot
// make up for the prefix's short miss runs: sparse random days (long runs,
// the newest one among them) at thresholds 1 and 2, sets of two to four lô,
// against the full walk.
TEST(BlockWorker, MeanGapBoundsKeepTheSameSetsOnSparseDays) {
    std::mt19937 rng(2026);
    for (int days : {12, 40, 70, 130}) {
        for (double density : {0.06, 0.2}) {
            DayTable table(days);
            std::bernoulli_distribution appears(density);
            std::uniform_int_distribution<int> count(1, 3);
            for (int d = 0; d < days; ++d)
                for (int lo = 0; lo < 100; ++lo)
                    table.row(d)[lo] = appears(rng) ? count(rng) : 0;
            for (int threshold : {1, 2}) {
                const HitTables tables(table, threshold);
                for (int k = 2; k <= 4; ++k) {
                    const int64_t total = CalculateCombinations(100, k);
                    const RankBlock block{1, std::min<int64_t>(total, 40000)};
                    for (int capacity : {1, 5, 40}) {
                        SCOPED_TRACE(testing::Message()
                                     << "D=" << days << " q=" << density << " T=" << threshold
                                     << " k=" << k << " cap " << capacity);
                        const WalkOutcome full =
                            Walk(tables, k, ResultSlot::TyLeVeDeu, -1, block, capacity, false);
                        const WalkOutcome pruned =
                            Walk(tables, k, ResultSlot::TyLeVeDeu, -1, block, capacity, true);
                        ASSERT_EQ(pruned.kept, full.kept);
                    }
                }
            }
        }
    }
}

namespace {

// A table of `days` days on which a lô appears once where appears(column,
// bit) says: column 0, 1 and 2 for the lô at positions 0, 1 and 2, column 3
// for every other lô; day bit 0 is the newest day.
template <class Appears> DayTable TableByDayBits(int days, Appears appears) {
    DayTable table(days);
    for (int bit = 0; bit < days; ++bit) {
        int32_t* row = table.row(days - 1 - bit);
        for (int lo = 0; lo < 100; ++lo)
            row[lo] = appears(3, bit) ? 1 : 0;
        for (int column = 0; column < 3; ++column)
            row[kNumberOrder[column]] = appears(column, bit) ? 1 : 0;
    }
    return table;
}

// Sets of two lô by the longest mean gap at threshold 1: the best has `best`
// hundredths, and skipping subtrees keeps the sets the full walk keeps.
void ExpectTheBestMeanGapKept(const DayTable& table, int64_t best, int capacity) {
    const HitTables tables(table, 1);
    const RankBlock block{1, CalculateCombinations(100, 2)};
    const WalkOutcome full = Walk(tables, 2, ResultSlot::TyLeVeDeu, -1, block, capacity, false);
    const WalkOutcome pruned = Walk(tables, 2, ResultSlot::TyLeVeDeu, -1, block, capacity, true);
    ASSERT_EQ(full.kept.front().measures.TyLeVeDeuHundredths, best);
    EXPECT_EQ(pruned.kept, full.kept);
}

bool Within(int bit, int first, int last) {
    return bit >= first && bit <= last;
}

} // namespace

// The newest miss run of a prefix gives a set that hits the newest day a
// completed run one day shorter: here the best mean gap (2.50, runs of 4 and
// 1 days) comes from that run, behind a first subtree whose best is 2.00.
TEST(BlockWorker, MeanGapBoundsKeepTheRunBeforeTheNewestHit) {
    const DayTable table = TableByDayBits(10, [](int column, int bit) {
        switch (column) {
        case 0:
            return !Within(bit, 3, 4);
        case 1:
            return bit >= 5 && bit != 7;
        case 2:
            return bit == 0;
        default:
            return bit != 7;
        }
    });
    for (int capacity : {1, 2})
        ExpectTheBestMeanGapKept(table, 250, capacity);
}

// A short miss run across two words of days (bits 63 and 64) that the best
// set (10.00) must hit on both days: its only other run is 10 days long,
// behind a first subtree whose best is 6.00.
TEST(BlockWorker, MeanGapBoundsFindShortRunsAcrossWords) {
    const DayTable table = TableByDayBits(80, [](int column, int bit) {
        const bool runs = Within(bit, 10, 19) || Within(bit, 63, 64);
        switch (column) {
        case 0:
            return !Within(bit, 30, 35);
        case 2:
            return Within(bit, 63, 64);
        default:
            return !runs;
        }
    });
    ExpectTheBestMeanGapKept(table, 1000, 1);
}

// Over long windows a group's sets are counted at once and its masks are worked
// out from the level below (on AVX-512 where the processor has it): the walk
// with and without skipping against the plain evaluation, where a group's
// prefix level has been built by a bound test and where it has not, on the
// fastest code and on the portable code alone.
TEST(BlockWorker, LongWindowsKeepTheSameRowsWithAndWithoutSkipping) {
    const DayTable table = ArchiveDays(1000);
    const int k = 4;
    const RankBlock block{1'500'001, 1'512'000};
    for (int threshold : {1, 2, 3}) {
        const HitTables fastest(table, threshold);
        const HitTables portable(table, threshold, HitTables::Kernels::Portable);
        for (ResultSlot slot : {ResultSlot::Win, ResultSlot::TyLeVeDeu}) {
            for (int direction : {-1, +1}) {
                const std::vector<ResultRow> plain =
                    PlainTopRows(table, k, threshold, block, slot, direction, 30);
                for (const HitTables* tables : {&fastest, &portable}) {
                    SCOPED_TRACE(testing::Message()
                                 << "T=" << threshold << " slot " << slot << " dir " << direction
                                 << " portable " << (tables == &portable));
                    const WalkOutcome full = Walk(*tables, k, slot, direction, block, 30, false);
                    const WalkOutcome pruned = Walk(*tables, k, slot, direction, block, 30, true);
                    ASSERT_EQ(pruned.kept, full.kept);
                    std::vector<ResultRow> rows;
                    for (const KeptSet& set : full.kept)
                        rows.push_back(MakeResultRow(set.rank, k, set.measures, u'.'));
                    ExpectSameRows(rows, plain);
                }
            }
        }
    }
}

// Sets of five to seven lô on the real draws, the limit tight (few rows
// kept), so that subtrees with two to five lô to add are searched for how
// their lô overlap, going for more and for fewer hit days, and for a mean gap
// of 0.
TEST(BlockWorker, SkippingLargeSetsKeepsTheSameSetsOnRealDraws) {
    struct Case {
        int days;
        int threshold;
        int k;
        int64_t first;
        int64_t length;
    };
    const Case cases[] = {{365, 1, 5, 30'000'001, 400'000},    {90, 1, 6, 500'000'001, 300'000},
                          {365, 1, 7, 9'000'000'001, 150'000}, {30, 1, 7, 2'000'000'001, 300'000},
                          {365, 2, 6, 100'000'001, 100'000},   {90, 5, 6, 700'000'001, 100'000},
                          {365, 0, 6, 1'000'000'001, 50'000}};
    for (const Case& c : cases) {
        const DayTable table = ArchiveDays(c.days);
        const HitTables tables(table, c.threshold);
        for (ResultSlot slot :
             {ResultSlot::Win, ResultSlot::Miss, ResultSlot::TyLeWin, ResultSlot::TyLeVeDeu}) {
            for (int direction : {-1, +1}) {
                for (int capacity : {1, 40}) {
                    const RankBlock block{c.first, c.first + c.length - 1};
                    SCOPED_TRACE(testing::Message() << "D=" << c.days << " T=" << c.threshold
                                                    << " k=" << c.k << " slot " << slot << " dir "
                                                    << direction << " cap " << capacity);
                    const WalkOutcome full =
                        Walk(tables, c.k, slot, direction, block, capacity, false);
                    const WalkOutcome pruned =
                        Walk(tables, c.k, slot, direction, block, capacity, true);
                    ASSERT_EQ(pruned.processed, full.processed);
                    ASSERT_EQ(pruned.kept, full.kept);
                }
            }
        }
    }
}

// Going for the most hit days at threshold 1, a worker of a shared queue takes
// the few sets a subtree's search lists in place of walking the subtree: sets
// of five lô on real days against the full walk by Win, for each order by hit
// days that goes for more of them (Miss and TyLeWin order the sets as Win
// does over these windows), a short and a long list of kept sets.
TEST(BlockWorker, ListedSubtreesKeepTheSetsOfTheFullWalk) {
    const DayTable archive = ArchiveDays(365);
    const int k = 5;
    const RankBlock all{1, CalculateCombinations(100, k)};
    for (int days : {60, 365}) {
        DayTable table;
        for (int d = archive.days() - days; d < archive.days(); ++d)
            table.appendRow(archive.row(d));
        const HitTables tables(table, 1);
        const WalkOutcome full = Walk(tables, k, ResultSlot::Win, -1, all, 300, false);
        for (const auto& [slot, direction] :
             {std::pair{ResultSlot::Win, -1}, std::pair{ResultSlot::Miss, +1},
              std::pair{ResultSlot::TyLeWin, -1}}) {
            for (int capacity : {20, 300}) {
                SCOPED_TRACE(testing::Message() << "D=" << days << " slot " << slot << " dir "
                                                << direction << " cap " << capacity);
                SubtreeQueue queue(tables, k, slot, direction);
                const int64_t largest = LargestValue(slot, tables, k);
                SharedLimit limit(direction < 0 ? -largest : 0, direction < 0 ? 0 : largest,
                                  all.size());
                BlockWorker worker(tables, k, slot, direction, queue, limit, capacity, true);
                std::atomic<int64_t> progress{0};
                std::atomic<bool> stop{false};
                worker.run(progress, stop);
                EXPECT_EQ(worker.processed(), all.size());
                // The ranks (short to print), then the whole sets.
                const std::vector<KeptSet> kept = worker.kept();
                const std::vector<KeptSet> expected(full.kept.begin(),
                                                    full.kept.begin() + capacity);
                std::vector<int64_t> ranks;
                std::vector<int64_t> expectedRanks;
                for (const KeptSet& set : kept)
                    ranks.push_back(set.rank);
                for (const KeptSet& set : expected)
                    expectedRanks.push_back(set.rank);
                ASSERT_EQ(ranks, expectedRanks);
                EXPECT_TRUE(kept == expected);
            }
        }
    }
}

// A level whose tests close nothing goes untested but for a sample, and is
// tested every time again once those samples close subtrees.
TEST(BoundPayoff, ALevelIsTestedAsLongAsItsTestsSpareMoreThanTheyCost) {
    BoundPayoff payoff;
    payoff.start();
    const int level = 2;
    auto occasions = [&](int count, int64_t skippedPerTest, int64_t visitedSets) {
        int tested = 0;
        for (int i = 0; i < count; ++i) {
            if (!payoff.shouldTest(level))
                continue;
            ++tested;
            const int64_t nanoseconds = payoff.timeNext(level) ? 1000 : -1;
            payoff.record(level, skippedPerTest, nanoseconds, visitedSets);
        }
        return tested;
    };
    // A billion sets walked in a moment: a test that closes nothing never pays.
    occasions(2000, 0, 1'000'000'000);
    EXPECT_LE(occasions(3200, 0, 1'000'000'000), 3200 / 32 + 1);
    // Sets that are slow to walk and tests that close many again.
    occasions(3200, 1'000'000'000'000, 1);
    EXPECT_EQ(occasions(1000, 1'000'000'000'000, 1), 1000);
    // Another level learns on its own.
    EXPECT_TRUE(payoff.shouldTest(level + 1));
}
