/*
 * Replays a statistic setting over past draw days and measures its hits against chance. The
 * constructor turns the stored days into date-ordered jobs, each with the day's own row and the
 * window before it, and counts the days it skips. After start, threads claim jobs through an
 * atomic index, run the statistic on the window and score its first rows against the day's own
 * draw. Outcomes go into one slot per job without a lock, so days and summary are read once the
 * threads have finished. A mutex guards the list of running statistics, through which requestStop
 * reaches them.
 */
#include "engine/Backtest.h"

#include "core/KqxsError.h"
#include "engine/NumberOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

// The end is settled before the start, because an open start counts back from it. Sorting and
// removing repeats makes one entry equal one stored day, so counting entries counts days.
BacktestRange CompleteBacktestRange(const std::vector<DayNumber>& storedDates,
                                    BacktestRange range) {
    std::vector<DayNumber> dates;
    for (DayNumber d : storedDates)
        if (d > 0 && (range.to == 0 || d <= range.to))
            dates.push_back(d);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    if (range.to == 0)
        range.to = dates.empty() ? range.from : dates.back();
    if (range.from == 0) {
        // The min keeps the index from going below zero: 400 stored days start at index 35, 10
        // stored days at index 0.
        range.from =
            dates.empty()
                ? range.to
                : dates[dates.size() - std::min<std::size_t>(dates.size(), kDefaultBacktestDays)];
    }
    return range;
}

// A row hits when the day's counts of its numbers add up to the threshold: for the set "05,17"
// with counts 2 and 1, the sum 3 hits at threshold 3 but not at 4. The numbers index dayCounts
// directly, so they must lie in 0..99.
BacktestDay ScoreBacktestDay(DayNumber date, const std::vector<ResultRow>& rows,
                             const int32_t* dayCounts, int k, int threshold) {
    BacktestDay day;
    day.date = date;
    day.rows = static_cast<int>(rows.size());
    std::vector<int> sets;
    sets.reserve(rows.size() * static_cast<std::size_t>(k));
    for (const ResultRow& row : rows) {
        int appearances = 0;
        for (QStringView text : QStringView(row.BoLo).split(u',')) {
            const int lo = text.toInt();
            appearances += dayCounts[lo];
            // The sets are laid end to end in one flat list, k numbers per row, for
            // RelabelledAnyHitChance.
            sets.push_back(lo);
        }
        if (appearances >= threshold) {
            ++day.hits;
            day.hitSets.push_back({row.STT, row.BoLo, appearances});
        }
    }
    day.totalSets = CalculateCombinations(100, k);
    day.hittingSets = HittingSetCount(dayCounts, k, threshold);
    // With k = 2 there are 4950 sets; if 99 of them hit, the chance is 0.02 and 10 rows expect 0.2
    // hits.
    day.chance = static_cast<double>(day.hittingSets) / static_cast<double>(day.totalSets);
    day.expected = day.rows * day.chance;
    day.randomListChance = AnyHitChance(day.totalSets, day.hittingSets, day.rows);
    // Seeded by the day and the setting, so that an estimate is the same on
    // every run of the same backtest.
    const uint64_t seed = (static_cast<uint64_t>(date) << 32) ^
                          (static_cast<uint64_t>(static_cast<uint32_t>(threshold)) << 8) ^
                          static_cast<uint64_t>(k);
    const ListChance same = RelabelledAnyHitChance(dayCounts, sets, k, threshold, seed);
    day.sameSetsChance = same.value;
    day.sameSetsExact = same.exact;
    return day;
}

