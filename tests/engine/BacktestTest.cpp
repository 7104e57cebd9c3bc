#include "engine/Backtest.h"
#include "core/KqxsError.h"
#include "engine/BacktestChance.h"
#include "engine/NumberOrder.h"
#include "tests/engine/EngineTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <thread>

namespace {

// Every k-subset of the 100 lô counted one by one (k <= 4).
int64_t BruteForceHitting(const int32_t* counts, int k, int threshold) {
    int64_t hitting = 0;
    auto visit = [&](auto&& self, int depth, int from, int sum) -> void {
        if (depth == k) {
            hitting += sum >= threshold ? 1 : 0;
            return;
        }
        for (int lo = from; lo < 100; ++lo)
            self(self, depth + 1, lo + 1, sum + counts[lo]);
    };
    visit(visit, 0, 0, 0);
    return hitting;
}

std::array<int32_t, 100> RowOf(const DayTable& table, int d) {
    std::array<int32_t, 100> counts{};
    std::copy(table.row(d), table.row(d) + 100, counts.begin());
    return counts;
}

std::array<int32_t, 100> DayOf(const std::vector<std::pair<int, int>>& loCounts) {
    std::array<int32_t, 100> counts{};
    for (auto [lo, count] : loCounts)
        counts[lo] = count;
    return counts;
}

// A history of the given days, one record per day from 2024-01-01 on, every
// one usable.
DrawHistory HistoryOf(const DayTable& table, DayNumber first) {
    DrawHistory history;
    history.table = table;
    for (int d = 0; d < table.days(); ++d) {
        history.dates.push_back(first + d);
        history.usableRows.push_back(d);
    }
    return history;
}

const DayNumber kFirstDay = DayNumberFromDate(QDate(2024, 1, 1));

// Random days of 27 prizes; with favoured >= 0 the first prize of every day
// ends in that lô.
DayTable DaysWithFavourite(int days, int favoured, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(0, 99);
    DayTable table(days);
    for (int d = 0; d < days; ++d)
        for (int prize = 0; prize < 27; ++prize)
            ++table.row(d)[prize == 0 && favoured >= 0 ? favoured : any(rng)];
    return table;
}

BacktestSettings Setting(int k, int top, DayNumber from, DayNumber to) {
    BacktestSettings s;
    s.from = from;
    s.to = to;
    s.days = 30;
    s.top = top;
    s.run.k = k;
    s.run.threshold = 1;
    s.run.sortSlot = ResultSlot::TongSoNhay; // Số nháy ra
    s.run.sortDirection = -1;
    s.threads = 2;
    return s;
}

std::vector<BacktestDay> RunToEnd(Backtest& backtest) {
    backtest.start();
    backtest.wait();
    EXPECT_TRUE(backtest.isFinished());
    EXPECT_TRUE(backtest.failure().isEmpty()) << backtest.failure().toStdString();
    return backtest.days();
}

} // namespace

TEST(HittingSetCount, EqualsCountingEverySet) {
    std::vector<std::array<int32_t, 100>> days;
    // Real days, when the archive is there.
    const DayTable real = ArchiveDays(6);
    for (int d = 0; d < real.days(); ++d)
        days.push_back(RowOf(real, d));
    // Repeated lô: 27 prizes on three lô, on one lô, and a crowded random day.
    days.push_back(DayOf({{7, 9}, {45, 9}, {98, 9}}));
    days.push_back(DayOf({{33, 27}}));
    const std::vector<std::pair<int, int>> spread = {{0, 5},  {1, 4},  {2, 3},  {3, 3},  {50, 2},
                                                     {51, 2}, {99, 1}, {98, 1}, {60, 1}, {61, 1},
                                                     {62, 1}, {63, 1}, {64, 1}, {65, 1}};
    days.push_back(DayOf(spread));
    std::mt19937 rng(5);
    const DayTable crowded = RandomDayTable(2, rng, 6);
    for (int d = 0; d < crowded.days(); ++d)
        days.push_back(RowOf(crowded, d));

    for (const auto& day : days) {
        const int total = std::accumulate(day.begin(), day.end(), 0);
        for (int k = 1; k <= 3; ++k) {
            // T = 0 and below: every set; above the day's total: none.
            EXPECT_EQ(HittingSetCount(day.data(), k, 0), CalculateCombinations(100, k));
            EXPECT_EQ(HittingSetCount(day.data(), k, -2), CalculateCombinations(100, k));
            EXPECT_EQ(HittingSetCount(day.data(), k, total + 1), 0);
            EXPECT_EQ(HittingSetCount(day.data(), k, 1000), 0);
            for (int t : {1, 2, 3, 4, 5, 7, 9, 10, 18, 27})
                EXPECT_EQ(HittingSetCount(day.data(), k, t), BruteForceHitting(day.data(), k, t))
                    << "k " << k << " T " << t;
        }
    }
    // k = 4 on one day, and the larger k at T = 1, where a set misses only when
    // all its lô are undrawn: C(100, k) - C(zeros, k).
    EXPECT_EQ(HittingSetCount(days.back().data(), 4, 3),
              BruteForceHitting(days.back().data(), 4, 3));
    for (const auto& day : days) {
        const int zeros = static_cast<int>(std::count(day.begin(), day.end(), 0));
        for (int k = 1; k <= kMaxSetSize; ++k)
            EXPECT_EQ(HittingSetCount(day.data(), k, 1),
                      CalculateCombinations(100, k) - CalculateCombinations(zeros, k));
    }
}

