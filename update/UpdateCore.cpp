/*
 * Carries out the steps of an update run and keeps its results. ProcessSingleDate fetches a day
 * without storing it, CommitOutcomes has the fetched days judged and queues everything that
 * follows from them as one write, and RecordDaysNotStored asks the results file which days are
 * still missing. The mended list, the days not stored and their reasons are guarded by
 * m_resultLock, the running state by stateLock. Progress and completion go out as signals of the
 * reports object.
 */
#include "update/UpdateCore.h"

#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateReview.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Failed writes reach the log file too, not only the debug output.
TKQXSDao::Options WithErrorLog(TKQXSDao::Options options, const UpdateCore* core) {
    // The lambda holds a bare pointer to the core, so these options must not outlive it; the
    // constructor hands them to the core's own dao.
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
        // An empty path turns the file log off, whatever toFile says; the debug output still gets
        // the line.
        if (toFile && !logFile.isEmpty())
            AppendLogFileLine(logFile, line);
    } catch (...) {
        // A log line never fails its caller.
    }
}

void UpdateCore::Progress(DayNumber date, int processed, int total, const QString& message) {
    emit reports.progressed(date, processed, total, message);
}

// The state is reset before the signal, so a handler already finds the core idle. The lock is
// released first as well: a directly connected handler that takes stateLock would otherwise
// deadlock.
void UpdateCore::Complete(bool success, int count, const QString& message) {
    {
        std::lock_guard<std::mutex> guard(stateLock);
        running = false;
        cancelRequested = false;
        currentTask.reset();
    }
    emit reports.completed(success, count, message);
}

// Has to come before the first CommitOutcomes of a run, which appends to the mended list. The days
// not stored by an earlier run stay readable until SetNotStored replaces them.
void UpdateCore::BeginRun() {
    fetcher.ResetStalls();
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_mended.clear();
}

// The fetched record travels in outcome; the returned result holds just the date, success and
// message.
TUpdateResult UpdateCore::ProcessSingleDate(DayNumber date, DayFetchResult& outcome) {
    TUpdateResult result;
    result.Date = date;
    Log(QStringLiteral("Processing date: ") + LogDateText(date));
    outcome = FetchAgreedDay(date, fetcher, parser, agree,
                             [this](const QString& message) { Log(message); });
    result.Success = outcome.record.has_value();
    result.Message = result.Success ? QStringLiteral("Successfully processed")
                                    : QStringLiteral("Error: ") + outcome.failure;
    return result;
}

void UpdateCore::MarkToAskAgain(const std::vector<DayNumber>& toStore) {
    if (toStore.empty())
        return;
    dao.QueuePendingChanges(toStore, {});
    // Flushed at once, unlike the write of CommitOutcomes, which is left in the queue.
    dao.FlushQueue();
}

