#pragma once

#include "application/KiemDinhCurves.h"
#include "application/KiemDinhInputs.h"
#include "application/KiemDinhText.h"
#include "core/MessageSink.h"
#include "engine/Backtest.h"
#include "engine/DrawHistory.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <memory>
#include <optional>
#include <vector>

class KiemDinhChart;
class KiemDinhTableModel;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class GridExport;
class QTableView;
class QTimer;

// What the main window hands over: its inputs as they stand.
struct KiemDinhInputs {
    DayNumber chosenDay = 0;
    QString days = QStringLiteral("30");
    QString k = QStringLiteral("4");
    QString threshold = QStringLiteral("1");
    int measure = 0; // item of its measure list, -1 none
    int order = 0;   // item of its order list, -1 none
};

// How the window runs its backtests; the program uses the defaults.
struct KiemDinhOptions {
    int threads = 0;       // days run at once; 0: logical processors, at most 8
    bool fullWalk = false; // each day's run visits every set (tests of a long run)
};

// Backtest window: replays the main window's setting over a range of stored
// days and sets the hits of each day's first R sets beside what chance gives,
// as a per-day table, a summary and a chart of the hits so far against the
// expected ones with their 95 % band. Shown modeless; closing stops a backtest
// under way (the days done stay shown) and hides the window.
//
// The days run in the background (Backtest); the window reads their progress
// on its 500 ms timer and learns of the end from one queued call.
class TfrmKiemDinh : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKiemDinh(MessageSink& messages, QWidget* parent = nullptr,
                          KiemDinhOptions options = {});
    // Stops and joins a backtest under way.
    ~TfrmKiemDinh() override;

    // Takes the stored days and, unless a backtest is under way, the main
    // window's inputs with the range that ends at its chosen day; then shows
    // the window. With no stored day it says so and shows nothing.
    void showBacktest(const KiemDinhInputs& inputs, DrawHistory history);

    // Starts a backtest when idle, stops it when running.
    void btnKiemDinhClick();
    bool isRunning() const { return m_running; }

    // The controls and what they show, for the window's tests.
    QDateEdit* dtpTuNgay() const { return m_dtpTuNgay; }
    QDateEdit* dtpDenNgay() const { return m_dtpDenNgay; }
    QLineEdit* edtSoBoMoiNgay() const { return m_edtSoBoMoiNgay; }
    QLineEdit* edtSoNgayThongKe() const { return m_edtSoNgayThongKe; }
    QLineEdit* edtSoLoTren1Bo() const { return m_edtSoLoTren1Bo; }
    QLineEdit* edtSoNhayXacDinhTrung() const { return m_edtSoNhayXacDinhTrung; }
    QComboBox* cbbKieuThongKe() const { return m_cbbKieuThongKe; }
    QComboBox* cbbSapXep() const { return m_cbbSapXep; }
    QPushButton* btnKiemDinh() const { return m_btnKiemDinh; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* lblProgressDetail() const { return m_lblProgressDetail; }
    // The time so far, and while a backtest runs the time it still needs.
    QLabel* lblThoiGianChay() const { return m_lblThoiGianChay; }
    QTableView* grid() const { return m_grid; }
    const KiemDinhTableModel* model() const { return m_model; }
    QChart* chart() const { return m_chart; }
    QCheckBox* chkChenhLech() const { return m_chkChenhLech; }
    // Shown over results whose inputs have changed since they were run.
    QLabel* lblKetQuaCu() const { return m_lblKetQuaCu; }
    // The summary lines shown; empty before the first backtest.
    const std::vector<SummaryLine>& summaryLines() const { return m_summaryLines; }

public slots:
    void reject() override;

private:
    void buildLayout();
    void applyStyleSheet();
    QGroupBox* createRangeBox();
    QGroupBox* createSettingBox();
    QGroupBox* createProgressBox();
    QSplitter* createResults();
    QScrollArea* createSummaryBox(QWidget* parent);
    QTableView* createGrid(QWidget* parent);
    QWidget* createChartColumn(QWidget* parent);
    void createTimers();
    void connectControls();
    void startBacktest();
    void stopBacktest();
    void backtestFinished(quint64 runId);
    void showOutcome();
    void setRunning(bool running);
    void UpdateTimerTimer();
    // Running: the time with an estimate of the time left; else the time it took.
    void showProgress(int done, int total, bool running, bool stopped = false);
    void showSummary(std::vector<SummaryLine> lines);
    void showCurves(KiemDinhCurves curves);
    void plotCurves();
    QWidget* controlOf(KiemDinhField field) const;
    KiemDinhInputTexts inputTexts() const;
    void markEarlierResults();

    MessageSink& m_messages;
    KiemDinhOptions m_options;
    QLocale m_locale;
    DrawHistory m_history; // the stored days, as last handed over

    std::unique_ptr<Backtest> m_backtest;
    quint64 m_runCounter = 0;
    quint64 m_activeRunId = 0; // the run whose end is still to be shown; 0: none
    bool m_running = false;
    bool m_stopped = false;
    QElapsedTimer m_startTime;
    QTimer* m_timer = nullptr;
    std::vector<SummaryLine> m_summaryLines;
    KiemDinhCurves m_curves; // as shown in the chart
    // The inputs, as typed and as run, of the results on show; none before the
    // first backtest.
    struct ShownRun {
        KiemDinhInputTexts inputs;
        BacktestSettings settings;
    };
    std::optional<ShownRun> m_shownRun;

    QDateEdit* m_dtpTuNgay = nullptr;
    QDateEdit* m_dtpDenNgay = nullptr;
    QLineEdit* m_edtSoBoMoiNgay = nullptr;
    QLineEdit* m_edtSoNgayThongKe = nullptr;
    QLineEdit* m_edtSoLoTren1Bo = nullptr;
    QLineEdit* m_edtSoNhayXacDinhTrung = nullptr;
    QComboBox* m_cbbKieuThongKe = nullptr;
    QComboBox* m_cbbSapXep = nullptr;
    QPushButton* m_btnKiemDinh = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_lblProgressDetail = nullptr;
    QLabel* m_lblThoiGianChay = nullptr;
    QLabel* m_lblKetQuaCu = nullptr;
    QWidget* m_summaryBox = nullptr;
    QGridLayout* m_summaryLayout = nullptr;
    QTableView* m_grid = nullptr;
    GridExport* m_export = nullptr; // Ctrl+C and the right-click menu of m_grid
    KiemDinhTableModel* m_model = nullptr;
    QChartView* m_chartView = nullptr;
    std::unique_ptr<KiemDinhChart> m_plot; // its chart is owned by m_chartView
    QChart* m_chart = nullptr;
    QCheckBox* m_chkChenhLech = nullptr;
};