TEST(AnyHitChance, DistinctSetsDrawnWithoutReplacement) {
    // 10 sets, 3 hit, 4 picked: all four miss with C(7, 4) / C(10, 4) = 35 / 210.
    EXPECT_NEAR(AnyHitChance(10, 3, 4), 1.0 - 35.0 / 210.0, 1e-15);
    // Fewer missing sets than picked: a hit is certain; nothing hitting: never.
    EXPECT_EQ(AnyHitChance(10, 7, 4), 1.0);
    EXPECT_EQ(AnyHitChance(10, 0, 4), 0.0);
    // Not the independent 1 - (1 - p)^R: for a small pool the two differ.
    EXPECT_GT(AnyHitChance(10, 3, 4), 1 - std::pow(0.7, 4) + 0.05);
}

TEST(RelabelledAnyHitChance, KeepsTheOverlapOfTheSets) {
    const auto day = DayOf({{7, 2}, {45, 1}, {98, 3}, {12, 1}, {33, 1}, {60, 1}});
    const int zeros = 94;
    // T = 1, one set: the chance of a random set, exactly.
    const std::vector<int> one = {7, 8, 9, 10};
    const ListChance single = RelabelledAnyHitChance(day.data(), one, 4, 1, 1);
    EXPECT_TRUE(single.exact);
    EXPECT_NEAR(single.value,
                static_cast<double>(HittingSetCount(day.data(), 4, 1)) /
                    CalculateCombinations(100, 4),
                1e-12);
    // The same set listed three times is still one chance; three sets on six lô
    // miss only when all six are undrawn: C(94, 6) / C(100, 6).
    const std::vector<int> repeated = {7, 8, 9, 10, 7, 8, 9, 10, 7, 8, 9, 10};
    EXPECT_NEAR(RelabelledAnyHitChance(day.data(), repeated, 4, 1, 1).value, single.value, 1e-12);
    const std::vector<int> shared = {1, 2, 3, 4, 1, 2, 5, 6, 3, 4, 5, 6};
    const double allMiss = static_cast<double>(CalculateCombinations(zeros, 6)) /
                           static_cast<double>(CalculateCombinations(100, 6));
    EXPECT_NEAR(RelabelledAnyHitChance(day.data(), shared, 4, 1, 1).value, 1 - allMiss, 1e-12);
    // T = 2 is estimated; for one set it must agree with the exact chance of a
    // random set within a few standard errors, and the same seed repeats it.
    const ListChance estimated = RelabelledAnyHitChance(day.data(), one, 4, 2, 42);
    EXPECT_FALSE(estimated.exact);
    const double p =
        static_cast<double>(HittingSetCount(day.data(), 4, 2)) / CalculateCombinations(100, 4);
    EXPECT_NEAR(estimated.value, p, 4 * std::sqrt(p * (1 - p) / kRelabellings));
    EXPECT_EQ(RelabelledAnyHitChance(day.data(), one, 4, 2, 42).value, estimated.value);
    // T = 0: every set hits.
    EXPECT_EQ(RelabelledAnyHitChance(day.data(), one, 4, 0, 1).value, 1.0);
}

