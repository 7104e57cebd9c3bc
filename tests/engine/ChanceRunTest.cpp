/*
 * Checks how often random histories do at least as well, rank by rank, as a list of observed best
 * values, from the generator up to the text of a share. PlainBestValues gives the reference
 * ranking by measuring every set, and RunChance takes a run through construction, start, wait and
 * reading. Exact comparison works because seed and index fix a history, so a test can rebuild the
 * very ones a run draws. Values are multiplied by the sort direction before comparing, which makes
 * the smaller product the better one in both orders.
 */
#include "engine/ChanceRun.h"
#include "core/KqxsError.h"
#include "engine/ChanceGenerator.h"
#include "engine/ChanceHistory.h"
#include "engine/NumberOrder.h"
#include "engine/SetMeasures.h"
#include "engine/SetStatistics.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>

namespace {

// Every set of k lô measured by the plain evaluation: the sort slot's values,
// best first in the given direction, the first `count`.
std::vector<int64_t> PlainBestValues(const DayTable& table, int k, int threshold, ResultSlot slot,
                                     int direction, int count) {
    std::vector<int64_t> values;
    std::array<int, kMaxSetSize> lo{};
    // The sets as rising choices of lô, first to last.
    for (int i = 0; i < k; ++i)
        lo[static_cast<std::size_t>(i)] = i;
    while (true) {
        values.push_back(MeasureValue(EvaluateSet(table, lo.data(), k, threshold), slot));
        int i = k - 1;
        // Finds the rightmost position that can still rise: position i tops out at 100 - k + i,
        // which leaves room for the larger lô after it. With k = 2 and the set {3, 99}, position 1
        // is at its top 99, position 0 is below 98, so the next set is {4, 5}.
        while (i >= 0 && lo[static_cast<std::size_t>(i)] == 100 - k + i)
            --i;
        // All positions at their top means the last set, {100 - k, ..., 99}, has been measured.
        if (i < 0)
            break;
        // The positions after the raised one restart just above it, which keeps the choice
        // strictly rising, so no set comes twice.
        ++lo[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < k; ++j)
            lo[static_cast<std::size_t>(j)] = lo[static_cast<std::size_t>(j - 1)] + 1;
    }
    // Direction -1 puts the largest first (30 before 12, as -30 < -12), direction 1 the smallest.
    std::sort(values.begin(), values.end(),
              [&](int64_t a, int64_t b) { return a * direction < b * direction; });
    // May give fewer than `count` values: k = 1 has 100 sets, so asking for 150 rows returns 100.
    values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(count)));
    return values;
}

// Seed and worker count keep their defaults; a test that depends on either sets it on the result.
ChanceSettings Setting(int k, int days, int threshold, ResultSlot slot, int direction, int rows,
                       int histories) {
    ChanceSettings s;
    s.run.k = k;
    s.run.threshold = threshold;
    s.run.sortSlot = slot;
    s.run.sortDirection = direction;
    s.run.resultCount = rows;
    s.days = days;
    s.histories = histories;
    return s;
}

struct Outcome {
    // One entry per observed value: the histories whose value at the same rank is equal or better.
    std::vector<int64_t> counts;
    int done = 0;
};

// Runs to the end before reading, so the counts and the number of histories belong together. A
// failed expectation here is recorded and the outcome still returned.
Outcome RunChance(const ChanceSettings& settings, const std::vector<int64_t>& observed) {
    ChanceRun run(settings, observed);
    run.start();
    run.wait();
    EXPECT_TRUE(run.isFinished());
    return {run.counts(), run.historiesDone()};
}

} // namespace

TEST(ChanceGenerator, StreamsDependOnSeedAndIndexOnly) {
    ChanceGenerator a(5, 17);
    ChanceGenerator b(5, 17);
    ChanceGenerator otherStream(5, 18);
    ChanceGenerator otherSeed(6, 17);
    int sameAsOtherStream = 0;
    int sameAsOtherSeed = 0;
    for (int i = 0; i < 1000; ++i) {
        // Drawn once and kept, because another call would advance `a` and put it out of step with
        // the three other generators.
        const uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        sameAsOtherStream += x == otherStream.next();
        sameAsOtherSeed += x == otherSeed.next();
    }
    EXPECT_EQ(sameAsOtherStream, 0);
    EXPECT_EQ(sameAsOtherSeed, 0);
}

