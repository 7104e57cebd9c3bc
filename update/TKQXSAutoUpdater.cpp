#include "update/TKQXSAutoUpdater.h"

#include "update/AbandonedTasks.h"
#include "update/AgreedDayFetch.h"
#include "update/TaskState.h"
#include "update/UpdatePlan.h"
#include "update/UpdateReview.h"

#include "core/KqxsError.h"
#include "update/TKQXSFetcher.h"
#include "update/TKQXSParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

void LogCoordinatorLine(const QString& logFile, const UpdateClock& clock, bool toFile,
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

} // namespace

// The thread of one update task.
struct TKQXSAutoUpdater::TaskThread {
    std::unique_ptr<QThread> thread;
    std::shared_ptr<TaskState> state;
};

// A call that a task hands to the owner's thread and waits for.
struct PendingDelivery {
    std::function<void()> call;
    bool claimed = false; // taken by the event loop or by a waiting CancelUpdate
    bool done = false;
};

// Everything the update task uses. Shared by the coordinator and its running
// task, so that it outlives whichever of them ends last.
struct UpdateCore : std::enable_shared_from_this<UpdateCore> {
    UpdateCore(const QString& databasePath, const TKQXSAutoUpdater::Environment& environment,
               QString logFilePath)
        : logFile(std::move(logFilePath)), clock(environment.clock),
          dao(databasePath, WithErrorLog(environment.dao)) {}

    // Failed writes reach the log file too, not only the debug output.
    TKQXSDao::Options WithErrorLog(TKQXSDao::Options options) {
        options.errorLog = [this](const QString& message) { Log(message); };
        return options;
    }

    void Log(const QString& message) const {
        LogCoordinatorLine(logFile, clock, logToFile, message);
    }

    // Runs `call` on the owner's thread and waits for it; returns at once
    // without running it when the owner is gone or goes away meanwhile.
    void Deliver(const std::function<void()>& call);
    // Owner's thread only: runs the delivery unless it already ran.
    void RunDelivery(const std::shared_ptr<PendingDelivery>& delivery);
    // Owner's thread only: runs every delivery a task is waiting for.
    void RunPendingDeliveries();
    void DoProgress(DayNumber date, int processed, int total, const QString& message);
    void DoComplete(bool success, int count, const QString& message);

    TUpdateResult ProcessSingleDate(DayNumber date, DayFetchResult& outcome);
    // Queues the days of one update whose sources agreed, refusing each page
    // whose 27 prizes equal another day's (stored, or fetched in the same
    // update: a source that answers every date with one page), and the marks
    // of days without a draw. Gives why each day that was not queued was not.
    QHash<DayNumber, QString> CommitOutcomes(const std::vector<DayFetchResult>& outcomes);
    // After the writer's flush: which of the days are still not stored, with
    // their reasons, kept for the report and as the days to ask again. False
    // when the file could not be read (every day then counts as not stored).
    bool RecordDaysNotStored(const std::vector<DayNumber>& days,
                             const QHash<DayNumber, QString>& reasons);
    void SetNotStored(std::vector<DayNumber> days, QHash<DayNumber, QString> reasons = {});
    std::vector<DayNumber> DaysNotStoredList() {
        std::lock_guard<std::mutex> guard(resultLock);
        return daysNotStored;
    }
    size_t DaysNotStoredCount() { return DaysNotStoredList().size(); }

    const QString logFile;
    const UpdateClock clock;
    std::atomic<bool> logToFile{true};

    // Declared in construction order; released in reverse: writer, parser, fetcher.
    TKQXSFetcher fetcher;
    TKQXSParser parser;
    TKQXSDao dao;

    std::mutex stateLock; // guards running and currentTask
    bool running = false;
    std::shared_ptr<TaskState> currentTask;
    std::atomic<bool> cancelRequested{false};

    QThread* ownerThread = nullptr;
    // Set once by the owner's destructor, on the owner's thread.
    std::atomic<bool> abandoned{false};
    std::mutex deliveryLock; // guards pending and the flags of each delivery
    std::condition_variable deliveryDone;
    std::deque<std::shared_ptr<PendingDelivery>> pending;

