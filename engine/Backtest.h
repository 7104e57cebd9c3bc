#pragma once

#include "engine/BacktestChance.h"
#include "engine/DrawHistory.h"
#include "engine/StatisticRun.h"
#include "engine/WorkerThreads.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Most rows a backtest takes from each day's run.
inline constexpr int kMaxBacktestTop = 500;
// Stored days a range covers when its first day is left open.
inline constexpr int kDefaultBacktestDays = 365;

struct BacktestRange {
    DayNumber from = 0; // first and last day, inclusive
    DayNumber to = 0;
    bool operator==(const BacktestRange&) const = default;
};

// A range with open ends (0) completed from the stored dates (any order,
// repeats and 0 allowed): an open end is the newest stored day; an open start
// is the first of the last kDefaultBacktestDays stored days up to the end. With
// no stored day an open end stays open and an open start takes the end.
BacktestRange CompleteBacktestRange(const std::vector<DayNumber>& storedDates, BacktestRange range);

struct BacktestSettings {
    DayNumber from = 0; // first and last day of the range, inclusive
    DayNumber to = 0;
    int days = 30; // N, usable days before each day
    int top = 10;  // R, rows taken from each day's run (1..kMaxBacktestTop)
    // k, threshold, order and walk of every day's run. Each day runs on one
    // worker; `threads` days run at once instead (0: logical processors, at most 8).
    RunSettings run;
    int threads = 0;
};

// A set among a day's first rows that hit on that day.
struct BacktestHit {
    int64_t row = 0;     // its display number in the day's run (1-based)
    QString BoLo;        // its set text
    int appearances = 0; // its lô's summed count on the day
    bool operator==(const BacktestHit&) const = default;
};

// What one draw day gave.
struct BacktestDay {
    DayNumber date = 0;
    int rows = 0;            // sets taken: R, fewer only when C(100, k) < R
    int hits = 0;            // h_d: of those, the sets that hit on the day
    int64_t hittingSets = 0; // of all C(100, k) sets, those that hit on the day
    int64_t totalSets = 0;   // C(100, k)
    double chance = 0;       // p_d = hittingSets / totalSets
    double expected = 0;     // e_d = rows * p_d
    // The chance that the day has at least one hit among `rows` sets: picked at
    // random as distinct sets (AnyHitChance), and the day's own sets with the lô
    // relabelled at random (RelabelledAnyHitChance). A list whose sets share lô
    // hits together and misses together, so its chance is the second value,
    // which can lie far below the first.
    double randomListChance = 0;
    double sameSetsChance = 0;
    bool sameSetsExact = true;        // false: sameSetsChance is an estimate
    std::vector<BacktestHit> hitSets; // in row order
};

struct BacktestSummary {
    int calendarDays = 0;   // days from `from` to `to`
    int evaluated = 0;      // days with an outcome
    int notStored = 0;      // calendar days without a stored record
    int unusable = 0;       // stored days without a usable draw (a prize missing)
    int shortHistory = 0;   // usable days with fewer than N usable days before them
    int notRun = 0;         // days left out by a stop
    int64_t hits = 0;       // H = sum of h_d
    double expected = 0;    // E = sum of e_d
    double ratio = 0;       // H / E; NaN when E = 0
    RatioInterval interval; // 95 % interval of the ratio (HitRatioInterval)
    int daysWithHit = 0;    // days with h_d >= 1
    // The share of days with at least one hit, beside its chance values: the
    // means of the days' randomListChance and sameSetsChance.
    double shareWithHit = 0;
    double randomListShare = 0;
    double sameSetsShare = 0;
    bool sameSetsExact = true; // every day's sameSetsChance is exact
};

// The summary of day outcomes (any order) and of the days skipped.
BacktestSummary SummarizeBacktest(const std::vector<BacktestDay>& days, BacktestSummary skipped);

// One day's outcome from the rows its run gave (in display order; only their
// BoLo is read), the day's 100 lô counts and the threshold.
BacktestDay ScoreBacktestDay(DayNumber date, const std::vector<ResultRow>& rows,
                             const int32_t* dayCounts, int k, int threshold);

// Replays a setting over a range of stored days: each usable day d is run with d
// as the chosen day, its first R rows are scored against d's draw and set beside
// what chance gives (see BacktestDay). Days run in parallel in the background;
// progress and stop as StatisticRun.
class Backtest {
public:
    // Throws KqxsError for k outside 1..10, N below 1 or R outside 1..500.
    Backtest(DrawHistory history, BacktestSettings settings);
    // Requests stop and joins: never leaves threads running.
    ~Backtest();
    Backtest(const Backtest&) = delete;
    Backtest& operator=(const Backtest&) = delete;

    // Starts the day threads and returns at once. onFinished runs exactly once,
    // on one of them, after all have ended (range done, stop, or failure). It
    // must not destroy the backtest nor wait() for it. Call start once.
    void start(std::function<void()> onFinished = {});
    // Days under way are abandoned (their runs stopped) and left out; the days
    // already done stay.
    void requestStop();
    // Blocks until all day threads have ended and onFinished has returned.
    void wait();
    bool isFinished() const;
    bool stopRequested() const;
    // Days to run (the usable days of the range with enough history before them)
    // and how many of them have ended so far.
    int total() const;
    int progress() const;
    // A day's run that failed (the message); empty otherwise. Read when finished.
    QString failure() const;

    const BacktestSettings& settings() const { return m_settings; }
    // The outcomes of the days done, in date order; read when finished.
    std::vector<BacktestDay> days() const;
    // Their summary, with every skipped and every unrun day counted.
    BacktestSummary summary() const;

private:
    struct Job {
        DayNumber date;
        int32_t row;                 // the day's own usable row
        std::vector<int32_t> window; // the N usable rows before it
    };
    void threadMain(std::size_t slot);
    std::optional<BacktestDay> runDay(const Job& job, std::size_t slot);

    DrawHistory m_history;
    BacktestSettings m_settings;
    std::vector<Job> m_jobs;
    BacktestSummary m_skipped;
    std::vector<std::optional<BacktestDay>> m_outcomes; // by job, each written by one thread
    std::atomic<std::size_t> m_next{0};
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_stop{false};
    // Guards m_active, the runs under way (one slot per thread), and m_failure.
    mutable std::mutex m_activeMutex;
    std::vector<StatisticRun*> m_active;
    QString m_failure;
    WorkerThreads m_threads; // last: joined before the rest goes
};
