#include "engine/StatisticRun.h"
#include "core/KqxsError.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"
#include "tests/engine/EngineTestSupport.h"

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

namespace {

// The newest `days` rows of a table.
DayTable NewestDays(const DayTable& table, int days) {
    DayTable out;
    for (int d = table.days() - days; d < table.days(); ++d)
        out.appendRow(table.row(d));
    return out;
}

// Equal rows, or the first that differs (rather than two lists of thousands).
void ExpectSameRows(const std::vector<ResultRow>& got, const std::vector<ResultRow>& expected) {
    EXPECT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
        if (!(got[i] == expected[i])) {
            ADD_FAILURE() << "row " << i + 1
                          << " differs: " << SlotTexts(got[i]).join(u' ').toStdString()
                          << " instead of " << SlotTexts(expected[i]).join(u' ').toStdString();
            return;
        }
}

// A run of the kind bounds do worst on: Win going down at threshold 2, 500 rows
// asked, two workers.
RunSettings WinDownAtThresholdTwo(int k) {
    RunSettings settings;
    settings.k = k;
    settings.threshold = 2;
    settings.sortSlot = ResultSlot::Win;
    settings.sortDirection = -1;
    settings.workers = 2;
    settings.resultCount = 500;
    return settings;
}

int64_t ProcessedByAllWorkers(const StatisticRun& run) {
    int64_t sum = 0;
    for (int w = 0; w < run.workerCount(); ++w)
        sum += run.workerProcessed(w);
    return sum;
}

} // namespace

// A run asked for N rows shows the rows of the full walk, whether its workers
// look for the N best of all together (N up to a buffer) or keep their blocks'
// best (more): random and real days, windows of 1 to 400 days, thresholds 0 to
// 5, every order, sets of up to five lô (six below), with the program's own
// choice of walk and with bounds tried on every subtree. The combinations are
// sampled; the seed is fixed, so a failure repeats.
TEST(StatisticRun, DefaultRowsEqualTheFullWalkOnSampledSettings) {
    std::mt19937 rng(1313);
    const DayTable archive = ArchiveDays(400);
    // Mostly small sets, where the full walk is quick; a few of five.
    const int sizes[] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5};
    for (int c = 0; c < 30; ++c) {
        const bool real = c % 2 == 1;
        const int k = sizes[std::uniform_int_distribution<std::size_t>(0, 10)(rng)];
        // Some windows of a few days, where bounds are weakest, the rest 1-400
        // (1-60 for five lô, whose full walk is slow on long windows).
        const int days = std::uniform_int_distribution<int>(1, c % 4 < 2 ? 12
                                                               : k < 5   ? 400
                                                                         : 60)(rng);
        const DayTable table =
            real ? NewestDays(archive, days)
                 : RandomDayTable(days, rng, std::uniform_int_distribution<int>(10, 100)(rng));
        RunSettings settings;
        settings.k = k;
        settings.threshold = std::uniform_int_distribution<int>(0, 5)(rng);
        const int pair = c % 10; // every measure and direction, in turn
        settings.sortSlot = kSortSlots[pair / 2];
        settings.sortDirection = pair % 2 == 0 ? -1 : 1;
        settings.workers = 2;
        settings.walk = SetWalk::Full;
        StatisticRun full(table, settings);
        full.start();
        full.wait();
        ASSERT_EQ(ProcessedByAllWorkers(full), full.total());
        // Collecting tens of thousands of rows costs more than the runs: the
        // largest counts for half of the settings.
        const bool many = std::bernoulli_distribution(0.5)(rng);
        const SetWalk walk = c / 2 % 2 == 0 ? SetWalk::Auto : SetWalk::Skipping;
        for (int count : {1, 500, kMaxBufferSize, 60000}) {
            if (count > 500 && !many)
                continue;
            SCOPED_TRACE(testing::Message()
                         << (real ? "real" : "random") << " days " << days << " k " << settings.k
                         << " threshold " << settings.threshold << " slot " << settings.sortSlot
                         << " dir " << settings.sortDirection << " count " << count
                         << (walk == SetWalk::Auto ? " own walk" : " bounds everywhere"));
            RunSettings fast = settings;
            fast.walk = walk;
            fast.resultCount = count;
            StatisticRun run(table, fast);
            EXPECT_EQ(run.sharesWork(), count <= kMaxBufferSize);
            run.start();
            run.wait();
            // Every set is accounted for once, visited or skipped, and the
            // progress shown reaches the total but for the thousands each
            // worker had not yet reported.
            EXPECT_EQ(ProcessedByAllWorkers(run), run.total());
            EXPECT_LE(run.progress(), run.total());
            EXPECT_GT(run.progress(), run.total() - 1000 * run.workerCount());
            ExpectSameRows(run.collect(settings.sortSlot, settings.sortDirection, count),
                           full.collect(settings.sortSlot, settings.sortDirection, count));
        }
    }
}

