#include "update/UpdateTasks.h"

#include "core/KqxsError.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateCore.h"
#include "update/UpdateReview.h"

#include <QList>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>

namespace UpdateTasks {

namespace {

// How the fetching of a range's days ended.
struct RangeFetch {
    std::vector<DayFetchResult> outcomes; // one a day, date 0 where not asked
    bool unreachable = false;             // stopped: no source answered a whole batch
};

// Fetches the days a batch at a time until every day is asked, the update is
// cancelled, or no source answered any day of a batch.
RangeFetch FetchBatches(UpdateCore& core, const std::vector<DayNumber>& days, int batchSize,
                        std::atomic<int>& processedCount) {
    const int totalCount = static_cast<int>(days.size());
    // Pages are kept until the whole update is fetched, so that a page one
    // source serves for every date is caught whichever date came first.
    RangeFetch fetch;
    fetch.outcomes.resize(days.size());
    // The day steps wait on the network and on the fetcher's lock: on Qt's
    // global pool they would hold the threads its painting waits for. Their
    // own pool is made and ended on this task's thread, never on one of its own.
    QThreadPool daySteps;
    daySteps.setMaxThreadCount(batchSize);
    int start = 0;
    while (start < totalCount && !core.cancelRequested) {
        const int n = std::min(batchSize, totalCount - start);
        QList<int> positions;
        for (int p = start; p < start + n; ++p)
            positions.append(p);
        std::atomic<int> unreachableDates{0};
        QtConcurrent::blockingMap(&daySteps, positions, [&](int& position) {
            if (core.cancelRequested)
                return;
            const DayNumber date = days[static_cast<size_t>(position)];
            DayFetchResult& outcome = fetch.outcomes[static_cast<size_t>(position)];
            core.ProcessSingleDate(date, outcome);
            if (!outcome.record && outcome.noSourceAnswered)
                ++unreachableDates;
            const int c = ++processedCount;
            for (int source : outcome.stoppedSources)
                core.Progress(date, c, totalCount,
                              QStringLiteral("Source %1 stopped answering; not asked for the "
                                             "remaining days")
                                  .arg(source + 1));
            if (c % 5 == 0)
                core.Progress(date, c, totalCount,
                              QStringLiteral("Processed %1/%2 dates").arg(c).arg(totalCount));
        });
        start += n;
        // No source answered for any date of the batch: the machine has no
        // way out, and every further date would fail the same way.
        if (unreachableDates == n) {
            core.Log(QStringLiteral("No results source reachable, stopping update"));
            fetch.unreachable = true;
            break;
        }
    }
    return fetch;
}

// Stores what the range's sources agreed on and completes the task.
void FinishRange(UpdateCore& core, const std::vector<DayNumber>& days,
                 const QSet<DayNumber>& recheck, const RangeFetch& fetch, int processed,
                 int totalCount) {
    QHash<DayNumber, QString> reasons = core.CommitOutcomes(fetch.outcomes, days, recheck);
    for (DayNumber day : days)
        if (!reasons.contains(day) &&
            std::none_of(fetch.outcomes.begin(), fetch.outcomes.end(),
                         [day](const DayFetchResult& o) { return o.date == day; }))
            reasons.insert(day, QStringLiteral("not asked: the update stopped before it"));
    core.Progress(0, processed, totalCount, QStringLiteral("Flushing to database..."));
    core.dao.FlushQueue();
    const bool read = core.RecordDaysNotStored(days, reasons);
    const std::vector<DayNumber> notStored = core.DaysNotStoredList();
    const std::vector<int> broken = UpdateReview::BrokenSources(fetch.outcomes);
    if (!broken.empty())
        core.Log(UpdateReview::BrokenSourcesText(broken));
    const QString processedText =
        QStringLiteral("Processed %1/%2 dates").arg(processed).arg(totalCount);
    if (core.cancelRequested)
        core.Complete(false, processed, QStringLiteral("Update cancelled. ") + processedText);
    else if (fetch.unreachable)
        core.Complete(false, processed,
                      QStringLiteral("Update stopped: no results source reachable. ") +
                          processedText);
    else if (!read)
        core.Complete(false, processed, TKQXSAutoUpdater::UnreadableFileText());
    else if (!notStored.empty() || !broken.empty())
        core.Complete(false, processed,
                      UpdateReview::IncompleteText(processed, totalCount,
                                                   static_cast<int>(notStored.size()), broken));
    else
        core.Complete(
            true, processed,
            QStringLiteral("Date range update completed. Processed %1 dates").arg(processed));
}

} // namespace

void RunSingleDate(UpdateCore& core, DayNumber date) {
    try {
        core.BeginRun();
        core.Log(QStringLiteral("Starting single date update for: ") + LogDateText(date));
        core.Progress(date, 0, 1, QStringLiteral("Starting update..."));
        // A stored day is asked again: confirmed, or mended with its old
        // prizes kept.
        const auto storedNow = core.dao.FindStoredDays(date, date, false);
        const bool stored = storedNow && !storedNow->empty();
        const std::vector<DayNumber> toStore =
            stored ? std::vector<DayNumber>{} : std::vector<DayNumber>{date};
        const QSet<DayNumber> recheck = stored ? QSet<DayNumber>{date} : QSet<DayNumber>{};
        core.SetNotStored(toStore);
        core.MarkToAskAgain(toStore);
        std::vector<DayFetchResult> outcomes(1);
        TUpdateResult result = core.ProcessSingleDate(date, outcomes[0]);
        const QHash<DayNumber, QString> reasons = core.CommitOutcomes(outcomes, toStore, recheck);
        if (result.Success && reasons.contains(date)) {
            result.Success = false;
            result.Message = reasons.value(date);
        }
        core.Progress(date, 1, 1, QStringLiteral("Flushing to database..."));
        core.dao.FlushQueue();
        const bool read = core.RecordDaysNotStored(toStore, reasons);
        const std::vector<int> broken = UpdateReview::BrokenSources(outcomes);
        if (!broken.empty())
            core.Log(UpdateReview::BrokenSourcesText(broken));
        const QString failed = QStringLiteral("Single date update failed: ");
        if (result.Success && read && core.DaysNotStoredList().empty() && broken.empty())
            core.Complete(true, 1, QStringLiteral("Single date update completed successfully"));
        else if (result.Success && !broken.empty())
            core.Complete(false, 1, failed + UpdateReview::BrokenSourcesText(broken));
        else
            core.Complete(false, 0,
                          failed + (result.Success ? QStringLiteral("the day is not in the "
                                                                    "results file after writing")
                                                   : result.Message));
    } catch (const std::exception& e) {
        core.Complete(false, 0, QStringLiteral("Single date update error: ") + ErrorMessage(e));
    }
}

void RunDateRange(UpdateCore& core, const RangeRequest& request) {
    std::atomic<int> processedCount{0};
    try {
        core.BeginRun();
        core.Log(QStringLiteral("Starting date range update: %1 to %2")
                     .arg(LogDateText(request.from), LogDateText(request.to)));
        const std::optional<std::vector<DayNumber>> found =
            core.dao.FindMissingDates(request.from, request.to, request.includeNoDraw);
        const std::optional<std::vector<DayNumber>> storedInRange =
            request.verify ? core.dao.FindStoredDays(request.from, request.to, false)
                           : std::optional<std::vector<DayNumber>>(std::vector<DayNumber>());
        if (!found || !storedInRange) {
            core.SetNotStored({});
            core.Complete(false, 0, TKQXSAutoUpdater::UnreadableFileText());
            return;
        }
        const std::vector<DayNumber> toStore = UpdateReview::Union(request.extra, *found);
        std::vector<DayNumber> recheckDays = UpdateReview::Union(request.recheck, *storedInRange);
        // A day both missing and asked again (an incomplete row) is to store.
        std::erase_if(recheckDays, [&](DayNumber day) {
            return std::binary_search(toStore.begin(), toStore.end(), day);
        });
        const QSet<DayNumber> recheck(recheckDays.begin(), recheckDays.end());
        const std::vector<DayNumber> days = UpdateReview::Union(toStore, recheckDays);
        const int totalCount = static_cast<int>(days.size());
        core.SetNotStored(toStore);
        if (totalCount == 0) {
            core.Complete(true, 0, QStringLiteral("No missing dates found in range"));
            return;
        }
        core.MarkToAskAgain(toStore);
        QString foundText = QStringLiteral("Found %1 missing dates to process").arg(toStore.size());
        if (!recheckDays.empty())
            foundText += QStringLiteral(", %1 stored days to check again").arg(recheckDays.size());
        core.Progress(0, 0, totalCount, foundText);
        const RangeFetch fetch = FetchBatches(core, days, request.batchSize, processedCount);
        FinishRange(core, toStore, recheck, fetch, processedCount, totalCount);
    } catch (const std::exception& e) {
        core.Complete(false, processedCount,
                      QStringLiteral("Date range update error: ") + ErrorMessage(e));
    }
}

} // namespace UpdateTasks
