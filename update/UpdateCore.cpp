#include "update/UpdateCore.h"

#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateReview.h"

#include <QSet>
#include <optional>

namespace {

// Failed writes reach the log file too, not only the debug output.
TKQXSDao::Options WithErrorLog(TKQXSDao::Options options, const UpdateCore* core) {
    options.errorLog = [core](const QString& message) { core->Log(message); };
    return options;
}

} // namespace

UpdateCore::UpdateCore(const QString& databasePath, QString logFilePath, UpdateClock clockToUse,
                       TKQXSDao::Options daoOptions)
    : logFile(std::move(logFilePath)), clock(std::move(clockToUse)),
      dao(databasePath, WithErrorLog(std::move(daoOptions), this)) {}

void UpdateCore::LogLine(const QString& logFile, const UpdateClock& clock, bool toFile,
                         const QString& message) {
    try {
        const QString line = FormatLogFileLine(clock(), message);
        LogDebugLine(QStringLiteral("[TKQXSAutoUpdater] ") + message);
        if (toFile && !logFile.isEmpty())
            AppendLogFileLine(logFile, line);
    } catch (...) {
        // A log line never fails its caller.
    }
}

void UpdateCore::Progress(DayNumber date, int processed, int total, const QString& message) {
    emit reports.progressed(date, processed, total, message);
}

void UpdateCore::Complete(bool success, int count, const QString& message) {
    {
        std::lock_guard<std::mutex> guard(stateLock);
        running = false;
        cancelRequested = false;
        currentTask.reset();
    }
    emit reports.completed(success, count, message);
}

TUpdateResult UpdateCore::ProcessSingleDate(DayNumber date, DayFetchResult& outcome) {
    TUpdateResult result;
    result.Date = date;
    Log(QStringLiteral("Processing date: ") + LogDateText(date));
    {
        // A day's sources are asked one after another with no other day's
        // download in between, as one fetch of a day always held the fetcher.
        std::lock_guard<std::mutex> guard(dayFetchLock);
        outcome = FetchAgreedDay(date, fetcher, parser, agree,
                                 [this](const QString& message) { Log(message); });
    }
    result.Success = outcome.record.has_value();
    result.Message = result.Success ? QStringLiteral("Successfully processed")
                                    : QStringLiteral("Error: ") + outcome.failure;
    return result;
}

QHash<DayNumber, QString> UpdateCore::CommitOutcomes(const std::vector<DayFetchResult>& outcomes) {
    QHash<DayNumber, QString> reasons;
    std::vector<const DayFetchResult*> pages;
    for (const DayFetchResult& outcome : outcomes) {
        if (outcome.record)
            pages.push_back(&outcome);
        else if (outcome.date != 0)
            reasons.insert(outcome.date, outcome.failure);
    }
    const QHash<DayNumber, QString> duplicates = UpdateReview::SamePrizeProblems(
        outcomes, pages.empty() ? std::optional<QHash<QString, QString>>(QHash<QString, QString>())
                                : dao.StoredPrizeKeys());
    QSet<DayNumber> queued;
    for (const DayFetchResult* page : pages) {
        const TKQXSRecord& record = *page->record;
        const QString problem = duplicates.value(page->date);
        if (!problem.isEmpty()) {
            Log(QStringLiteral("Refused page for %1: %2").arg(LogDateText(page->date), problem));
            reasons.insert(page->date, QStringLiteral("refused page: ") + problem);
            continue;
        }
        if (dao.QueueRecord(record)) {
            queued.insert(page->date);
        } else {
            Log(QStringLiteral("Error processing date %1: Failed to queue record")
                    .arg(LogDateText(page->date)));
            reasons.insert(page->date, QStringLiteral("failed to queue the record"));
        }
    }
    // A "not found" for a day that only just passed may mean "not published
    // yet": such a day stays missing and is asked again until it is older.
    const DayNumber today = DayNumberFromDate(clock().date());
    const std::vector<DayNumber> noDraw = UpdateReview::NoDrawDays(
        outcomes, [&](DayNumber day) { return queued.contains(day); },
        today - TKQXSAutoUpdater::kNoDrawAfterDays);
    for (DayNumber day : noDraw) {
        Log(QStringLiteral("No draw on %1: every source answered not found").arg(LogDateText(day)));
        dao.QueueNoDraw(day);
    }
    return reasons;
}

void UpdateCore::SetNotStored(std::vector<DayNumber> days, QHash<DayNumber, QString> reasons) {
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_daysNotStored = std::move(days);
    m_notStoredReasons = std::move(reasons);
}

bool UpdateCore::RecordDaysNotStored(const std::vector<DayNumber>& days,
                                     const QHash<DayNumber, QString>& reasons) {
    std::vector<DayNumber> notStored;
    std::optional<std::vector<DayNumber>> missing;
    if (!days.empty())
        missing = dao.FindMissingDates(days.front(), days.back());
    const QSet<DayNumber> asked(days.begin(), days.end());
    QHash<DayNumber, QString> why;
    const std::vector<DayNumber>& candidates = missing ? *missing : days;
    for (DayNumber day : candidates) {
        if (!asked.contains(day))
            continue;
        notStored.push_back(day);
        // Unknown is not stored.
        why.insert(day, !missing ? QStringLiteral("the results file could not be read")
                                 : reasons.value(day, QStringLiteral("not in the results file "
                                                                     "after writing")));
    }
    // What is still missing is asked for again by the next update, however far
    // back it lies; what is stored now is no longer.
    if (missing) {
        const QSet<DayNumber> left(notStored.begin(), notStored.end());
        std::vector<DayNumber> done;
        for (DayNumber day : days)
            if (!left.contains(day))
                done.push_back(day);
        dao.QueuePendingChanges(notStored, done);
        dao.FlushQueue();
    }
    SetNotStored(std::move(notStored), std::move(why));
    return missing.has_value();
}

std::vector<DayNumber> UpdateCore::DaysNotStoredList() const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_daysNotStored;
}

QString UpdateCore::NotStoredReason(DayNumber day) const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_notStoredReasons.value(day);
}
