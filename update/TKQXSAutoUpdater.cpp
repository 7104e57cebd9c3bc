#include "update/TKQXSAutoUpdater.h"

#include "core/KqxsError.h"
#include "core/PublicationTime.h"
#include "update/UpdateCore.h"
#include "update/UpdatePlan.h"
#include "update/UpdateReview.h"
#include "update/UpdateTasks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <optional>

namespace {

TKQXSAutoUpdater::Environment EnvironmentWithConfig(const QString& configFile) {
    TKQXSAutoUpdater::Environment environment;
    environment.configFile = configFile;
    return environment;
}

// Calls a handler of the caller's. It may replace itself, so a copy runs; it
// may throw, and Qt's event dispatch, which calls it, is no place for that.
template <typename Handler, typename... Args>
void CallHandler(const Handler& handler, const Args&... args) {
    if (!handler)
        return;
    const Handler call = handler;
    try {
        call(args...);
    } catch (...) {
        // The handler's failure is its owner's to report.
    }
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
    m_core = std::make_shared<UpdateCore>(databasePath, logFile, environment.clock,
                                          std::move(environment.dao));
    m_core->fetcher.setAbortFlag(&m_core->abandoned);
    m_core->fetcher.setPageCheck(&TKQXSParser::CutShortProblem);
    if (environment.retrySleep)
        m_core->fetcher.setSleep(environment.retrySleep);
    // Queued even when emitted on this thread, so that reports always run in
    // the order they were made.
    connect(&m_core->reports, &TaskReports::progressed, this, &TKQXSAutoUpdater::ReportProgress,
            Qt::QueuedConnection);
    connect(&m_core->reports, &TaskReports::completed, this, &TKQXSAutoUpdater::ReportCompletion,
            Qt::QueuedConnection);
    LoadSettings();
    LogMessage(QStringLiteral("TKQXSAutoUpdater initialized successfully"));
}

TKQXSAutoUpdater::~TKQXSAutoUpdater() {
    LogMessage(QStringLiteral("TKQXSAutoUpdater destroying..."));
    CancelUpdate();
    SaveSettings();
    std::shared_ptr<UpdateCore> core = std::move(m_core);
    // Once disconnected, nothing more is posted here; what was posted goes.
    disconnect(&core->reports, nullptr, this, nullptr);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_onProgress = nullptr;
    m_onComplete = nullptr;
    core->abandoned = true;
    m_taskThreads.release();
    const QString logFile = core->logFile;
    const UpdateClock clock = core->clock;
    const bool toFile = core->logToFile;
    // Releases the writer (flushing and stopping it), the parser and the
    // fetcher, unless a task that did not end within the cancel wait still
    // holds them: that task aborts its download, stops before its next batch
    // and releases them when it ends.
    core.reset();
    UpdateCore::LogLine(logFile, clock, toFile, QStringLiteral("TKQXSAutoUpdater destroyed"));
}

void TKQXSAutoUpdater::ReportProgress(DayNumber date, int processed, int total,
                                      const QString& message) {
    CallHandler(m_onProgress, date, processed, total, message);
}

void TKQXSAutoUpdater::ReportCompletion(bool success, int count, const QString& message) {
    CallHandler(m_onComplete, success, count, message);
}

void TKQXSAutoUpdater::RunReports() {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TKQXSAutoUpdater::CompleteHere(bool success, const QString& message) {
    m_core->Complete(success, 0, message);
    RunReports();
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
    m_onProgress = std::move(handler);
}

void TKQXSAutoUpdater::setOnComplete(TUpdateCompleteEvent handler) {
    m_onComplete = std::move(handler);
}

bool TKQXSAutoUpdater::IsUpdateRunning() const {
    std::lock_guard<std::mutex> guard(m_core->stateLock);
    return m_core->running;
}

DayNumber TKQXSAutoUpdater::GetUpdateEndDate() const {
    return LatestPublishedDay(m_core->clock(), m_autoUpdateHour, m_autoUpdateMinute);
}

bool TKQXSAutoUpdater::BeginTask(const QString& ignoredMessage, std::function<void()> body) {
    m_taskThreads.joinEnded();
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
    // The task keeps the shared state alive, never the coordinator itself.
    m_taskThreads.start(std::move(task), [core = m_core, body = std::move(body)] { body(); });
    return true;
}

QString TKQXSAutoUpdater::UnreadableFileText() {
    return QStringLiteral("The results file cannot be opened or read");
}

QString TKQXSAutoUpdater::RangeProblem(DayNumber fromDate, DayNumber toDate) const {
    return UpdateReview::RangeProblem(fromDate, toDate, GetUpdateEndDate());
}

bool TKQXSAutoUpdater::RefuseRange(DayNumber fromDate, DayNumber toDate,
                                   const QString& ignoredMessage) {
    const QString problem = RangeProblem(fromDate, toDate);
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
    CompleteHere(false, message);
    return true;
}

void TKQXSAutoUpdater::UpdateSingleDate(DayNumber date) {
    const QString ignored = QStringLiteral("Update already running, ignoring single date request");
    if (RefuseRange(date, date, ignored))
        return;
    UpdateCore* core = m_core.get();
    BeginTask(ignored, [core, date] { UpdateTasks::RunSingleDate(*core, date); });
}

void TKQXSAutoUpdater::UpdateDateRange(DayNumber fromDate, DayNumber toDate) {
    const QString ignored = QStringLiteral("Update already running, ignoring date range request");
    if (RefuseRange(fromDate, toDate, ignored))
        return;
    // Asked for by name, a range is asked for whole again: a day remembered
    // as without a draw may have been remembered wrongly.
    StartRange(UpdateTasks::RangeRequest::Named(fromDate, toDate));
}

void TKQXSAutoUpdater::VerifyDateRange(DayNumber fromDate, DayNumber toDate) {
    const QString ignored = QStringLiteral("Update already running, ignoring date range request");
    if (RefuseRange(fromDate, toDate, ignored))
        return;
    UpdateTasks::RangeRequest request = UpdateTasks::RangeRequest::Named(fromDate, toDate);
    request.verify = true;
    StartRange(std::move(request));
}

std::vector<QString> TKQXSAutoUpdater::MendedDays() const {
    return m_core->MendedList();
}

void TKQXSAutoUpdater::StartRange(UpdateTasks::RangeRequest request) {
    UpdateCore* core = m_core.get();
    // A batch of no dates would never advance.
    request.batchSize = std::max(1, m_maxParallelFetches);
    BeginTask(QStringLiteral("Update already running, ignoring date range request"),
              [core, request] { UpdateTasks::RunDateRange(*core, request); });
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
        std::optional<UpdatePlan> plan =
            UpdatePlan::Make(m_core->dao, end, kLookBackDays, m_recheckDays);
        if (!plan) {
            LogMessage(UnreadableFileText());
            CompleteHere(false, UnreadableFileText());
            return;
        }
        LogMessage(QStringLiteral("Update range: %1 to %2")
                       .arg(LogDateText(plan->from), LogDateText(end)));
        if (!plan->earlier.empty())
            LogMessage(QStringLiteral("Asking again for %1 earlier days not stored")
                           .arg(plan->earlier.size()));
        if (!plan->recheck.empty())
            LogMessage(QStringLiteral("Asking again for %1 stored days not yet confirmed")
                           .arg(plan->recheck.size()));
        if (plan->empty()) {
            CompleteHere(true, QStringLiteral("No missing dates found"));
        } else {
            UpdateTasks::RangeRequest request;
            request.from = std::min(plan->from, end + 1);
            request.to = end;
            request.extra = std::move(plan->earlier);
            request.recheck = std::move(plan->recheck);
            StartRange(std::move(request));
        }
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("Missing dates update error: ") + ErrorMessage(e);
        LogMessage(message);
        CompleteHere(false, message);
    }
}

std::vector<DayNumber> TKQXSAutoUpdater::DaysNotStored() const {
    return m_core->DaysNotStoredList();
}

QString TKQXSAutoUpdater::NotStoredReason(DayNumber day) const {
    return m_core->NotStoredReason(day);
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
    // Wait while running what the task reports, and nothing else: no other
    // event reaches a window that may be closing.
    QElapsedTimer waited;
    waited.start();
    bool finished = false;
    while (!finished && waited.elapsed() < m_cancelWaitMs) {
        RunReports();
        finished = task->waitFor(std::chrono::milliseconds(5));
    }
    // A task that ended has reported its completion: it runs before the wait ends.
    RunReports();
    if (!finished) {
        task->cancelWaitExpired = true;
        LogMessage(QStringLiteral("Warning: Task did not complete within timeout"));
    }
}

CoordinatorSettings TKQXSAutoUpdater::CurrentSettings() const {
    const TKQXSFetcher& fetcher = m_core->fetcher;
    CoordinatorSettings settings;
    settings.autoUpdateEnabled = m_autoUpdateEnabled;
    settings.updateAtStart = m_updateAtStart;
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
    settings.recheckDays = m_recheckDays;
    return settings;
}

void TKQXSAutoUpdater::ApplySettings(const CoordinatorSettings& settings) {
    TKQXSFetcher& fetcher = m_core->fetcher;
    m_autoUpdateEnabled = settings.autoUpdateEnabled;
    m_updateAtStart = settings.updateAtStart;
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
    m_recheckDays = settings.recheckDays;
    if (settings.agree > usable)
        LogMessage(QStringLiteral("Warning: %1 sources must agree but only %2 are usable: "
                                  "no day can be stored")
                       .arg(settings.agree)
                       .arg(usable));
}

void TKQXSAutoUpdater::LoadSettings() {
    // Until the file says otherwise: the values this run starts with, and
    // no key of the file.
    m_loadedSettings = CurrentSettings();
    m_keysAtLoad = CoordinatorSettings::KeysIn(IniFile());
    m_settingsReadError.clear();
    if (!QFile::exists(m_configFile)) {
        LogMessage(QStringLiteral("Config file not found, using defaults"));
        return;
    }
    IniFile ini;
    try {
        ini = IniFile::load(m_configFile);
    } catch (const IniReadError& e) {
        m_settingsReadError = e.reason();
        LogMessage(QStringLiteral("Error loading settings: ") + e.message());
        return;
    }
    ApplySettings(CoordinatorSettings::Read(ini, CurrentSettings(),
                                            [this](const QString& line) { LogMessage(line); }));
    // As the program holds them (a source without its trailing "/"), so that
    // only what this run changes counts as changed.
    m_loadedSettings = CurrentSettings();
    m_keysAtLoad = CoordinatorSettings::KeysIn(ini);
    LogMessage(QStringLiteral("Settings loaded from config file"));
}

void TKQXSAutoUpdater::SaveSettings() {
    try {
        // Read again and touch only what this run changed, or what the file
        // lacked from the start: what was written or deleted meanwhile stays.
        IniFile ini = IniFile::load(m_configFile);
        CurrentSettings().WriteChanged(ini, m_loadedSettings, m_keysAtLoad);
        ini.save(m_configFile);
        LogMessage(QStringLiteral("Settings saved to config file"));
    } catch (const std::exception& e) {
        LogMessage(QStringLiteral("Error saving settings: ") + ErrorMessage(e));
    }
}
