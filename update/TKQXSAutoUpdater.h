#pragma once

#include "core/IniFile.h"
#include "core/NgayText.h"
#include "update/CoordinatorSettings.h"
#include "update/TKQXSDao.h"
#include "update/TaskThreads.h"
#include "update/UpdateLog.h"
#include "update/UpdateTasks.h"
#include "update/UpdaterSettings.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TKQXSFetcher;

// Keeps the results file current: finds the days to fetch, fetches, parses and
// stores them as one background task on a thread of its own (the days of a
// batch on a pool of the task's own, never on Qt's global pool), and reports
// progress and completion on the thread that created it (the main thread).
//
// The task hands its progress and completion over through queued signals
// (TaskReports) and never waits for them: they run from this thread's event
// loop, in order, the completion last. The task shares the fetcher, parser and
// writer with the coordinator through one shared state that lives as long as
// either of them: a coordinator destroyed while its task still runs is never
// touched by it, its callbacks are never called again, and the running
// download is aborted. Such a task's thread is then joined as the application
// object begins to go (by the destructor when there is none).
class TKQXSAutoUpdater : public QObject {
    Q_OBJECT
public:
    using TUpdateProgressEvent = std::function<void(DayNumber currentDate, int processed, int total,
                                                    const QString& message)>;
    using TUpdateCompleteEvent =
        std::function<void(bool success, int processedCount, const QString& message)>;

    // Where the coordinator keeps its files and how it meets the outside world.
    // The defaults are the program's; tests replace them.
    struct Environment {
        QString configFile;                     // KQXSUpdater.ini
        QString logFile;                        // empty: KQXSUpdater.log beside configFile
        UpdateClock clock = SystemClock();      // the local clock
        std::function<void(int ms)> retrySleep; // empty: really pause between attempts
        TKQXSDao::Options dao;
        int cancelWaitMs = 5000;
    };

    // How far UpdateMissingDates looks back before the day after the newest
    // stored day for days still missing.
    static constexpr int kLookBackDays = 60;
    // A day every source answers "not found" for is remembered as a day
    // without a draw once it lies this many days before today; a newer one may
    // only not be published yet.
    static constexpr int kNoDrawAfterDays = 2;

    TKQXSAutoUpdater(const QString& databasePath, const QString& configFile,
                     QObject* parent = nullptr);
    TKQXSAutoUpdater(const QString& databasePath, Environment environment,
                     QObject* parent = nullptr);
    // Cancels a running update (waiting as CancelUpdate does), saves the
    // settings, then flushes and stops the writer. What the task reports
    // after that reaches nobody.
    ~TKQXSAutoUpdater() override;

    void setOnProgress(TUpdateProgressEvent handler);
    void setOnComplete(TUpdateCompleteEvent handler);

    // Every day without a stored draw from kLookBackDays before the day after
    // the newest stored day (not counting days stored after the end) up to
    // today (from AutoUpdateHour:AutoUpdateMinute on) or yesterday, and every
    // earlier day an update could not store, however far back; days known to
    // have no draw are left out. With nothing to do, OnComplete runs before
    // this returns. A results file that cannot be read completes with success
    // false and UnreadableFileText.
    void UpdateMissingDates();
    // The days of the last update's range that were neither stored nor known
    // to have no draw when it completed (every day of the range while it runs
    // or when it could not tell). Empty after "No missing dates found".
    std::vector<DayNumber> DaysNotStored() const;
    // Why a day of DaysNotStored was not stored; empty when not known.
    QString NotStoredReason(DayNumber day) const;
    // Every day of the range that has no stored draw, days remembered as
    // without a draw included. A range the update may not cover (RangeProblem)
    // completes at once with success false.
    void UpdateDateRange(DayNumber fromDate, DayNumber toDate);
    // The same, and every stored day of the range asked for again: a day the
    // sources now agree on other prizes for is replaced, its old prizes kept
    // in KQXSReplaced.
    void VerifyDateRange(DayNumber fromDate, DayNumber toDate);
    // The stored days the last update replaced: "2026-12-16 (GDB 12345 →
    // 54321, …)".
    std::vector<QString> MendedDays() const;
    void UpdateSingleDate(DayNumber date);
    // Empty when an update may cover the range: nothing before the first day
    // the program keeps (1 January 2005), nothing after GetUpdateEndDate.
    QString RangeProblem(DayNumber fromDate, DayNumber toDate) const;
    // The completion message of an update that could not read the results file.
    static QString UnreadableFileText();
    // Asks the running task to stop and waits up to cancelWaitMs for it,
    // running meanwhile what the task reports, and no other event. Does
    // nothing when idle.
    void CancelUpdate();
    // How long a later CancelUpdate waits for the task (the environment's
    // cancelWaitMs until then): a user who skips the update waits for nothing.
    void setCancelWaitMs(int ms) { m_cancelWaitMs = ms; }
    void LoadSettings();
    void SaveSettings();
    // Why the settings file could not be read at the last LoadSettings (the
    // run then goes on with the defaults); empty when it was read or is not
    // there.
    QString SettingsReadError() const { return m_settingsReadError; }
    bool IsUpdateRunning() const;
    DayNumber GetUpdateEndDate() const;

