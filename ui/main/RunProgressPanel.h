#pragma once

#include <QLocale>
#include <QObject>
#include <cstdint>

class RunController;
class ThongKeStatusLine;
namespace Ui {
class TfrmThongKe;
}

// The progress box of the main window (gbxProgress) with the start button's
// caption: the elapsed time, the bar and the counts of a run as the run
// control reports them, and the number of sets the next run has.
class RunProgressPanel : public QObject {
public:
    RunProgressPanel(const Ui::TfrmThongKe& form, RunController& run, ThongKeStatusLine& status,
                     const QLocale& locale, QObject* parent);

    // The start button says STOP while a run goes; copying waits for its end.
    void SetProcessingState(bool busy);
    // A tick of the run's 500 ms timer.
    void UpdateTimerTimer(int64_t progress, int64_t total, int elapsedSeconds);
    // "Tổng số bộ: …" for the set size typed in edtSoLoTren1Bo.
    void UpdateTotalCombinationsLabel();
    // A new set size while no run goes: its count, and the bar back at 0.
    void setSizeChanged();
    // A whole run ended: the bar full, every set counted.
    void showCompleted();
    // A stopped run's rows are shown: the time says it stopped.
    void showStopped();
    // The time the run took, as the rows are collected.
    void showElapsed();

private:
    const Ui::TfrmThongKe& m_form;
    RunController& m_run;
    ThongKeStatusLine& m_status;
    const QLocale& m_locale;
};
