#include "StatisticRun.h"
#include "EngineTestSupport.h"
#include "KqxsError.h"
#include "NumberOrder.h"
#include "SortOrder.h"

#include <gtest/gtest.h>

namespace {

std::vector<ResultRow> RunAndCollect(const DayTable& table, RunSettings settings, ResultSlot slot,
                                     int direction, int count) {
    StatisticRun run(table, settings);
    run.start();
    run.wait();
    EXPECT_TRUE(run.isFinished());
    return run.collect(slot, direction, count);
}

// Every set of size k measured plainly, ordered and cut as a collection does.
std::vector<ResultRow> PlainCollection(const DayTable& table, int k, int threshold, ResultSlot slot,
                                       int direction, int count, QChar separator = u'.') {
    std::vector<ResultRow> rows;
    for (int64_t rank = 1; rank <= CalculateCombinations(100, k); ++rank)
        rows.push_back(PlainRow(table, k, threshold, rank, separator));
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return ResultComesBefore(a, b, slot, direction);
    });
    rows.resize(std::min<std::size_t>(rows.size(), static_cast<std::size_t>(std::max(count, 0))));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].STT = static_cast<int64_t>(i) + 1;
    return rows;
}

} // namespace

TEST(PartitionRanks, BlocksOfTheWorkers) {
    // k = 1 on eight processors: 1-12, 13-24, ..., 85-100.
    const std::vector<RankBlock> one = PartitionRanks(100, WorkerCount(8, 100));
    ASSERT_EQ(one.size(), 8u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(one[i], (RankBlock{12 * i + 1, 12 * i + 12}));
    EXPECT_EQ(one[7], (RankBlock{85, 100}));

    // k = 4 on eight: q = 490153, r = 1 for the last block.
    const std::vector<RankBlock> four = PartitionRanks(3921225, WorkerCount(8, 3921225));
    ASSERT_EQ(four.size(), 8u);
    EXPECT_EQ(four[0], (RankBlock{1, 490153}));
    EXPECT_EQ(four[1], (RankBlock{490154, 980306}));
    EXPECT_EQ(four[7], (RankBlock{3431072, 3921225}));
    for (std::size_t i = 1; i < four.size(); ++i)
        EXPECT_EQ(four[i].first, four[i - 1].last + 1);

    // k = 3 on eight: blocks of 20212, the last 141485-161700.
    EXPECT_EQ(PartitionRanks(161700, 8).back(), (RankBlock{141485, 161700}));

    // One processor: one block; sixteen: still eight; never more than the sets.
    EXPECT_EQ(PartitionRanks(3921225, WorkerCount(1, 3921225)),
              (std::vector<RankBlock>{{1, 3921225}}));
    EXPECT_EQ(PartitionRanks(16007560800, WorkerCount(1, 16007560800)),
              (std::vector<RankBlock>{{1, 16007560800}}));
    EXPECT_EQ(WorkerCount(16, 3921225), 8);
    EXPECT_EQ(WorkerCount(8, 3), 3);
    EXPECT_GE(WorkerCount(0, 3921225), 1);
    EXPECT_LE(WorkerCount(0, 3921225), 8);
}

TEST(StatisticRun, CollectionEqualsThePlainOrderOfAllSets) {
    std::mt19937 rng(42);
    const DayTable table = RandomDayTable(30, rng, 25);
    for (ResultSlot slot : kSortSlots) {
        for (int direction : {-1, +1}) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " dir " << direction);
            RunSettings settings;
            settings.k = 2;
            settings.threshold = 1;
            settings.sortSlot = slot;
            settings.sortDirection = direction;
            settings.workers = 3;
            EXPECT_EQ(RunAndCollect(table, settings, slot, direction, 500),
                      PlainCollection(table, 2, 1, slot, direction, 500));
        }
    }
}

TEST(StatisticRun, CollectionUsesTheSelectionOfCollectionTime) {
    // k = 3 on eight workers: no buffer fills (20212 sets each), so the rows the
    // workers kept by TongSoNhay hold every set and can be re-ordered by any slot.
    std::mt19937 rng(3);
    const DayTable table = RandomDayTable(30, rng, 50);
    RunSettings settings;
    settings.k = 3;
    settings.workers = 8;
    StatisticRun run(table, settings);
    int finishedCalls = 0;
    run.start([&] { ++finishedCalls; });
    run.wait();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(run.progress(), 8 * 20000);
    const std::vector<ResultRow> byGap = run.collect(ResultSlot::TyLeVeDeu, +1, 700);
    EXPECT_EQ(byGap, PlainCollection(table, 3, 1, ResultSlot::TyLeVeDeu, +1, 700));
    EXPECT_EQ(run.collect(ResultSlot::TongSoNhay, -1, 500),
              PlainCollection(table, 3, 1, ResultSlot::TongSoNhay, -1, 500));
}