    // Sources that must give the same prizes before a day is stored.
    std::atomic<int> agree{2};
    std::mutex dayFetchLock; // held while one day's sources are asked

    std::mutex resultLock; // guards daysNotStored and notStoredReasons
    std::vector<DayNumber> daysNotStored;
    QHash<DayNumber, QString> notStoredReasons;

    std::mutex handlerLock;
    TKQXSAutoUpdater::TUpdateProgressEvent onProgress;
    TKQXSAutoUpdater::TUpdateCompleteEvent onComplete;
};

void UpdateCore::Deliver(const std::function<void()>& call) {
    if (QThread::currentThread() == ownerThread) {
        if (!abandoned)
            call();
        return;
    }
    // The owner is gone: nothing to hand over, and the application object
    // may be going too by the time an abandoned task gets here.
    if (abandoned)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto delivery = std::make_shared<PendingDelivery>();
    delivery->call = call;
    {
        std::lock_guard<std::mutex> guard(deliveryLock);
        pending.push_back(delivery);
    }
    // Runs from the main thread's event loop, or earlier from a CancelUpdate
    // that is waiting for this task, whichever comes first. Posted to the
    // application object, which outlives the coordinator; the posted call holds
    // the shared state, since it may run after the task stopped waiting for it.
    const bool posted = QMetaObject::invokeMethod(
        app, [self = shared_from_this(), delivery] { self->RunDelivery(delivery); },
        Qt::QueuedConnection);
    if (!posted) {
        RunDelivery(delivery); // no event loop to run it: drop it, unblocking ourselves
        return;
    }
    std::unique_lock<std::mutex> guard(deliveryLock);
    deliveryDone.wait(guard, [&] { return delivery->done || abandoned.load(); });
}

void UpdateCore::RunDelivery(const std::shared_ptr<PendingDelivery>& delivery) {
    {
        std::lock_guard<std::mutex> guard(deliveryLock);
        if (delivery->claimed)
            return;
        delivery->claimed = true;
        pending.erase(std::remove(pending.begin(), pending.end(), delivery), pending.end());
    }
    if (!abandoned && QThread::currentThread() == ownerThread) {
        try {
            delivery->call();
        } catch (...) {
            // A handler's failure must not leave the task waiting.
        }
    }
    {
        std::lock_guard<std::mutex> guard(deliveryLock);
        delivery->done = true;
    }
    deliveryDone.notify_all();
}

void UpdateCore::RunPendingDeliveries() {
    std::deque<std::shared_ptr<PendingDelivery>> waiting;
    {
        std::lock_guard<std::mutex> guard(deliveryLock);
        waiting = pending;
    }
    for (const auto& delivery : waiting)
        RunDelivery(delivery);
}

void UpdateCore::DoProgress(DayNumber date, int processed, int total, const QString& message) {
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        if (!onProgress)
            return;
    }
    Deliver([this, date, processed, total, message] {
        TKQXSAutoUpdater::TUpdateProgressEvent handler;
        {
            std::lock_guard<std::mutex> guard(handlerLock);
            handler = onProgress;
        }
        if (handler)
            handler(date, processed, total, message);
    });
}

void UpdateCore::DoComplete(bool success, int count, const QString& message) {
    {
        std::lock_guard<std::mutex> guard(stateLock);
        running = false;
        cancelRequested = false;
        currentTask.reset();
    }
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        if (!onComplete)
            return;
    }
    Deliver([this, success, count, message] {
        TKQXSAutoUpdater::TUpdateCompleteEvent handler;
        {
            std::lock_guard<std::mutex> guard(handlerLock);
            handler = onComplete;
        }
        if (handler)
            handler(success, count, message);
    });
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
    std::lock_guard<std::mutex> guard(resultLock);
    daysNotStored = std::move(days);
    notStoredReasons = std::move(reasons);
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