TEST(ScoreBacktestDay, CountsTheSetsThatHitTheDay) {
    // Lô 98 drawn twice and 45 once; T = 2.
    const auto day = DayOf({{98, 2}, {45, 1}});
    std::vector<ResultRow> rows(3);
    rows[0].STT = 1;
    rows[0].BoLo = QStringLiteral("98,45");
    rows[1].STT = 2;
    rows[1].BoLo = QStringLiteral("58,83");
    rows[2].STT = 3;
    rows[2].BoLo = QStringLiteral("45,58");
    const BacktestDay scored = ScoreBacktestDay(kFirstDay, rows, day.data(), 2, 2);
    EXPECT_EQ(scored.rows, 3);
    EXPECT_EQ(scored.hits, 1);
    ASSERT_EQ(scored.hitSets.size(), 1u);
    EXPECT_EQ(scored.hitSets[0], (BacktestHit{1, QStringLiteral("98,45"), 3}));
    // The pairs that reach 2: the 99 that hold 98.
    EXPECT_EQ(scored.hittingSets, 99);
    EXPECT_EQ(scored.totalSets, 4950);
    EXPECT_DOUBLE_EQ(scored.chance, 99.0 / 4950.0);
    EXPECT_DOUBLE_EQ(scored.expected, 3 * 99.0 / 4950.0);
    EXPECT_DOUBLE_EQ(scored.randomListChance, AnyHitChance(4950, 99, 3));
}

TEST(HitRatioInterval, CoversTheTrueRatioWhenSetsHitTogether) {
    // Days with expected hits e_d = 10 p_d; the sets of a day hit all together
    // (10 hits with chance p_d, else none) or one by one. The observed hits
    // then have ratio 1 to the expected ones, with a day-to-day spread that a
    // per-set (binomial) model would badly understate in the first case.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> chance(0.05, 0.8);
    for (const bool together : {true, false}) {
        int covered = 0;
        constexpr int kTrials = 1000;
        for (int trial = 0; trial < kTrials; ++trial) {
            std::vector<int64_t> hits;
            std::vector<double> expected;
            for (int d = 0; d < 300; ++d) {
                const double p = chance(rng);
                expected.push_back(10 * p);
                if (together) {
                    hits.push_back(std::bernoulli_distribution(p)(rng) ? 10 : 0);
                } else {
                    hits.push_back(std::binomial_distribution<int>(10, p)(rng));
                }
            }
            const RatioInterval i = HitRatioInterval(hits.data(), expected.data(), 300);
            ASSERT_TRUE(i.bounded);
            covered += i.low <= 1 && 1 <= i.high ? 1 : 0;
        }
        EXPECT_GE(covered, 930) << (together ? "together" : "one by one");
        EXPECT_LE(covered, 970) << (together ? "together" : "one by one");
    }
}