TEST(ChanceGenerator, LoAreUniform) {
    // 270000 lô from one stream: a chi-square over the 100 lô (99 degrees of
    // freedom; 148 is the 99.9 % point), and every lô reachable.
    ChanceGenerator generator(kDefaultChanceSeed, 0);
    std::array<int, 100> counts{};
    const int draws = 270000;
    for (int i = 0; i < draws; ++i) {
        const int lo = generator.lo();
        // These two stop the test instead of going on, since the value is an index into counts
        // below.
        ASSERT_GE(lo, 0);
        ASSERT_LT(lo, 100);
        ++counts[static_cast<std::size_t>(lo)];
    }
    // 2700 draws per lô; one that came 2800 times would add 100 * 100 / 2700, about 3.7, to the
    // sum.
    const double expected = draws / 100.0;
    double chiSquare = 0;
    for (const int c : counts)
        chiSquare += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chiSquare, 148.0);
    EXPECT_GT(*std::min_element(counts.begin(), counts.end()), 0);
}

TEST(ChanceHistory, DaysOf27PrizesThatDependOnTheHistoryIndex) {
    const DayTable first = MakeChanceHistory(40, 9, 3);
    EXPECT_EQ(first.days(), 40);
    for (int d = 0; d < first.days(); ++d) {
        int sum = 0;
        for (int lo = 0; lo < 100; ++lo) {
            ASSERT_GE(first.at(d, lo), 0);
            sum += first.at(d, lo);
        }
        EXPECT_EQ(sum, kChancePrizesPerDay);
    }
    // Equal arguments must rebuild the same table; a change of index or of seed alone must not.
    EXPECT_EQ(first, MakeChanceHistory(40, 9, 3));
    EXPECT_NE(first, MakeChanceHistory(40, 9, 4));
    EXPECT_NE(first, MakeChanceHistory(40, 10, 3));
    // Refilling a used table gives the same history as a fresh one.
    DayTable reused = MakeChanceHistory(40, 1, 1);
    // The table still holds another history's 27 prizes a day, so a fill that added to them
    // without clearing would show up here.
    FillChanceHistory(reused, 9, 3);
    EXPECT_EQ(reused, first);
}

TEST(ChanceRun, CountsMatchAPlainSearchOfTheSameHistories) {
    // The counts against the plain evaluation of every set of the very histories
    // the run draws; the observed values are a real history's best.
    struct Case {
        int k, days, threshold;
        ResultSlot slot;
        int direction, rows, histories;
    };
    const Case cases[] = {
        {1, 30, 1, ResultSlot::Win, -1, 10, 40},
        {1, 20, 2, ResultSlot::TongSoNhay, -1, 150, 30}, // more rows than sets
        {1, 25, 1, ResultSlot::DangGan, 1, 30, 30},
        {2, 15, 1, ResultSlot::Win, 1, 25, 16},
        {2, 15, 1, ResultSlot::TyLeVeDeu, -1, 25, 16},
        {2, 12, 1, ResultSlot::DangGan, -1, 25, 16},
        {2, 12, 2, ResultSlot::ChomGan, 1, 25, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " slot " << c.slot << " dir "
                                        << c.direction << " threshold " << c.threshold);
        const std::vector<int64_t> observed =
            PlainBestValues(ArchiveDays(c.days), c.k, c.threshold, c.slot, c.direction, c.rows);
        ChanceSettings settings =
            Setting(c.k, c.days, c.threshold, c.slot, c.direction, c.rows, c.histories);
        // The run and the plain search below must share this seed, or they would measure different
        // histories.
        settings.seed = 77;
        settings.workers = 2;
        // Sized by the observed values, not by c.rows: the case of 150 rows with k = 1 has 100
        // ranks.
        std::vector<int64_t> expected(observed.size(), 0);
        for (int h = 0; h < c.histories; ++h) {
            const std::vector<int64_t> best =
                PlainBestValues(MakeChanceHistory(c.days, settings.seed, h), c.k, c.threshold,
                                c.slot, c.direction, c.rows);
            // Both lists come from the same k and row count, so they are equally long. A tie
            // counts: with direction -1 and 12 observed, a best of 12 or 13 adds one, and 11 adds
            // nothing.
            for (std::size_t r = 0; r < best.size(); ++r)
                expected[r] += best[r] * c.direction <= observed[r] * c.direction;
        }
        const Outcome outcome = RunChance(settings, observed);
        EXPECT_EQ(outcome.done, c.histories);
        EXPECT_EQ(outcome.counts, expected);
    }
}

