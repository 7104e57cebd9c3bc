/*
 * Measures how often random histories match an observed result list. The constructor checks and
 * trims the setting, workers then take history indexes from one shared counter, search each table
 * and tally per row into their own counters, and these are summed at the end. The stop flag is
 * shared with the running searches, so one request ends both the loop and the search inside it.
 * The last functions turn shares into text and shown rows back into comparable numbers.
 */
#include "engine/ChanceRun.h"

#include "core/KqxsError.h"
#include "engine/NumberOrder.h"
#include "engine/SetMeasures.h"

#include <algorithm>
#include <cmath>

int ChanceRowCount(int resultCount) {
    return std::clamp(resultCount, 0, kMaxBufferSize);
}

ChanceRun::ChanceRun(ChanceSettings settings, std::vector<int64_t> observed)
    : m_settings(settings), m_observed(std::move(observed)) {
    if (settings.histories < 1)
        throw KqxsError(QStringLiteral("chance needs at least one history"));
    if (settings.days < 1)
        throw KqxsError(QStringLiteral("a chance history needs at least one day"));
    if (settings.run.k < 1 || settings.run.k > kMaxSetSize)
        throw KqxsError(
            QStringLiteral("set size %1 is outside 1..%2").arg(settings.run.k).arg(kMaxSetSize));
    // Reduced to 1 or -1 because work() multiplies values by it; 0 counts as ascending.
    m_settings.run.sortDirection = settings.run.sortDirection >= 0 ? 1 : -1;
    // Limited by the observed values too: a resultCount of 50 with 20 values gives 20 rows.
    m_rows = std::min<int>(ChanceRowCount(settings.run.resultCount),
                           static_cast<int>(m_observed.size()));
    m_observed.resize(static_cast<std::size_t>(m_rows));
    m_total = CalculateCombinations(100, settings.run.k) * settings.histories;
    // No more workers than histories: 8 requested for 3 histories gives 3.
    const int workers = settings.workers > 0 ? std::min(settings.workers, settings.histories)
                                             : WorkerCount(0, settings.histories);
    m_workers = std::vector<Worker>(static_cast<std::size_t>(workers));
    for (Worker& w : m_workers)
        w.counts.assign(static_cast<std::size_t>(m_rows), 0);
}

ChanceRun::~ChanceRun() {
    // Stopping before the join keeps destruction from waiting for all remaining histories.
    requestStop();
    m_threads.join();
}

void ChanceRun::start(std::function<void()> onFinished) {
    if (m_threads.started())
        throw KqxsError(QStringLiteral("the chance run has already been started"));
    m_threads.start(
        static_cast<int>(m_workers.size()),
        [this](int w) { work(m_workers[static_cast<std::size_t>(w)]); }, std::move(onFinished));
}

void ChanceRun::work(Worker& worker) {
    // Each history is searched as the run was, but on this thread alone and
    // for no more rows than have shares.
    RunSettings search = m_settings.run;
    search.workers = 1;
    search.resultCount = std::max(1, m_rows);
    const int64_t dir = m_settings.run.sortDirection;
    DayTable table(m_settings.days);
    try {
        while (!m_stop.load(std::memory_order_relaxed)) {
            // The atomic increment hands each index to one worker; the counter may run past the
            // last history, hence the check.
            const int64_t history = m_nextHistory.fetch_add(1);
            if (history >= m_settings.histories)
                return;
            FillChanceHistory(table, m_settings.seed, history);
            StatisticRun run(table, search);
            run.runHere(m_progress, m_stop);
            // A search cut short by a stop has not seen every set: its values
            // would flatter chance or not, so the history is left out.
            if (m_stop.load())
                return;
            const std::vector<int64_t> best = run.bestValues(m_rows);
            // Multiplying by the direction lets one comparison serve both orders. Descending, a
            // best value of 13 against an observed 12 gives -13 <= -12 and counts; a tie counts as
            // well.
            for (std::size_t r = 0; r < best.size(); ++r)
                if (best[r] * dir <= m_observed[r] * dir)
                    ++worker.counts[r];
            m_done.fetch_add(1);
        }
    } catch (const std::exception&) {
        // Out of memory for a search: the histories done so far still count,
        // and the others stop too rather than go on without this worker.
        m_stop.store(true);
    }
}

void ChanceRun::requestStop() {
    m_stop.store(true, std::memory_order_relaxed);
}

void ChanceRun::wait() {
    m_threads.wait();
}

// The workers' counters are plain integers written without a lock, so the sum is only meaningful
// once the threads have ended.
std::vector<int64_t> ChanceRun::counts() const {
    std::vector<int64_t> total(static_cast<std::size_t>(m_rows), 0);
    for (const Worker& w : m_workers)
        for (std::size_t r = 0; r < total.size(); ++r)
            total[r] += w.counts[r];
    return total;
}

// Divides by the histories done, not those requested: a count of 10 after stopping at 40 of 100
// gives 0.25.
std::vector<double> ChanceRun::shares() const {
    const int done = historiesDone();
    if (done == 0)
        return {};
    std::vector<double> result;
    for (const int64_t count : counts())
        result.push_back(static_cast<double>(count) / done);
    return result;
}

// The factor 100 makes the ratio a percentage before rounding: 1 of 3 becomes 33.33%. Zero
// histories are divided as 1.
QString ChanceShareText(int64_t count, int64_t histories, QChar decimalSeparator) {
    return HundredthsText(RoundedHundredths(count * 100, std::max<int64_t>(1, histories)),
                          decimalSeparator) +
           u'%';
}

namespace {
// "12,34%" becomes 1234. Rounding absorbs the binary error of the product, where truncation could
// lose a hundredth; text that is no number gives 0.
int64_t TextHundredths(QString text) {
    text.remove(u'%');
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::llround(value * 100.0) : 0;
}
} // namespace

int64_t RowMeasureValue(const ResultRow& row, ResultSlot slot) {
    switch (KindOf(slot)) {
    case SlotKind::Percent:
        return TextHundredths(row.TyLeWin);
    case SlotKind::MeanGap:
        return TextHundredths(row.TyLeVeDeu);
    case SlotKind::Rank:
    case SlotKind::SetText:
        return row.TongSoNhay;
    case SlotKind::DayCount:
    case SlotKind::Appearances:
        break;
    }
    return IntegerSlot(row, slot);
}

// Order matters: ChanceRun compares the value at index r with the r-th best of each history.
std::vector<int64_t> RowMeasureValues(const std::vector<ResultRow>& rows, ResultSlot slot) {
    std::vector<int64_t> values;
    values.reserve(rows.size());
    for (const ResultRow& row : rows)
        values.push_back(RowMeasureValue(row, slot));
    return values;
}