// Only the skip counts of the argument survive; the totals are reset and built from the days. With
// no days the ratio is NaN and the shares are 0.
BacktestSummary SummarizeBacktest(const std::vector<BacktestDay>& days, BacktestSummary skipped) {
    BacktestSummary s = skipped;
    s.evaluated = static_cast<int>(days.size());
    s.hits = 0;
    s.expected = 0;
    s.daysWithHit = 0;
    std::vector<int64_t> hits;
    std::vector<double> expected;
    double randomList = 0;
    double sameSets = 0;
    s.sameSetsExact = true;
    for (const BacktestDay& day : days) {
        s.hits += day.hits;
        s.expected += day.expected;
        hits.push_back(day.hits);
        expected.push_back(day.expected);
        if (day.hits > 0)
            ++s.daysWithHit;
        randomList += day.randomListChance;
        sameSets += day.sameSetsChance;
        s.sameSetsExact = s.sameSetsExact && day.sameSetsExact;
    }
    // The ratio divides the sums and does not average daily ratios: days with 1 hit of 0.5
    // expected and 0 of 1.5 give 1 / 2 = 0.5.
    s.ratio = s.expected > 0 ? static_cast<double>(s.hits) / s.expected
                             : std::numeric_limits<double>::quiet_NaN();
    s.interval = HitRatioInterval(hits.data(), expected.data(), s.evaluated);
    s.shareWithHit = s.evaluated > 0 ? static_cast<double>(s.daysWithHit) / s.evaluated : 0;
    s.randomListShare = s.evaluated > 0 ? randomList / s.evaluated : 0;
    s.sameSetsShare = s.evaluated > 0 ? sameSets / s.evaluated : 0;
    return s;
}

Backtest::Backtest(DrawHistory history, BacktestSettings settings)
    : m_history(std::move(history)), m_settings(settings) {
    if (settings.run.k < 1 || settings.run.k > kMaxSetSize)
        throw KqxsError(
            QStringLiteral("set size %1 is outside 1..%2").arg(settings.run.k).arg(kMaxSetSize));
    if (settings.days < 1)
        throw KqxsError(QStringLiteral("day count %1 is below 1").arg(settings.days));
    if (settings.top < 1 || settings.top > kMaxBacktestTop)
        throw KqxsError(QStringLiteral("rows per day %1 is outside 1..%2")
                            .arg(settings.top)
                            .arg(kMaxBacktestTop));
    m_settings.run.workers = 1;
    // Each day's run is asked for its first R rows only: the N best of all.
    m_settings.run.resultCount = m_settings.top;

    // Both ends count, so days 100 to 109 make 10; a reversed range makes 0.
    m_skipped.calendarDays = settings.to >= settings.from ? settings.to - settings.from + 1 : 0;
    std::set<DayNumber> stored;
    for (std::size_t i = 0; i < m_history.dates.size(); ++i) {
        const DayNumber date = m_history.dates[i];
        if (date == 0 || date < settings.from || date > settings.to)
            continue;
        // Recorded before the usability checks, so a day skipped below still counts as stored, and
        // a repeated date counts once.
        stored.insert(date);
        const int32_t row = m_history.usableRow(i);
        if (row == -1) {
            ++m_skipped.unusable;
            continue;
        }
        std::vector<int32_t> window = m_history.windowRows(date, settings.days);
        // A shorter window is not run, so that all evaluated days rest on the same number of past
        // days.
        if (static_cast<int>(window.size()) < settings.days) {
            ++m_skipped.shortHistory;
            continue;
        }
        m_jobs.push_back({date, row, std::move(window)});
    }
    m_skipped.notStored = m_skipped.calendarDays - static_cast<int>(stored.size());
    // Outcomes share the jobs' indices, so this order is also the date order that days() returns.
    std::stable_sort(m_jobs.begin(), m_jobs.end(),
                     [](const Job& a, const Job& b) { return a.date < b.date; });
    // Sized before any thread exists: the threads then fill separate elements and the vector never
    // reallocates under them.
    m_outcomes.resize(m_jobs.size());
}

// The stop comes first, otherwise the join would wait for all remaining days to run.
Backtest::~Backtest() {
    requestStop();
    m_threads.join();
}

void Backtest::start(std::function<void()> onFinished) {
    if (m_threads.started())
        throw KqxsError(QStringLiteral("the backtest has already been started"));
    // Each day is one run on one worker: days differ in cost (skipping subtrees
    // pays off more on some windows than others), and handing whole days to
    // threads keeps every core busy to the end, where cutting each run into
    // blocks would leave cores waiting for the slowest block of every day.
    const int threads =
        m_jobs.empty() ? 1 : WorkerCount(m_settings.threads, static_cast<int64_t>(m_jobs.size()));
    // The slots must exist before the threads start, since runDay writes to them by thread index.
    // An empty job list still gets one thread, so onFinished runs there too.
    m_active.assign(static_cast<std::size_t>(threads), nullptr);
    m_threads.start(
        threads, [this](int t) { threadMain(static_cast<std::size_t>(t)); }, std::move(onFinished));
}