namespace {

void RunSingleDate(UpdateCore& core, DayNumber date) {
    try {
        core.Log(QStringLiteral("Starting single date update for: ") + LogDateText(date));
        core.DoProgress(date, 0, 1, QStringLiteral("Starting update..."));
        core.SetNotStored({date});
        std::vector<DayFetchResult> outcomes(1);
        TUpdateResult result = core.ProcessSingleDate(date, outcomes[0]);
        const QHash<DayNumber, QString> reasons = core.CommitOutcomes(outcomes);
        if (result.Success && reasons.contains(date)) {
            result.Success = false;
            result.Message = reasons.value(date);
        }
        core.DoProgress(date, 1, 1, QStringLiteral("Flushing to database..."));
        core.dao.FlushQueue();
        const bool read = core.RecordDaysNotStored({date}, reasons);
        const std::vector<int> broken = UpdateReview::BrokenSources(outcomes);
        if (!broken.empty())
            core.Log(UpdateReview::BrokenSourcesText(broken));
        if (result.Success && read && core.DaysNotStoredCount() == 0 && broken.empty())
            core.DoComplete(true, 1, QStringLiteral("Single date update completed successfully"));
        else if (result.Success && !broken.empty())
            core.DoComplete(false, 1,
                            QStringLiteral("Single date update failed: ") +
                                UpdateReview::BrokenSourcesText(broken));
        else
            core.DoComplete(false, 0,
                            QStringLiteral("Single date update failed: ") +
                                (result.Success ? QStringLiteral("the day is not in the results "
                                                                 "file after writing")
                                                : result.Message));
    } catch (const std::exception& e) {
        core.DoComplete(false, 0, QStringLiteral("Single date update error: ") + ErrorMessage(e));
    }
}

// The days of a range update: the missing days of the range (remembered
// days without a draw too, when asked) and `extra` days before it.
struct RangeRequest {
    DayNumber from = 0;
    DayNumber to = -1;
    bool includeNoDraw = false;
    std::vector<DayNumber> extra;
    int batchSize = 1;
};

void RunDateRange(UpdateCore& core, const RangeRequest& request) {
    std::atomic<int> processedCount{0};
    try {
        core.Log(QStringLiteral("Starting date range update: %1 to %2")
                     .arg(LogDateText(request.from), LogDateText(request.to)));
        const std::optional<std::vector<DayNumber>> found =
            core.dao.FindMissingDates(request.from, request.to, request.includeNoDraw);
        if (!found) {
            core.SetNotStored({});
            core.DoComplete(false, 0, TKQXSAutoUpdater::UnreadableFileText());
            return;
        }
        const std::vector<DayNumber> missingDates = UpdateReview::Union(request.extra, *found);
        const int totalCount = static_cast<int>(missingDates.size());
        core.SetNotStored(missingDates);
        if (totalCount == 0) {
            core.DoComplete(true, 0, QStringLiteral("No missing dates found in range"));
            return;
        }
        core.DoProgress(0, 0, totalCount,
                        QStringLiteral("Found %1 missing dates to process").arg(totalCount));
        bool unreachable = false;
        // Pages are kept until the whole update is fetched, so that a page one
        // source serves for every date is caught whichever date came first.
        std::vector<DayFetchResult> outcomes(missingDates.size());
        // The day steps wait on the network, on the fetcher's lock and on the
        // main thread: on Qt's global pool they would hold the threads its
        // painting waits for. Their own pool is made and ended on this task's
        // thread, never on one of its own.
        QThreadPool daySteps;
        daySteps.setMaxThreadCount(request.batchSize);
        int start = 0;
        while (start < totalCount && !core.cancelRequested) {
            const int n = std::min(request.batchSize, totalCount - start);
            QList<int> positions;
            for (int p = start; p < start + n; ++p)
                positions.append(p);
            std::atomic<int> unreachableDates{0};
            QtConcurrent::blockingMap(&daySteps, positions, [&](int& position) {
                if (core.cancelRequested)
                    return;
                const DayNumber date = missingDates[static_cast<size_t>(position)];
                DayFetchResult& outcome = outcomes[static_cast<size_t>(position)];
                core.ProcessSingleDate(date, outcome);
                if (!outcome.record && outcome.noSourceAnswered)
                    ++unreachableDates;
                const int c = ++processedCount;
                if (c % 5 == 0)
                    core.DoProgress(date, c, totalCount,
                                    QStringLiteral("Processed %1/%2 dates").arg(c).arg(totalCount));
            });
            start += n;
            // No source answered for any date of the batch: the machine has no
            // way out, and every further date would fail the same way.
            if (unreachableDates == n) {
                core.Log(QStringLiteral("No results source reachable, stopping update"));
                unreachable = true;
                break;
            }
        }
        QHash<DayNumber, QString> reasons = core.CommitOutcomes(outcomes);
        for (DayNumber day : missingDates)
            if (!reasons.contains(day) &&
                std::none_of(outcomes.begin(), outcomes.end(),
                             [day](const DayFetchResult& o) { return o.date == day; }))
                reasons.insert(day, QStringLiteral("not asked: the update stopped before it"));
        const int processed = processedCount;
        core.DoProgress(0, processed, totalCount, QStringLiteral("Flushing to database..."));
        core.dao.FlushQueue();
        const bool read = core.RecordDaysNotStored(missingDates, reasons);
        const std::vector<DayNumber> notStored = core.DaysNotStoredList();
        const std::vector<int> broken = UpdateReview::BrokenSources(outcomes);
        if (!broken.empty())
            core.Log(UpdateReview::BrokenSourcesText(broken));
        if (core.cancelRequested)
            core.DoComplete(false, processed,
                            QStringLiteral("Update cancelled. Processed %1/%2 dates")
                                .arg(processed)
                                .arg(totalCount));
        else if (unreachable)
            core.DoComplete(false, processed,
                            QStringLiteral("Update stopped: no results source reachable. "
                                           "Processed %1/%2 dates")
                                .arg(processed)
                                .arg(totalCount));
        else if (!read)
            core.DoComplete(false, processed, TKQXSAutoUpdater::UnreadableFileText());
        else if (!notStored.empty() || !broken.empty())
            core.DoComplete(false, processed,
                            UpdateReview::IncompleteText(
                                processed, totalCount, static_cast<int>(notStored.size()), broken));
        else
            core.DoComplete(
                true, processed,
                QStringLiteral("Date range update completed. Processed %1 dates").arg(processed));
    } catch (const std::exception& e) {
        core.DoComplete(false, processedCount,
                        QStringLiteral("Date range update error: ") + ErrorMessage(e));
    }
}

} // namespace