// A run of six lô on a short window, where bounds skip most sets and the
// workers share the work, shows the rows of the full walk. That walk takes
// seconds, so two settings of the worst kinds: real days, threshold 2, Win
// going down; random days, threshold 4, the mean gap going down.
TEST(StatisticRun, SharedWorkOfSixLoEqualsTheFullWalk) {
    std::mt19937 rng(66);
    const DayTable real = ArchiveDays(30);
    const DayTable random = RandomDayTable(9, rng, 12);
    RunSettings meanGap = WinDownAtThresholdTwo(6);
    meanGap.threshold = 4;
    meanGap.sortSlot = ResultSlot::TyLeVeDeu;
    const std::pair<const DayTable*, RunSettings> cases[] = {{&real, WinDownAtThresholdTwo(6)},
                                                             {&random, meanGap}};
    for (const auto& [table, shared] : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << shared.sortSlot);
        StatisticRun run(*table, shared);
        RunSettings settings = shared;
        settings.walk = SetWalk::Full;
        settings.resultCount = 0;
        StatisticRun full(*table, settings);
        run.start();
        full.start();
        run.wait();
        full.wait();
        EXPECT_EQ(ProcessedByAllWorkers(run), run.total());
        EXPECT_GT(run.workerSkipped(0) + run.workerSkipped(1), 0);
        for (int count : {1, 500})
            ExpectSameRows(run.collect(shared.sortSlot, -1, count),
                           full.collect(shared.sortSlot, -1, count));
    }
}

// Workers that share the work stop after their current group as well: a run of
// eight lô on 30 real days ordered by Win going down (seconds of work) stopped
// soon after its start ends with fewer sets done than the total, the progress
// shown no more than those done, and its rows in order.
TEST(StatisticRun, StopEndsASharedRunAndItsProgressStaysTrue) {
    const DayTable table = ArchiveDays(30);
    RunSettings settings = WinDownAtThresholdTwo(8);
    StatisticRun run(table, settings);
    ASSERT_TRUE(run.sharesWork());
    run.start();
    while (run.progress() == 0)
        std::this_thread::yield();
    run.requestStop();
    run.wait();
    const int64_t done = ProcessedByAllWorkers(run);
    EXPECT_LT(done, run.total());
    EXPECT_LE(run.progress(), done);
    const std::vector<ResultRow> rows = run.collect(ResultSlot::Win, -1, 500);
    EXPECT_LE(rows.size(), 500u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(ResultComesBefore(rows[i], rows[i - 1], ResultSlot::Win, -1));
}

// Going up by the mean gap, a subtree is ruled out once every set in it surely
// has a completed miss run (a day older than the prefix's newest hit that the
// added lô cannot all cover). Windows of a few days, where sets with no
// completed miss run exist, and long ones, where they do not; both walks of a
// run that skips, against the full walk.
TEST(StatisticRun, SkippingByTheLeastMeanGapShowsTheSameRows) {
    std::mt19937 rng(77);
    const DayTable archive = ArchiveDays(200);
    for (int days : {2, 9, 200}) {
        const DayTable tables[] = {RandomDayTable(days, rng, 27), NewestDays(archive, days)};
        for (const DayTable& table : tables) {
            for (int threshold : {1, 2}) {
                RunSettings settings;
                settings.k = 4;
                settings.threshold = threshold;
                settings.sortSlot = ResultSlot::TyLeVeDeu;
                settings.sortDirection = +1;
                settings.workers = 2;
                settings.walk = SetWalk::Full;
                StatisticRun full(table, settings);
                full.start();
                full.wait();
                for (int count : {0, 500}) { // the blocks' buffers, then shared work
                    SCOPED_TRACE(testing::Message() << "days " << days << " threshold " << threshold
                                                    << " rows asked " << count);
                    RunSettings skipping = settings;
                    skipping.walk = SetWalk::Skipping;
                    skipping.resultCount = count;
                    StatisticRun run(table, skipping);
                    run.start();
                    run.wait();
                    EXPECT_EQ(ProcessedByAllWorkers(run), run.total());
                    for (int rows : {1, 500, 2000})
                        if (count == 0 || rows <= count)
                            ExpectSameRows(run.collect(ResultSlot::TyLeVeDeu, +1, rows),
                                           full.collect(ResultSlot::TyLeVeDeu, +1, rows));
                }
            }
        }
    }
}
