#include "ui/main/StartupUpdate.h"

#include "ui/main/TfrmCapNhat.h"
#include "update/TKQXSAutoUpdater.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// How long a skipped start-up update is waited for: the window shows at once,
// and the update's task, let go, stops on its own.
constexpr int kSkipCancelWaitMs = 300;

} // namespace

StartupUpdate::StartupUpdate(QString databasePath, QString settingsPath, QString logPath,
                             const QLocale& locale)
    : m_databasePath(std::move(databasePath)), m_settingsPath(std::move(settingsPath)),
      m_logPath(std::move(logPath)), m_locale(locale) {}

StartupUpdate::~StartupUpdate() {
    shutDown();
}

// The coordinator delivers its completion on this thread, so each round of
// the wait runs an event loop rather than sleeping; the round ends early when
// the completion arrives. The progress window's button ends the wait at once,
// which then goes on as a wait that ran out: cancel, then load what is stored.
// Errors of the update never stop the start-up and are not shown.
void StartupUpdate::run(int waitRounds) {
    m_completed = false;
    bool skipped = false; // outlives the window that sets it
    std::unique_ptr<TfrmCapNhat> progress;
    try {
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = m_settingsPath;
        environment.logFile = m_logPath;
        m_updater = std::make_unique<TKQXSAutoUpdater>(m_databasePath, environment);
        m_settingsProblem =
            RunStatusText::SettingsProblemText(m_settingsPath, m_updater->SettingsReadError());
        m_outcome = {};
        m_turnedOff = !m_updater->UpdateAtStart();
        if (m_turnedOff) {
            // The updater stays for the window's life all the same: it keeps
            // the settings, and writes them back at closing.
            m_updater->LogMessage(
                QStringLiteral("Update at start turned off ([AutoUpdate] AtStart=0)"));
            return;
        }
        m_updater->setOnComplete([this](bool success, int processed, const QString&) {
            m_outcome.success = success;
            m_outcome.processed = processed;
            onComplete();
        });
        progress = std::make_unique<TfrmCapNhat>(m_locale);
        QObject::connect(progress.get(), &TfrmCapNhat::skipRequested, progress.get(),
                         [this, &skipped, shown = progress.get()] {
                             skipped = true;
                             // The window goes at once; the update is let go, not waited for.
                             shown->hide();
                             if (m_updater)
                                 m_updater->setCancelWaitMs(kSkipCancelWaitMs);
                             if (m_wait)
                                 m_wait->quit();
                         });
        m_updater->setOnProgress(
            [this, shown = progress.get()](DayNumber, int processed, int total, const QString&) {
                m_outcome.total = total;
                shown->setProgress(processed, total);
            });
        m_updater->UpdateMissingDates();
        m_outcome.ran = !m_completed || m_outcome.total > 0;
        if (!m_completed)
            progress->show(); // nothing to show when no day was missing
        waitForCompletion(waitRounds, skipped);
        m_outcome.completed = m_completed;
        if (!m_completed) {
            progress->setStopping();
            m_updater->CancelUpdate();
        }
        progress->hide();
        m_updater->setOnProgress({});
        m_outcome.notStored = static_cast<int>(m_updater->DaysNotStored().size());
    } catch (...) {
        m_wait = nullptr;
        if (m_updater)
            m_updater->setOnProgress({});
    }
}

void StartupUpdate::waitForCompletion(int waitRounds, const bool& skipped) {
    for (int round = 0; round < waitRounds && !m_completed && !skipped; ++round) {
        QEventLoop wait;
        m_wait = &wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
        m_wait = nullptr;
    }
}

void StartupUpdate::onComplete() {
    if (m_closing)
        return;
    m_completed = true;
    if (m_wait)
        m_wait->quit();
}

void StartupUpdate::shutDown() {
    m_closing = true;
    if (!m_updater)
        return;
    try {
        m_updater->CancelUpdate();
        m_updater.reset(); // saves its settings, flushes and stops its writer
    } catch (const std::exception&) {
        // Closing goes on; the coordinator logs its own failures.
    }
}