TEST(ChanceRun, SameCountsForAnyNumberOfWorkers) {
    const ChanceSettings base = Setting(3, 20, 1, ResultSlot::Win, -1, 40, 24);
    DayTable table = ArchiveDays(20);
    StatisticRun real(table, base.run);
    real.start();
    real.wait();
    const std::vector<int64_t> observed = real.bestValues(40);
    ASSERT_EQ(observed.size(), 40u);
    Outcome first;
    // One worker has to come first, as its outcome is the reference for the others.
    for (const int workers : {1, 2, 3, 8}) {
        ChanceSettings settings = base;
        settings.workers = workers;
        const Outcome outcome = RunChance(settings, observed);
        EXPECT_EQ(outcome.done, 24);
        if (workers == 1)
            first = outcome;
        else
            EXPECT_EQ(outcome.counts, first.counts) << workers << " workers";
    }
    // Not all rows equally easy: the test would be blind with all 0 or all M.
    EXPECT_NE(first.counts.front(), first.counts.back());
}

TEST(ChanceRun, APlantedLoThatComesEveryDayIsRareUnderChance) {
    // A chance history, but lô 7 takes the place of one prize every day.
    for (const int k : {1, 2}) {
        SCOPED_TRACE(k);
        DayTable planted = MakeChanceHistory(30, 123, 0);
        for (int d = 0; d < planted.days(); ++d) {
            int32_t* counts = planted.row(d);
            // A day that already has lô 7 stays as drawn. On the others the most frequent lô gives
            // up one appearance; it has at least one, and it is not lô 7, whose count is 0. The
            // day thus keeps its 27 prizes.
            if (counts[7] > 0)
                continue;
            *std::max_element(counts, counts + 100) -= 1;
            counts[7] = 1;
        }
        const ChanceSettings settings = Setting(k, 30, 1, ResultSlot::Win, -1, 5, 300);
        StatisticRun run(planted, settings.run);
        run.start();
        run.wait();
        const std::vector<int64_t> observed = run.bestValues(5);
        // 30 is the most possible in 30 days, reached through the planted lô.
        EXPECT_EQ(observed.front(), 30);
        ChanceRun chance(settings, observed);
        chance.start();
        chance.wait();
        ASSERT_EQ(chance.historiesDone(), 300);
        // With 300 histories this allows at most 3 that do as well.
        EXPECT_LE(chance.shares().front(), 0.01);
    }
}

TEST(ChanceRun, OneLoAgreesWithASeparatePlainSimulation) {
    // The best single lô's hit days over 30 days, counted directly in
    // histories drawn by another generator, against the run's share for row 1.
    const int days = 30;
    const int simulations = 4000;
    std::mt19937_64 rng(2024);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<int> best(simulations);
    // One batch of simulations serves all five values tested below, since each is a threshold on
    // the same list of bests.
    for (int s = 0; s < simulations; ++s) {
        std::array<int, 100> hitDays{};
        for (int d = 0; d < days; ++d) {
            // Flags instead of counts, so a lô drawn twice in a day still adds one hit day.
            std::array<bool, 100> drawn{};
            for (int p = 0; p < 27; ++p)
                drawn[static_cast<std::size_t>(pick(rng))] = true;
            for (int lo = 0; lo < 100; ++lo)
                hitDays[static_cast<std::size_t>(lo)] += drawn[static_cast<std::size_t>(lo)];
        }
        best[static_cast<std::size_t>(s)] = *std::max_element(hitDays.begin(), hitDays.end());
    }
    const int histories = 2000;
    for (const int value : {11, 12, 13, 14, 15}) {
        SCOPED_TRACE(value);
        const double plain = static_cast<double>(std::count_if(best.begin(), best.end(),
                                                               [&](int b) { return b >= value; })) /
                             simulations;
        // A single observed value and a single row: the count is the number of histories whose
        // best lô reaches `value`.
        const Outcome outcome =
            RunChance(Setting(1, days, 1, ResultSlot::Win, -1, 1, histories), {value});
        const double share = static_cast<double>(outcome.counts.front()) / outcome.done;
        // Four standard errors of the difference of the two estimates.
        const double error = std::sqrt(plain * (1 - plain) * (1.0 / simulations + 1.0 / histories));
        // For plain = 0.5 the error is about 0.0137, giving a tolerance near 0.056. The added 1e-3
        // keeps some tolerance when plain is 0 or 1 and the error is zero.
        EXPECT_NEAR(share, plain, 4 * error + 1e-3);
    }
}