TEST(HitRatioInterval, ShapesAtTheEdges) {
    // Hits exactly twice the expected on every day: the ratio is 2 for certain.
    const int64_t hits[] = {2, 4, 6, 0, 8, 2, 4, 6, 2, 4};
    const double expected[] = {1, 2, 3, 0, 4, 1, 2, 3, 1, 2};
    RatioInterval i = HitRatioInterval(hits, expected, 10);
    EXPECT_TRUE(i.bounded);
    EXPECT_NEAR(i.low, 2, 1e-9);
    EXPECT_NEAR(i.high, 2, 1e-9);
    // The interval holds H / E and never goes below 0.
    const int64_t few[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const double flat[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    i = HitRatioInterval(few, flat, 12);
    EXPECT_TRUE(i.bounded);
    EXPECT_EQ(i.low, 0);
    EXPECT_GT(i.high, 1.0 / 12);
    // One day cannot bound anything; nor can E = 0.
    EXPECT_FALSE(HitRatioInterval(few + 1, flat, 1).bounded);
    const double none[] = {0, 0, 0};
    EXPECT_FALSE(HitRatioInterval(few, none, 3).bounded);
}

TEST(DrawHistory, WindowSkipsUnusableAndMissingDays) {
    DrawHistory history;
    history.table = DayTable(4);
    // Records: usable, unusable, no date, usable, usable, usable.
    history.dates = {kFirstDay, kFirstDay + 1, 0, kFirstDay + 3, kFirstDay + 5, kFirstDay + 6};
    history.usableRows = {0, -1, -1, 1, 2, 3};
    EXPECT_EQ(history.windowRows(kFirstDay + 6, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(history.windowRows(kFirstDay + 5, 2), (std::vector<int32_t>{0, 1}));
    // The chosen day and later are never in the window; too few days: fewer rows.
    EXPECT_EQ(history.windowRows(kFirstDay + 7, 2), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(history.windowRows(kFirstDay + 3, 2), (std::vector<int32_t>{0}));
}

TEST(Backtest, OneLoDrawnEveryDayIsFoundFarAboveChance) {
    // Lô 07 ends the first prize of every day; a setting that orders by
    // appearances puts the pairs holding it first, and they hit every day.
    const DayTable table = DaysWithFavourite(230, 7, 3);
    Backtest backtest(HistoryOf(table, kFirstDay), Setting(2, 5, kFirstDay + 30, kFirstDay + 229));
    const std::vector<BacktestDay> days = RunToEnd(backtest);
    ASSERT_EQ(days.size(), 200u);
    for (const BacktestDay& day : days) {
        EXPECT_EQ(day.hits, 5);
        for (const BacktestHit& hit : day.hitSets)
            EXPECT_TRUE(hit.BoLo.split(u',').contains(QStringLiteral("07")))
                << hit.BoLo.toStdString();
    }
    const BacktestSummary s = backtest.summary();
    EXPECT_EQ(s.evaluated, 200);
    EXPECT_EQ(s.hits, 1000);
    EXPECT_GT(s.ratio, 2.0);
    EXPECT_TRUE(s.interval.bounded);
    EXPECT_GT(s.interval.low, 1.5);
    EXPECT_LE(s.interval.low, s.ratio);
    EXPECT_GE(s.interval.high, s.ratio);
    EXPECT_EQ(s.shareWithHit, 1.0);
}

TEST(Backtest, DaysWithoutAPatternStayNearChance) {
    const DayTable table = DaysWithFavourite(330, -1, 8);
    Backtest backtest(HistoryOf(table, kFirstDay), Setting(1, 10, kFirstDay + 30, kFirstDay + 329));
    RunToEnd(backtest);
    const BacktestSummary s = backtest.summary();
    EXPECT_EQ(s.evaluated, 300);
    EXPECT_LT(s.interval.low, 1.0);
    EXPECT_GT(s.interval.high, 1.0);
    EXPECT_NEAR(s.ratio, 1.0, 0.15);
}

TEST(Backtest, SkippedDaysAreCountedByReason) {
    // 40 stored days over 42 calendar days: two dates never stored, one stored
    // day with a prize missing (not usable), and the first 30 usable days lack
    // a full window before them.
    const DayTable table = DaysWithFavourite(39, -1, 4);
    DrawHistory history;
    history.table = table;
    int row = 0;
    for (int d = 0; d < 42; ++d) {
        if (d == 10 || d == 35)
            continue; // not stored
        history.dates.push_back(kFirstDay + d);
        history.usableRows.push_back(d == 20 ? -1 : row++);
    }
    ASSERT_EQ(row, 39);
    Backtest backtest(std::move(history), Setting(1, 3, kFirstDay, kFirstDay + 41));
    const std::vector<BacktestDay> days = RunToEnd(backtest);
    const BacktestSummary s = backtest.summary();
    EXPECT_EQ(s.calendarDays, 42);
    EXPECT_EQ(s.notStored, 2);
    EXPECT_EQ(s.unusable, 1);
    EXPECT_EQ(s.shortHistory, 30);
    EXPECT_EQ(s.evaluated, 9);
    EXPECT_EQ(s.notRun, 0);
    EXPECT_EQ(backtest.total(), 9);
    ASSERT_EQ(days.size(), 9u);
    // The first day run is the 31st usable one: calendar day 32 (10 and 20 are out).
    EXPECT_EQ(days.front().date, kFirstDay + 32);
    EXPECT_EQ(days.back().date, kFirstDay + 41);
    for (std::size_t i = 1; i < days.size(); ++i)
        EXPECT_LT(days[i - 1].date, days[i].date);
}

TEST(Backtest, EachDayIsTheRunOfItsWindow) {
    std::mt19937 rng(9);
    const DayTable table = RandomDayTable(45, rng, 30);
    BacktestSettings settings = Setting(3, 7, kFirstDay + 40, kFirstDay + 44);
    settings.run.threshold = 2;
    settings.run.sortSlot = ResultSlot::ChomGan;
    Backtest backtest(HistoryOf(table, kFirstDay), settings);
    const std::vector<BacktestDay> days = RunToEnd(backtest);
    ASSERT_EQ(days.size(), 5u);
    for (const BacktestDay& day : days) {
        const int d = day.date - kFirstDay;
        DayTable window;
        for (int r = d - 30; r < d; ++r)
            window.appendRow(table.row(r));
        RunSettings run = settings.run;
        run.workers = 3;
        StatisticRun statistics(window, run);
        statistics.start();
        statistics.wait();
        const BacktestDay expected = ScoreBacktestDay(
            day.date, statistics.collect(run.sortSlot, run.sortDirection, 7), table.row(d), 3, 2);
        EXPECT_EQ(day.hits, expected.hits);
        EXPECT_EQ(day.hitSets, expected.hitSets);
        EXPECT_EQ(day.hittingSets, expected.hittingSets);
        EXPECT_EQ(day.rows, 7);
    }
}

TEST(Backtest, StopKeepsOnlyWholeDays) {
    const DayTable table = DaysWithFavourite(150, -1, 6);
    const BacktestSettings settings = Setting(3, 10, kFirstDay + 30, kFirstDay + 149);
    Backtest full(HistoryOf(table, kFirstDay), settings);
    const std::vector<BacktestDay> all = RunToEnd(full);
    ASSERT_EQ(all.size(), 120u);

    Backtest stopped(HistoryOf(table, kFirstDay), settings);
    std::atomic<int> finishedCalls{0};
    stopped.start([&] { ++finishedCalls; });
    while (stopped.progress() < 3 && !stopped.isFinished())
        std::this_thread::yield();
    stopped.requestStop();
    stopped.wait();
    EXPECT_EQ(finishedCalls.load(), 1);
    EXPECT_TRUE(stopped.stopRequested());
    const std::vector<BacktestDay> done = stopped.days();
    EXPECT_GE(done.size(), 3u);
    EXPECT_EQ(static_cast<int>(done.size()), stopped.progress());
    // Every day kept is whole: the same as in the run that went to the end.
    for (const BacktestDay& day : done) {
        const BacktestDay& same = all[static_cast<std::size_t>(day.date - (kFirstDay + 30))];
        EXPECT_EQ(day.date, same.date);
        EXPECT_EQ(day.hits, same.hits);
        EXPECT_EQ(day.hitSets, same.hitSets);
    }
    const BacktestSummary s = stopped.summary();
    EXPECT_EQ(s.evaluated, static_cast<int>(done.size()));
    EXPECT_EQ(s.notRun, 120 - s.evaluated);
}

TEST(CompleteBacktestRange, OpenEndsComeFromTheStoredDays) {
    // 400 stored days, one of them twice, with an undated record and a gap of
    // ten days before the newest.
    std::vector<DayNumber> stored = {0};
    for (int d = 0; d < 399; ++d)
        stored.push_back(kFirstDay + d);
    stored.push_back(kFirstDay + 408);
    stored.push_back(kFirstDay + 5);
    struct Case {
        BacktestRange given;
        BacktestRange completed;
    };
    const Case cases[] = {
        // Both open: the last 365 stored days (the gap does not count).
        {{0, 0}, {kFirstDay + 35, kFirstDay + 408}},
        // An end that is not stored stays; the start counts stored days up to it.
        {{0, kFirstDay + 405}, {kFirstDay + 34, kFirstDay + 405}},
        {{0, kFirstDay + 100}, {kFirstDay, kFirstDay + 100}},
        // A given start stays, even after the newest stored day.
        {{kFirstDay + 7, 0}, {kFirstDay + 7, kFirstDay + 408}},
        {{kFirstDay + 500, 0}, {kFirstDay + 500, kFirstDay + 408}},
        {{kFirstDay + 1, kFirstDay + 2}, {kFirstDay + 1, kFirstDay + 2}},
        // Before every stored day.
        {{0, kFirstDay - 1}, {kFirstDay - 1, kFirstDay - 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompleteBacktestRange(stored, c.given), c.completed)
            << c.given.from << " " << c.given.to;
    EXPECT_EQ(CompleteBacktestRange({}, {0, 0}), (BacktestRange{0, 0}));
    EXPECT_EQ(CompleteBacktestRange({}, {5, 0}), (BacktestRange{5, 5}));
}

TEST(Backtest, RefusesSettingsOutsideTheirRange) {
    const DayTable table = DaysWithFavourite(40, -1, 1);
    for (auto change : std::vector<std::function<void(BacktestSettings&)>>{
             [](BacktestSettings& s) { s.top = 0; }, [](BacktestSettings& s) { s.top = 501; },
             [](BacktestSettings& s) { s.run.k = 11; }, [](BacktestSettings& s) { s.days = 0; }}) {
        BacktestSettings settings = Setting(2, 10, kFirstDay, kFirstDay + 39);
        change(settings);
        EXPECT_THROW(Backtest backtest(HistoryOf(table, kFirstDay), settings), KqxsError);
    }
}