void Backtest::threadMain(std::size_t slot) {
    try {
        for (;;) {
            if (m_stop.load())
                break;
            // The atomic increment hands each index to one thread. Once the jobs run out, the
            // counter moves past the end and the thread leaves.
            const std::size_t job = m_next.fetch_add(1);
            if (job >= m_jobs.size())
                break;
            std::optional<BacktestDay> day = runDay(m_jobs[job], slot);
            if (!day)
                break;
            m_outcomes[job] = std::move(day);
            // Raised after the outcome is stored, so progress does not count a day still being
            // scored.
            m_progress.fetch_add(1);
        }
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(m_activeMutex);
            // The first failure is kept; later ones from other threads do not replace it.
            if (m_failure.isEmpty())
                m_failure = ErrorMessage(e);
        }
        // Called after the lock's scope has closed, because requestStop locks the same
        // non-recursive mutex and would deadlock inside it.
        requestStop();
    }
}

// Returns nothing when a stop was raised before or during the run, even if the run itself
// completed. The window table is declared before the run and so outlives it.
std::optional<BacktestDay> Backtest::runDay(const Job& job, std::size_t slot) {
    const DayTable window = m_history.windowTable(job.window);
    StatisticRun run(window, m_settings.run);
    // The run is registered under the lock that requestStop takes after raising
    // the flag, so a stop either sees this run or is seen here; and it is
    // unregistered however this scope ends, before the run itself goes.
    struct Registration {
        Backtest& backtest;
        std::size_t slot;
        ~Registration() {
            std::lock_guard lock(backtest.m_activeMutex);
            backtest.m_active[slot] = nullptr;
        }
    };
    {
        std::lock_guard lock(m_activeMutex);
        if (m_stop.load())
            return std::nullopt;
        m_active[slot] = &run;
    }
    {
        const Registration registration{*this, slot};
        run.start();
        run.wait();
    }
    // A stopped run's rows are those of part of the sets only: never scored.
    if (m_stop.load())
        return std::nullopt;
    const RunSettings& rs = m_settings.run;
    return ScoreBacktestDay(job.date, run.collect(rs.sortSlot, rs.sortDirection, m_settings.top),
                            m_history.table.row(job.row), rs.k, rs.threshold);
}

void Backtest::requestStop() {
    m_stop.store(true);
    std::lock_guard lock(m_activeMutex);
    // Holding the lock keeps these pointers valid: a run must take it to clear its slot before it
    // is destroyed.
    for (StatisticRun* run : m_active)
        if (run)
            run->requestStop();
}

void Backtest::wait() {
    m_threads.wait();
}

bool Backtest::isFinished() const {
    return m_threads.isFinished();
}
bool Backtest::stopRequested() const {
    return m_stop.load();
}
int Backtest::total() const {
    return static_cast<int>(m_jobs.size());
}
int Backtest::progress() const {
    return m_progress.load();
}

QString Backtest::failure() const {
    std::lock_guard lock(m_activeMutex);
    return m_failure;
}

// Days abandoned by a stop or a failure left their slot empty and are passed over. No lock is
// taken, hence the need to wait for the end.
std::vector<BacktestDay> Backtest::days() const {
    std::vector<BacktestDay> done;
    for (const auto& outcome : m_outcomes)
        if (outcome)
            done.push_back(*outcome);
    return done;
}

BacktestSummary Backtest::summary() const {
    const std::vector<BacktestDay> done = days();
    BacktestSummary skipped = m_skipped;
    // With 20 jobs and 12 outcomes, 8 days count as not run. The count goes into a copy, so
    // m_skipped stays as the constructor left it.
    skipped.notRun = total() - static_cast<int>(done.size());
    return SummarizeBacktest(done, skipped);
}
