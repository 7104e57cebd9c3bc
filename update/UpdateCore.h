#pragma once

#include "core/KQXSRecord.h"
#include "update/AgreedDayFetch.h"
#include "update/TKQXSDao.h"
#include "update/TKQXSFetcher.h"
#include "update/TKQXSParser.h"
#include "update/TaskReports.h"
#include "update/TaskState.h"
#include "update/UpdateLog.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Everything an update task uses. Shared by the coordinator and its running
// task, so that it outlives whichever of them ends last.
struct UpdateCore {
    UpdateCore(const QString& databasePath, QString logFilePath, UpdateClock clockToUse,
               TKQXSDao::Options daoOptions);

    // One coordinator line: debug output, and the log file while toFile.
    static void LogLine(const QString& logFile, const UpdateClock& clock, bool toFile,
                        const QString& message);
    void Log(const QString& message) const { LogLine(logFile, clock, logToFile, message); }

    // Any thread: hands a progress step to the coordinator.
    void Progress(DayNumber date, int processed, int total, const QString& message);
    // Marks the task ended, then hands its completion to the coordinator,
    // after every progress step of the task.
    void Complete(bool success, int count, const QString& message);

    // At the start of a task: every source answering again, no day mended yet.
    void BeginRun();
    TUpdateResult ProcessSingleDate(DayNumber date, DayFetchResult& outcome);
    // Marks the days to store as days to ask again, before anything is asked:
    // whenever the process ends, a day not yet stored stays asked for.
    void MarkToAskAgain(const std::vector<DayNumber>& toStore);
    // Queues, as one transaction, what one update's sources agreed on: the
    // new days of `toStore`, the stored days of `recheck` confirmed or mended
    // (the old prizes kept), the marks of days without a draw, and every day
    // of `toStore` not stored as a day to ask again. A page whose 27 prizes
    // equal another day's is refused. Gives why each day that was not queued
    // was not.
    QHash<DayNumber, QString> CommitOutcomes(const std::vector<DayFetchResult>& outcomes,
                                             const std::vector<DayNumber>& toStore,
                                             const QSet<DayNumber>& recheck);
    // After the writer's flush: which of the days are still not stored, with
    // their reasons, kept for the report. False when the file could not be
    // read (every day then counts as not stored).
    bool RecordDaysNotStored(const std::vector<DayNumber>& days,
                             const QHash<DayNumber, QString>& reasons);
    // The stored days the last update replaced, as MendedText gives them.
    std::vector<QString> MendedList() const;
    void SetNotStored(std::vector<DayNumber> days, QHash<DayNumber, QString> reasons = {});
    std::vector<DayNumber> DaysNotStoredList() const;
    QString NotStoredReason(DayNumber day) const;

    const QString logFile;
    const UpdateClock clock;
    std::atomic<bool> logToFile{true};

    // Declared in construction order; released in reverse: writer, parser, fetcher.
    TKQXSFetcher fetcher;
    TKQXSParser parser;
    TKQXSDao dao;

    TaskReports reports;

    mutable std::mutex stateLock; // guards running and currentTask
    bool running = false;
    std::shared_ptr<TaskState> currentTask;
    std::atomic<bool> cancelRequested{false};
    // Set once when the coordinator goes: aborts the running download.
    std::atomic<bool> abandoned{false};

    // Sources that must give the same prizes before a day is stored.
    std::atomic<int> agree{2};

private:
    mutable std::mutex m_resultLock; // guards the three lists of the last update's outcome
    std::vector<QString> m_mended;
    std::vector<DayNumber> m_daysNotStored;
    QHash<DayNumber, QString> m_notStoredReasons;
};