namespace {
TKQXSAutoUpdater::Environment EnvironmentWithConfig(const QString& configFile) {
    TKQXSAutoUpdater::Environment environment;
    environment.configFile = configFile;
    return environment;
}
} // namespace

TKQXSAutoUpdater::TKQXSAutoUpdater(const QString& databasePath, const QString& configFile,
                                   QObject* parent)
    : TKQXSAutoUpdater(databasePath, EnvironmentWithConfig(configFile), parent) {}

TKQXSAutoUpdater::TKQXSAutoUpdater(const QString& databasePath, Environment environment,
                                   QObject* parent)
    : QObject(parent), m_configFile(environment.configFile),
      m_cancelWaitMs(environment.cancelWaitMs) {
    const QString logFile =
        environment.logFile.isEmpty() ? LogFileBeside(m_configFile) : environment.logFile;
    m_core = std::make_shared<UpdateCore>(databasePath, environment, logFile);
    m_core->ownerThread = thread();
    m_core->fetcher.setAbortFlag(&m_core->abandoned);
    m_core->fetcher.setPageCheck(&TKQXSParser::CutShortProblem);
    if (environment.retrySleep)
        m_core->fetcher.setSleep(environment.retrySleep);
    LoadSettings();
    LogMessage(QStringLiteral("TKQXSAutoUpdater initialized successfully (simplified mode)"));
}