// Returns why days failed, by day, for RecordDaysNotStored to use. Days in recheck already have a
// stored record, so their failures and refusals are logged but never returned as reasons. An
// outcome with date 0 and no record is passed over silently.
QHash<DayNumber, QString> UpdateCore::CommitOutcomes(const std::vector<DayFetchResult>& outcomes,
                                                     const std::vector<DayNumber>& toStore,
                                                     const QSet<DayNumber>& recheck) {
    QHash<DayNumber, QString> reasons;
    bool anyPage = false;
    for (const DayFetchResult& outcome : outcomes) {
        if (outcome.record)
            anyPage = true;
        else if (outcome.date != 0 && !recheck.contains(outcome.date))
            reasons.insert(outcome.date, outcome.failure);
        else if (outcome.date != 0)
            Log(QStringLiteral("Stored day %1 not checked again: %2")
                    .arg(LogDateText(outcome.date), outcome.failure));
    }
    // The stored keys are read only if some page arrived, since without one there is nothing to
    // compare. An empty optional from the dao goes to Judge as it is, distinct from an empty
    // table.
    const std::optional<QHash<DayNumber, QString>> stored =
        anyPage ? dao.StoredPrizeKeys()
                : std::optional<QHash<DayNumber, QString>>(QHash<DayNumber, QString>());
    const UpdateReview::Verdicts verdicts = UpdateReview::Judge(outcomes, recheck, stored);
    TKQXSDao::Outcome write;
    write.when = clock().toString(Qt::ISODate);
    write.confirmed = verdicts.confirmed;
    QSet<DayNumber> queued;
    std::vector<QString> mended;
    for (const DayFetchResult& outcome : outcomes) {
        if (!outcome.record)
            continue;
        const DayNumber day = outcome.date;
        // binary_search needs verdicts.mended in ascending order.
        const bool mend = std::binary_search(verdicts.mended.begin(), verdicts.mended.end(), day);
        // Refusal is tested first and so wins over mending. A recheck day that is neither refused
        // nor mended adds no record here; at most it is among the confirmed days.
        if (const QString problem = verdicts.refused.value(day); !problem.isEmpty()) {
            if (recheck.contains(day)) {
                Log(QStringLiteral("Refused page for %1, the stored day is kept: %2")
                        .arg(LogDateText(day), problem));
            } else {
                Log(QStringLiteral("Refused page for %1: %2").arg(LogDateText(day), problem));
                reasons.insert(day, QStringLiteral("refused page: ") + problem);
            }
        } else if (mend) {
            QString oldKey = stored->value(day);
            oldKey.chop(1); // PrizeKey's closing ","
            const QString text = UpdateReview::MendedText(*outcome.record, oldKey);
            Log(QStringLiteral("Mended: ") + text);
            mended.push_back(text);
            // The old key goes along with the new record, so the replacement names the stored
            // content it is meant for.
            write.replacements.push_back({*outcome.record, oldKey});
        } else if (!recheck.contains(day)) {
            write.records.push_back(*outcome.record);
            queued.insert(day);
        }
    }
    for (DayNumber day : verdicts.confirmed)
        Log(QStringLiteral("Sources agree again with the stored day %1").arg(LogDateText(day)));
    // A "not found" for a day that only just passed may mean "not published
    // yet": such a day stays missing and is asked again until it is older.
    // A stored day asked again is never taken for one without a draw.
    std::vector<DayFetchResult> asked;
    for (const DayFetchResult& outcome : outcomes)
        if (!recheck.contains(outcome.date))
            asked.push_back(outcome);
    const DayNumber today = DayNumberFromDate(clock().date());
    write.noDraw = UpdateReview::NoDrawDays(
        asked, [&](DayNumber day) { return queued.contains(day); },
        today - TKQXSAutoUpdater::kNoDrawAfterDays);
    for (DayNumber day : write.noDraw)
        Log(QStringLiteral("No draw on %1: every source answered not found").arg(LogDateText(day)));
    // What is neither queued as a record nor taken as a day without a draw stays pending. With
    // days 10, 11 and 12 to store, 10 queued and 11 without a draw, just 12 is left.
    for (DayNumber day : toStore)
        if (!queued.contains(day) &&
            std::find(write.noDraw.begin(), write.noDraw.end(), day) == write.noDraw.end())
            write.pending.push_back(day);
    dao.QueueOutcome(std::move(write));
    {
        // Locked for the append alone, not during the dao's work, so readers of the results are
        // not held up by it.
        std::lock_guard<std::mutex> guard(m_resultLock);
        m_mended.insert(m_mended.end(), mended.begin(), mended.end());
    }
    return reasons;
}

std::vector<QString> UpdateCore::MendedList() const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_mended;
}

// List and reasons change under one lock, so no reader finds new days beside old reasons.
void UpdateCore::SetNotStored(std::vector<DayNumber> days, QHash<DayNumber, QString> reasons) {
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_daysNotStored = std::move(days);
    m_notStoredReasons = std::move(reasons);
}

// Needs days in ascending order, because the first and last give the range searched. The missing
// days come back for that whole range and are cut down to those asked for: with days 10 and 14 and
// missing days 10 and 12, only 10 is reported. If the file can't be read, all of them count as not
// stored and the result is false.
bool UpdateCore::RecordDaysNotStored(const std::vector<DayNumber>& days,
                                     const QHash<DayNumber, QString>& reasons) {
    std::vector<DayNumber> notStored;
    std::optional<std::vector<DayNumber>> missing = std::vector<DayNumber>();
    // With no days, front() and back() would be undefined; the empty list set above then clears
    // the earlier results and the call returns true.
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
    SetNotStored(std::move(notStored), std::move(why));
    return missing.has_value();
}

// Hands out a copy, so the caller can go through it without the lock while a task replaces the
// list.
std::vector<DayNumber> UpdateCore::DaysNotStoredList() const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_daysNotStored;
}

// A day without a recorded reason gives an empty string.
QString UpdateCore::NotStoredReason(DayNumber day) const {
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_notStoredReasons.value(day);
}
