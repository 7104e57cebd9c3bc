#pragma once

#include "application/RunStatusText.h"

#include <QLocale>
#include <QString>
#include <memory>

class QEventLoop;
class TKQXSAutoUpdater;

// The update the program runs at start, after creating the main window and
// before it loads the days: it fetches the days missing since the newest
// stored one and waits for them a while, with a small window (TfrmCapNhat)
// that shows the progress and can end the wait. The main window then keeps it
// (TfrmThongKe::loadDays): the updater lives on after the wait, as a late
// completion still counts, until the window closes.
class StartupUpdate {
public:
    // Rounds of 100 ms the start waits for the update: about 30 seconds.
    static constexpr int kWaitRounds = 300;

    // logPath: KQXSUpdater.log; empty: beside the settings file.
    StartupUpdate(QString databasePath, QString settingsPath, QString logPath = {},
                  const QLocale& locale = QLocale());
    ~StartupUpdate();
    StartupUpdate(const StartupUpdate&) = delete;
    StartupUpdate& operator=(const StartupUpdate&) = delete;

    // Starts the update and returns when it has completed, the wait of
    // waitRounds rounds of 100 ms has run out or the user ended it. With the
    // update at start turned off in the settings ([AutoUpdate] AtStart=0) it
    // asks for nothing and returns at once.
    void run(int waitRounds = kWaitRounds);
    // The window closes: the update is cancelled and the updater released.
    void shutDown();

    // FUpdateCompleted: the update reported its completion, in time or later.
    bool completed() const { return m_completed; }
    const RunStatusText::UpdateOutcome& outcome() const { return m_outcome; }
    // Why the settings file could not be read (SettingsProblemText); empty
    // when it was read or is not there.
    const QString& settingsProblem() const { return m_settingsProblem; }
    // The settings turned the update at start off: nothing was asked for.
    bool turnedOff() const { return m_turnedOff; }

private:
    void waitForCompletion(int waitRounds, const bool& skipped);
    void onComplete(); // KQXSUpdaterComplete

    QString m_databasePath;
    QString m_settingsPath;
    QString m_logPath;
    QLocale m_locale;
    std::unique_ptr<TKQXSAutoUpdater> m_updater; // FKQXSUpdater
    QEventLoop* m_wait = nullptr;                // the round of the wait, while it runs
    bool m_completed = false;
    bool m_closing = false;
    bool m_turnedOff = false;
    RunStatusText::UpdateOutcome m_outcome;
    QString m_settingsProblem;
};