TKQXSAutoUpdater::~TKQXSAutoUpdater() {
    LogMessage(QStringLiteral("TKQXSAutoUpdater destroying..."));
    StopAutoUpdate();
    CancelUpdate();
    SaveSettings();
    std::shared_ptr<UpdateCore> core = std::move(m_core);
    {
        std::lock_guard<std::mutex> guard(core->handlerLock);
        core->onProgress = nullptr;
        core->onComplete = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(core->deliveryLock);
        core->abandoned = true;
    }
    core->deliveryDone.notify_all();
    // Abandoned, a task that ended or completed ends at once; one the cancel
    // gave up on may still hang on something that does not heed the abort,
    // and goes on after us.
    for (TaskThread& task : m_taskThreads) {
        if (task.state->cancelWaitExpired && !task.thread->isFinished())
            AbandonedTasks::Adopt(std::move(task.thread));
        else
            task.thread->wait();
    }
    m_taskThreads.clear();
    const QString logFile = core->logFile;
    const UpdateClock clock = core->clock;
    const bool toFile = core->logToFile;
    // Releases the writer (flushing and stopping it), the parser and the
    // fetcher, unless a task that did not end within the cancel wait still
    // holds them: that task aborts its download, stops before its next batch
    // and releases them when it ends.
    core.reset();
    LogCoordinatorLine(logFile, clock, toFile, QStringLiteral("TKQXSAutoUpdater destroyed"));
}

void TKQXSAutoUpdater::LogMessage(const QString& message) const {
    m_core->Log(message);
}

int TKQXSAutoUpdater::Agree() const {
    return m_core->agree;
}
void TKQXSAutoUpdater::setAgree(int value) {
    m_core->agree = value;
}

bool TKQXSAutoUpdater::LogToFile() const {
    return m_core->logToFile;
}
void TKQXSAutoUpdater::setLogToFile(bool value) {
    m_core->logToFile = value;
}
TKQXSFetcher& TKQXSAutoUpdater::Fetcher() {
    return m_core->fetcher;
}
TKQXSDao& TKQXSAutoUpdater::Dao() {
    return m_core->dao;
}

void TKQXSAutoUpdater::setOnProgress(TUpdateProgressEvent handler) {
    std::lock_guard<std::mutex> guard(m_core->handlerLock);
    m_core->onProgress = std::move(handler);
}

void TKQXSAutoUpdater::setOnComplete(TUpdateCompleteEvent handler) {
    std::lock_guard<std::mutex> guard(m_core->handlerLock);
    m_core->onComplete = std::move(handler);
}

bool TKQXSAutoUpdater::IsUpdateRunning() const {
    std::lock_guard<std::mutex> guard(m_core->stateLock);
    return m_core->running;
}

DayNumber TKQXSAutoUpdater::GetUpdateEndDate() const {
    const QDateTime now = m_core->clock();
    const DayNumber today = DayNumberFromDate(now.date());
    const QTime time = now.time();
    const bool published = time.hour() > m_autoUpdateHour ||
                           (time.hour() == m_autoUpdateHour && time.minute() >= m_autoUpdateMinute);
    return published ? today : today - 1;
}

bool TKQXSAutoUpdater::BeginTask(const QString& ignoredMessage, std::function<void()> body) {
    // Threads of earlier tasks that have ended. One whose completion is still
    // being delivered (this may be called from its handler) is left for later.
    std::erase_if(m_taskThreads,
                  [](const TaskThread& t) { return AbandonedTasks::JoinIfEnded(*t.thread); });
    auto task = std::make_shared<TaskState>();
    {
        std::lock_guard<std::mutex> guard(m_core->stateLock);
        if (m_core->running) {
            LogMessage(ignoredMessage);
            return false;
        }
        m_core->running = true;
        m_core->cancelRequested = false;
        m_core->currentTask = task;
    }
    // A thread of its own, not one of Qt's global pool: the task waits on the
    // network and on the main thread for long times, and Qt's painting waits
    // for the threads of that pool. The task keeps the shared state alive,
    // never the coordinator itself.
    std::unique_ptr<QThread> thread(
        QThread::create([core = m_core, task, body = std::move(body)]() mutable {
            body();
            // Let go first, so that a coordinator that saw the task finish
            // holds the last reference and releases the writer itself.
            core.reset();
            task->finish();
        }));
    thread->setObjectName(QStringLiteral("KQXS update"));
    thread->start();
    m_taskThreads.push_back({std::move(thread), task});
    return true;
}

QString TKQXSAutoUpdater::UnreadableFileText() {
    return QStringLiteral("The results file cannot be opened or read");
}

QString TKQXSAutoUpdater::RangeProblem(DayNumber AFromDate, DayNumber AToDate) const {
    return UpdateReview::RangeProblem(AFromDate, AToDate, GetUpdateEndDate());
}

