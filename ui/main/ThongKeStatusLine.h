#pragma once

#include <QString>

class QLabel;
class QStatusBar;

// The main window's status line: the stored days, a warning when they end
// well before the chosen day, what the start-up update could not store, and
// the state of the rows (the days of the run they came
// from, a stop, the time a run still needs). Its panels carry the names UI
// automation finds them by.
class ThongKeStatusLine {
public:
    explicit ThongKeStatusLine(QStatusBar* bar);

    // "KQXS có: …"; with `hint` (an empty results file) how to fill it too.
    void showSummary(const QString& summary, const QString& hint);
    // The warning that the stored days end well before the chosen day, in
    // red beside the summary; nothing when empty. Where the line is short of
    // room it ends in "…" and its tooltip holds it whole.
    void showStaleData(const QString& warning);
    // Shown in red beside the summary; nothing when empty.
    void showUpdateOutcome(const QString& text);
    // The run's days, then an optional note after a dash.
    void showRun(const QString& days, const QString& note);
    // While a run goes: its elapsed time and what is left.
    void showRunning(const QString& elapsedAndLeft);

    QString staleData() const;
    QString updateOutcome() const;
    QString run() const;

private:
    QStatusBar* m_bar;
    QLabel* m_summary;
    QLabel* m_stale;
    QLabel* m_update;
    QLabel* m_run;
    QLabel* m_hint = nullptr;
};