TEST(ChanceRun, AStopEndsTheWorkWithTheHistoriesDone) {
    // Far more histories than can be done before the stop, so that the stop is what ends the run.
    ChanceSettings settings = Setting(3, 60, 1, ResultSlot::TongSoNhay, -1, 20, 100000);
    settings.workers = 2;
    ChanceRun run(settings, std::vector<int64_t>(20, 0));
    run.start();
    while (run.historiesDone() < 2)
        std::this_thread::yield();
    run.requestStop();
    run.wait();
    EXPECT_TRUE(run.isFinished());
    // Read after wait, as workers may still complete histories between the request and their end.
    const int done = run.historiesDone();
    EXPECT_GE(done, 2);
    EXPECT_LT(done, 100000);
    // Every history done reached 0 appearances: the counts are the histories done.
    EXPECT_EQ(run.counts(), std::vector<int64_t>(20, done));
    EXPECT_EQ(run.shares(), std::vector<double>(20, 1.0));
}

TEST(ChanceRun, DestroyingARunningRunJoinsItsWorkers) {
    ChanceSettings settings = Setting(4, 30, 1, ResultSlot::TongSoNhay, -1, 500, 100000);
    auto run = std::make_unique<ChanceRun>(settings, std::vector<int64_t>{});
    run->start();
    // Progress above zero shows that the workers are busy before the run is destroyed.
    while (run->progress() == 0)
        std::this_thread::yield();
    // Neither requestStop nor wait is called first: the destructor has to end the work by itself.
    run.reset();
    SUCCEED();
}

TEST(ChanceRun, RefusesSettingsWithoutHistories) {
    // Each line has one value out of range (histories 0, days 0, k 11) beside accepted ones, and
    // the constructor itself must throw, before any start.
    EXPECT_THROW(ChanceRun(Setting(2, 30, 1, ResultSlot::Win, -1, 5, 0), {}), KqxsError);
    EXPECT_THROW(ChanceRun(Setting(2, 0, 1, ResultSlot::Win, -1, 5, 10), {}), KqxsError);
    EXPECT_THROW(ChanceRun(Setting(11, 30, 1, ResultSlot::Win, -1, 5, 10), {}), KqxsError);
}

TEST(RowMeasureValue, ShownRowsGiveTheRunsBestValues) {
    // Every slot a run orders by, the ratios with either separator: the values
    // read back from the rows are the kept keys.
    const DayTable table = ArchiveDays(40);
    for (const ResultSlot slot : kSortSlots)
        for (const int direction : {-1, 1})
            for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
                SCOPED_TRACE(testing::Message() << slot << " " << direction);
                RunSettings settings;
                settings.k = 2;
                settings.sortSlot = slot;
                settings.sortDirection = direction;
                settings.resultCount = 60;
                settings.decimalSeparator = separator;
                StatisticRun run(table, settings);
                run.start();
                run.wait();
                // Compares values and not sets, so the order of sets that tie has no influence.
                EXPECT_EQ(RowMeasureValues(run.collect(slot, direction, 60), slot),
                          run.bestValues(60));
            }
    // A ratio is read back from its text in hundredths of a per cent, 40,05% as 4005; the BoLo
    // slot takes its value from TongSoNhay.
    ResultRow row;
    row.TyLeWin = QStringLiteral("40,05%");
    row.TongSoNhay = 17;
    EXPECT_EQ(RowMeasureValue(row, ResultSlot::TyLeWin), 4005);
    EXPECT_EQ(RowMeasureValue(row, ResultSlot::BoLo), 17);
}

TEST(ChanceShareText, PerCentWithTwoDecimalsHalfUp) {
    struct Case {
        int64_t count, histories;
        QChar separator;
        const char* text;
    };
    // 1 of 20000 is exactly 0.005 %, the tie that must round up to 0.01, while 1 of 80000 is
    // 0.00125 % and rounds down to 0.00.
    const Case cases[] = {{387, 500, u'.', "77.40%"}, {1, 8, u'.', "12.50%"},
                          {1, 3, u',', "33,33%"},     {2, 3, u'.', "66.67%"},
                          {0, 100, u'.', "0.00%"},    {100, 100, u'.', "100.00%"},
                          {1, 80000, u'.', "0.00%"},  {1, 20000, u'.', "0.01%"}};
    for (const Case& c : cases)
        EXPECT_EQ(ChanceShareText(c.count, c.histories, c.separator), QString::fromUtf8(c.text))
            << c.count << "/" << c.histories;
}