bool TKQXSAutoUpdater::RefuseRange(DayNumber AFromDate, DayNumber AToDate,
                                   const QString& ignoredMessage) {
    const QString problem = RangeProblem(AFromDate, AToDate);
    if (problem.isEmpty())
        return false;
    // Its completion would otherwise mark a running task as ended.
    if (IsUpdateRunning()) {
        LogMessage(ignoredMessage);
        return true;
    }
    const QString message = QStringLiteral("Update refused: ") + problem;
    LogMessage(message);
    m_core->SetNotStored({});
    m_core->DoComplete(false, 0, message);
    return true;
}

void TKQXSAutoUpdater::UpdateSingleDate(DayNumber ADate) {
    const QString ignored = QStringLiteral("Update already running, ignoring single date request");
    if (RefuseRange(ADate, ADate, ignored))
        return;
    UpdateCore* core = m_core.get();
    BeginTask(ignored, [core, ADate] { RunSingleDate(*core, ADate); });
}

void TKQXSAutoUpdater::UpdateDateRange(DayNumber AFromDate, DayNumber AToDate) {
    const QString ignored = QStringLiteral("Update already running, ignoring date range request");
    if (RefuseRange(AFromDate, AToDate, ignored))
        return;
    // Asked for by name, a range is asked for whole again: a day remembered
    // as without a draw may have been remembered wrongly.
    StartRange(AFromDate, AToDate, true, {});
}

void TKQXSAutoUpdater::StartRange(DayNumber AFromDate, DayNumber AToDate, bool includeNoDraw,
                                  std::vector<DayNumber> extra) {
    UpdateCore* core = m_core.get();
    RangeRequest request{AFromDate, AToDate, includeNoDraw, std::move(extra),
                         // A batch of no dates would never advance.
                         std::max(1, m_maxParallelFetches)};
    BeginTask(QStringLiteral("Update already running, ignoring date range request"),
              [core, request] { RunDateRange(*core, request); });
}

void TKQXSAutoUpdater::UpdateMissingDates() {
    LogMessage(QStringLiteral("Starting missing dates update"));
    // Its "nothing to do" completion would otherwise mark a running task as ended.
    if (IsUpdateRunning()) {
        LogMessage(QStringLiteral("Update already running, ignoring missing dates request"));
        return;
    }
    try {
        m_core->SetNotStored({});
        const DayNumber end = GetUpdateEndDate();
        std::optional<UpdatePlan> plan = UpdatePlan::Make(m_core->dao, end, kLookBackDays);
        if (!plan) {
            LogMessage(UnreadableFileText());
            m_core->DoComplete(false, 0, UnreadableFileText());
            return;
        }
        LogMessage(QStringLiteral("Update range: %1 to %2")
                       .arg(LogDateText(plan->from), LogDateText(end)));
        if (!plan->earlier.empty())
            LogMessage(QStringLiteral("Asking again for %1 earlier days not stored")
                           .arg(plan->earlier.size()));
        if (plan->empty())
            m_core->DoComplete(true, 0, QStringLiteral("No missing dates found"));
        else
            StartRange(std::min(plan->from, end + 1), end, false, std::move(plan->earlier));
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("Missing dates update error: ") + ErrorMessage(e);
        LogMessage(message);
        m_core->DoComplete(false, 0, message);
    }
}

std::vector<DayNumber> TKQXSAutoUpdater::DaysNotStored() const {
    std::lock_guard<std::mutex> guard(m_core->resultLock);
    return m_core->daysNotStored;
}

QString TKQXSAutoUpdater::NotStoredReason(DayNumber day) const {
    std::lock_guard<std::mutex> guard(m_core->resultLock);
    return m_core->notStoredReasons.value(day);
}