    // [AutoUpdate] Enabled: kept as the file has it, read by nothing.
    bool AutoUpdateEnabled() const { return m_autoUpdateEnabled; }
    void setAutoUpdateEnabled(bool value) { m_autoUpdateEnabled = value; }
    // [AutoUpdate] AtStart: whether the window's start fetches the missing days.
    bool UpdateAtStart() const { return m_updateAtStart; }
    void setUpdateAtStart(bool value) { m_updateAtStart = value; }
    int AutoUpdateHour() const { return m_autoUpdateHour; }
    void setAutoUpdateHour(int value) { m_autoUpdateHour = value; }
    int AutoUpdateMinute() const { return m_autoUpdateMinute; }
    void setAutoUpdateMinute(int value) { m_autoUpdateMinute = value; }
    // Days fetched at once in a range update; a value below 1 counts as 1.
    int MaxParallelFetches() const { return m_maxParallelFetches; }
    void setMaxParallelFetches(int value) { m_maxParallelFetches = value; }
    // How many sources must give the same 27 prizes before a day is stored
    // ([Sources] Agree, 1 to 3, default 2; 1: the first whole page counts).
    int Agree() const;
    void setAgree(int value);
    bool LogToFile() const;
    void setLogToFile(bool value);

    TKQXSFetcher& Fetcher();
    TKQXSDao& Dao();

    // One coordinator line: debug output, and KQXSUpdater.log while LogToFile.
    void LogMessage(const QString& message) const;

private:
    bool BeginTask(const QString& ignoredMessage, std::function<void()> body);
    // True when the range is refused (and its completion delivered).
    bool RefuseRange(DayNumber fromDate, DayNumber toDate, const QString& ignoredMessage);
    void StartRange(UpdateTasks::RangeRequest request);
    // Completes from this thread, before returning, after whatever a
    // finished task reported earlier.
    void CompleteHere(bool success, const QString& message);
    // Runs what the tasks have reported and this thread has not run yet.
    void RunReports();
    void ReportProgress(DayNumber date, int processed, int total, const QString& message);
    void ReportCompletion(bool success, int count, const QString& message);

    CoordinatorSettings CurrentSettings() const;
    void ApplySettings(const CoordinatorSettings& settings);

    std::shared_ptr<struct UpdateCore> m_core;
    TaskThreads m_taskThreads;
    TUpdateProgressEvent m_onProgress;
    TUpdateCompleteEvent m_onComplete;
    QString m_configFile;
    int m_cancelWaitMs = 5000;
    bool m_autoUpdateEnabled = false;
    bool m_updateAtStart = true;
    int m_autoUpdateHour = 18;
    int m_autoUpdateMinute = 45;
    int m_maxParallelFetches = 4;
    // Days back from the end an update asks again for stored days no later
    // update has confirmed.
    int m_recheckDays = 7;
    // The settings as the run started with them (read from the file, or the
    // defaults), and which keys the file had then.
    CoordinatorSettings m_loadedSettings;
    std::vector<bool> m_keysAtLoad;
    QString m_settingsReadError;
};