TEST(StatisticRun, CountLargerThanRowsZeroAndNegative) {
    std::mt19937 rng(8);
    const DayTable table = RandomDayTable(12, rng);
    RunSettings settings;
    settings.k = 1;
    settings.workers = 8;
    StatisticRun run(table, settings);
    EXPECT_EQ(run.workerCount(), 8);
    run.start();
    run.wait();
    EXPECT_EQ(run.progress(), 0); // no worker reaches a thousand sets
    const std::vector<ResultRow> rows = run.collect(ResultSlot::TongSoNhay, -1, 500);
    ASSERT_EQ(rows.size(), 100u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].STT, static_cast<int64_t>(i) + 1);
    EXPECT_TRUE(run.collect(ResultSlot::TongSoNhay, -1, 0).empty());
    EXPECT_TRUE(run.collect(ResultSlot::TongSoNhay, -1, -3).empty());
}

TEST(StatisticRun, DecimalCommaInBothTexts) {
    // One lô, ten days: 1 0 0 1 1 0 0 0 1 0 -> 40,00% and mean gap 2,50.
    const DayTable table = TableWithColumn(98, {1, 0, 0, 1, 1, 0, 0, 0, 1, 0});
    RunSettings settings;
    settings.k = 1;
    settings.decimalSeparator = u',';
    settings.workers = 1;
    const std::vector<ResultRow> rows =
        RunAndCollect(table, settings, ResultSlot::TongSoNhay, -1, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].BoLo, "98");
    EXPECT_EQ(rows[0].TyLeWin, "40,00%");
    EXPECT_EQ(rows[0].TyLeVeDeu, "2,50");
    EXPECT_EQ(rows[0].STT, 1);
}

TEST(StatisticRun, StopKeepsTheBestOfWhatWasEvaluated) {
    std::mt19937 rng(11);
    const DayTable table = RandomDayTable(30, rng);
    RunSettings settings;
    settings.k = 6;
    settings.workers = 2;
    StatisticRun run(table, settings);
    run.start();
    while (run.progress() < 200000)
        std::this_thread::yield();
    run.requestStop();
    run.wait();
    ASSERT_LT(run.progress(), run.total());
    // Each worker evaluated a prefix of its block; the rows are the best of those.
    for (int w = 0; w < run.workerCount(); ++w) {
        const RankBlock block = run.blocks()[w];
        const int64_t done = run.workerProcessed(w);
        ASSERT_LT(done, block.size());
        const RankBlock evaluated{block.first, block.first + done - 1};
        if (done > 0) {
            EXPECT_EQ(run.workerRows(w), PlainTopRows(table, 6, 1, evaluated,
                                                      ResultSlot::TongSoNhay, -1, kMaxBufferSize));
        }
    }
}

TEST(StatisticRun, StopBeforeAnySetLeavesNoRow) {
    std::mt19937 rng(12);
    const DayTable table = RandomDayTable(30, rng);
    RunSettings settings;
    settings.k = 5;
    StatisticRun run(table, settings);
    run.requestStop();
    run.start();
    run.wait();
    EXPECT_TRUE(run.collect(ResultSlot::TongSoNhay, -1, 500).empty());
}

TEST(StatisticRun, DestroyingARunningRunJoinsItsWorkers) {
    std::mt19937 rng(13);
    const DayTable table = RandomDayTable(30, rng);
    RunSettings settings;
    settings.k = 7;
    auto run = std::make_unique<StatisticRun>(table, settings);
    std::atomic<int> finished{0};
    run->start([&] { ++finished; });
    run.reset();
    EXPECT_EQ(finished.load(), 1);
}

TEST(StatisticRun, RefusesSetSizesOutsideOneToTen) {
    const DayTable table(3);
    for (int k : {0, 11}) {
        RunSettings settings;
        settings.k = k;
        EXPECT_THROW(StatisticRun(table, settings), KqxsError);
    }
    RunSettings settings;
    EXPECT_THROW(StatisticRun(DayTable(0), settings), KqxsError);
}

// A run that skips subtrees shows the same rows as the full walk, for any
// number of rows asked, on random and real draws.
TEST(StatisticRun, SkippingSubtreesShowsTheSameRows) {
    std::mt19937 rng(21);
    std::vector<DayTable> tables = {RandomDayTable(30, rng, 30), ArchiveDays(30)};
    for (const DayTable& table : tables) {
        for (ResultSlot slot : kSortSlots) {
            for (int direction : {-1, +1}) {
                // k = 3 on two workers: 80850 sets each, so the buffers fill.
                RunSettings settings;
                settings.k = 3;
                settings.threshold = 1 + (SlotIndex(slot) % 2);
                settings.sortSlot = slot;
                settings.sortDirection = direction;
                settings.workers = 2;
                settings.walk = SetWalk::Skipping;
                StatisticRun pruned(table, settings);
                settings.walk = SetWalk::Full;
                StatisticRun full(table, settings);
                pruned.start();
                full.start();
                pruned.wait();
                full.wait();
                EXPECT_EQ(pruned.progress(), full.progress());
                // 60000 rows (more than one buffer holds) for two of the orders.
                const bool many =
                    slot == ResultSlot::ChomGan || (slot == ResultSlot::TyLeVeDeu && direction < 0);
                for (int count : {1, 500, many ? 60000 : 2000}) {
                    SCOPED_TRACE(testing::Message()
                                 << "slot " << slot << " dir " << direction << " count " << count);
                    EXPECT_EQ(pruned.collect(slot, direction, count),
                              full.collect(slot, direction, count));
                }
            }
        }
    }
}