void TKQXSAutoUpdater::CancelUpdate() {
    std::shared_ptr<TaskState> task;
    {
        std::lock_guard<std::mutex> guard(m_core->stateLock);
        if (!m_core->running)
            return;
        LogMessage(QStringLiteral("Cancelling update operation..."));
        m_core->cancelRequested = true;
        task = m_core->currentTask;
    }
    if (!task || task->cancelWaitExpired)
        return;
    // Wait while running the deliveries the task hands to this thread, and
    // nothing else: no other event reaches a window that may be closing.
    QElapsedTimer waited;
    waited.start();
    bool finished = false;
    while (!finished && waited.elapsed() < m_cancelWaitMs) {
        m_core->RunPendingDeliveries();
        finished = task->waitFor(std::chrono::milliseconds(5));
    }
    if (!finished) {
        task->cancelWaitExpired = true;
        LogMessage(QStringLiteral("Warning: Task did not complete within timeout"));
    }
}

void TKQXSAutoUpdater::StartAutoUpdate() {
    LogMessage(QStringLiteral("StartAutoUpdate called (no-op in simplified mode)"));
}

void TKQXSAutoUpdater::StopAutoUpdate() {
    LogMessage(QStringLiteral("StopAutoUpdate called (no-op in simplified mode)"));
    CancelUpdate();
}

CoordinatorSettings TKQXSAutoUpdater::CurrentSettings() const {
    const TKQXSFetcher& fetcher = m_core->fetcher;
    CoordinatorSettings settings;
    settings.autoUpdateEnabled = m_autoUpdateEnabled;
    settings.autoUpdateHour = m_autoUpdateHour;
    settings.autoUpdateMinute = m_autoUpdateMinute;
    settings.maxParallelFetches = m_maxParallelFetches;
    settings.logToFile = LogToFile();
    settings.timeoutMs = fetcher.TimeoutMs();
    settings.retryCount = fetcher.RetryCount();
    settings.retryDelayMs = fetcher.RetryDelayMs();
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i)
        settings.sources[static_cast<size_t>(i)] = fetcher.SourceBase(i);
    settings.agree = Agree();
    return settings;
}

void TKQXSAutoUpdater::ApplySettings(const CoordinatorSettings& settings) {
    TKQXSFetcher& fetcher = m_core->fetcher;
    m_autoUpdateEnabled = settings.autoUpdateEnabled;
    m_autoUpdateHour = settings.autoUpdateHour;
    m_autoUpdateMinute = settings.autoUpdateMinute;
    m_maxParallelFetches = settings.maxParallelFetches;
    setLogToFile(settings.logToFile);
    fetcher.setTimeoutMs(settings.timeoutMs);
    fetcher.setRetryCount(settings.retryCount);
    fetcher.setRetryDelayMs(settings.retryDelayMs);
    int usable = 0;
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i) {
        const QString& text = settings.sources[static_cast<size_t>(i)];
        if (fetcher.setSourceBase(i, text))
            ++usable;
        else
            LogMessage(QStringLiteral("Setting Sources/Source%1 is not an http:// or https:// "
                                      "address, source skipped: %2")
                           .arg(i + 1)
                           .arg(text));
    }
    setAgree(settings.agree);
    if (settings.agree > usable)
        LogMessage(QStringLiteral("Warning: %1 sources must agree but only %2 are usable: "
                                  "no day can be stored")
                       .arg(settings.agree)
                       .arg(usable));
}

void TKQXSAutoUpdater::LoadSettings() {
    if (!QFile::exists(m_configFile)) {
        LogMessage(QStringLiteral("Config file not found, using defaults"));
        return;
    }
    IniFile ini;
    try {
        ini = IniFile::load(m_configFile);
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error loading settings: ") + ErrorMessage(e));
        return;
    }
    ApplySettings(CoordinatorSettings::Read(ini, CurrentSettings(),
                                            [this](const QString& line) { LogMessage(line); }));
    // As the program holds them (a source without its trailing "/"), so that
    // only what this run changes counts as changed.
    m_loadedSettings = CurrentSettings();
    LogMessage(QStringLiteral("Settings loaded from config file"));
}

void TKQXSAutoUpdater::SaveSettings() {
    try {
        // Read again and touch only what this run changed: values edited by
        // hand meanwhile stay. Without a file at the start, every value is new.
        IniFile ini = IniFile::load(m_configFile);
        CurrentSettings().WriteChanged(ini, m_loadedSettings);
        ini.save(m_configFile);
        LogMessage(QStringLiteral("Settings saved to config file"));
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error saving settings: ") + ErrorMessage(e));
    }
}
