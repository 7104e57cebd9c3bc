/*
 * Turns the run controller's signals into text, bar position and button state on the form.
 * busyChanged and progressed arrive through the connections made in the constructor. The show
 * methods are instead called directly by the window when a run ends: showCompleted for a whole
 * run, then showElapsed, then showStopped for a stopped one. The panel stores references only, so
 * the form, controller, status line and locale must outlive it.
 */
#include "ui/main/RunProgressPanel.h"

#include "application/RunRequest.h"
#include "application/RunStatusText.h"
#include "application/RunText.h"
#include "ui/main/RunController.h"
#include "ui/main/ThongKeStatusLine.h"
#include "ui_TfrmThongKe.h"

namespace {

const QString kIdleCaption = QStringLiteral("Bắt đầu Thống Kê");
const QString kBusyCaption = QStringLiteral("STOP");

} // namespace

RunProgressPanel::RunProgressPanel(const Ui::TfrmThongKe& form, RunController& run,
                                   ThongKeStatusLine& status, const QLocale& locale,
                                   QObject* parent)
    : QObject(parent), m_form(form), m_run(run), m_status(status), m_locale(locale) {
    connect(&run, &RunController::busyChanged, this, &RunProgressPanel::SetProcessingState);
    connect(&run, &RunController::progressed, this, &RunProgressPanel::UpdateTimerTimer);
}

void RunProgressPanel::SetProcessingState(bool busy) {
    // The button stays enabled during a run, because its click is then what stops the run.
    m_form.btnThongKe->setText(busy ? kBusyCaption : kIdleCaption);
    // busyChanged(false) comes after ended, so copying stays disabled while the ending run's rows
    // are collected and shown.
    m_form.btnCopyBoLo->setEnabled(!busy);
}

void RunProgressPanel::UpdateTimerTimer(int64_t progress, int64_t total, int elapsedSeconds) {
    m_form.ProgressBar->setValue(ProgressPercent(progress, total));
    m_form.lblThoiGianChay->setText(FormatElapsedTime(elapsedSeconds));
    m_form.lblProgressDetail->setText(ProgressDetailText(progress, total, m_locale));
    m_status.showRunning(RunStatusText::ElapsedWithEstimate(elapsedSeconds, progress, total));
}

void RunProgressPanel::UpdateTotalCombinationsLabel() {
    m_form.lblProgressDetail->setText(
        TotalCombinationsText(m_form.edtSoLoTren1Bo->text(), m_locale));
}

void RunProgressPanel::setSizeChanged() {
    // During a run the label belongs to the progress display. Otherwise the
    // counter starts again from 0 for the new k, and the bar with it.
    if (m_run.isBusy())
        return;
    UpdateTotalCombinationsLabel();
    m_form.ProgressBar->setValue(0);
}

// The last tick may be up to 500 ms old, so the final count and the full bar are set here from the
// total instead of being left to the timer.
void RunProgressPanel::showCompleted() {
    const int64_t total = m_run.total();
    m_form.lblProgressDetail->setText(ProgressDetailText(total, total, m_locale));
    m_form.ProgressBar->setValue(100);
}

// This writes the same label as showElapsed, so it has to be called after it, or the stopped note
// would be overwritten.
void RunProgressPanel::showStopped() {
    m_form.lblThoiGianChay->setText(QStringLiteral("Đã dừng — ") +
                                    FormatElapsedTime(m_run.elapsedSeconds()));
}

void RunProgressPanel::showElapsed() {
    m_form.lblThoiGianChay->setText(FormatElapsedTime(m_run.elapsedSeconds()));
}
