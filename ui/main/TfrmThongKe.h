#pragma once

#include "DrawStore.h"
#include "MessageSink.h"
#include "ResultRow.h"
#include "TfrmKQXS.h"
#include "TfrmTanSuat.h"
#include "ThongKeSettings.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QEventLoop;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class ResultTableModel;
class StatisticRun;
class TKQXSAutoUpdater;

// Where the main window finds its files and how it runs; the program uses the
// defaults, tests point it at files they made.
struct ThongKeOptions {
    QString databasePath = KQXSDatabase::defaultPath(); // KQXS.db
    QString settingsPath;        // KQXSUpdater.ini; empty: beside the program
    int workers = 0;             // statistic workers; 0: logical processors, at most 8
    bool startupUpdate = true;   // fetch missing days at creation
    int startupWaitRounds = 300; // rounds of 100 ms the creation waits for that update
    bool fullWalk = false;       // visit every set instead of skipping ruled-out subtrees
};

// The main window: inputs of a statistics run, start/stop with its progress
// display, the result grid and the tools on the working list of lô.
//
// A thin adapter: the days and day tables are DrawStore's, the run and its
// collection the engine's (StatisticRun). The engine's workers never touch
// this window; it reads their progress on its 500 ms timer and learns of the
// end of a run from one queued call. Controls carry the names the rest of the
// program and UI automation know them by (objectName) and their label text as
// accessible name.
class TfrmThongKe : public QWidget {
    Q_OBJECT
public:
    // Performs the whole start-up (FormCreate); shown by the caller.
    explicit TfrmThongKe(MessageSink& messages, ThongKeOptions options = {},
                         QWidget* parent = nullptr);
    // FormDestroy: saves the inputs and stops every background activity.
    ~TfrmThongKe() override;

    // The secondary windows made at program start (hidden); created on demand
    // when none were given.
    void setViewers(TfrmKQXS* frmKQXS, TfrmTanSuat* frmTanSuat);
    TfrmKQXS* frmKQXS() const { return m_frmKQXS; }
    TfrmTanSuat* frmTanSuat() const { return m_frmTanSuat; }

    bool isProcessing() const { return FIsProcessing; }
    bool hasWorkers() const { return m_run != nullptr; }
    const DrawStore& drawStore() const { return m_store; }
    const std::vector<ResultRow>& resultData() const { return *FResultData; }
    std::optional<ResultSlot> currentSortColumn() const { return FCurrentSortColumn; }
    int currentSortDirection() const { return FCurrentSortDirection; }

    // The inputs as the settings file keeps them, and back.
    ThongKeSettings currentInputs() const;
    void applyInputs(const ThongKeSettings& inputs);
    bool updateCompleted() const { return FUpdateCompleted; }

    // Event handlers, named after control and event.
    void btnThongKeClick();
    void btnXoaKQTKClick();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void btnLocLoClick();
    void btnTinhTrungClick();
    void btnSortLoClick();
    void btnCopyBoLoClick();
    void btnXemKQXSClick();
    void edtSoLoTren1BoChange();

    // The input check of a run: false with the first fault's message, the
    // faulty control then has the focus.
    bool ValidateInputs(QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void FormCreate();
    void FormDestroy();
    void RunStartupUpdate();
    void KQXSUpdaterComplete();
    void LoadThongKeSettings();
    void SaveThongKeSettings();
    QString settingsFilePath() const;

    void StartRun();
    void StopRun();
    void StartStatisticThreads(int k, int threshold);
    void StopStatisticThreads();
    void ThreadFinished(quint64 runId);
    void FinishRun();
    void CollectThreadResults();
    void SetProcessingState(bool busy);
    void UpdateTimerTimer();
    void UpdateTotalCombinationsLabel();
    void UpdateDataSummary();

    void DisplayResults(const std::shared_ptr<std::vector<ResultRow>>& rows);
    void UpdateSortIndicators();
    void FilterLoFromResults();
    void CalculateHits();

    DayNumber chosenDay() const;
    int elapsedSeconds() const;

    MessageSink& m_messages;
    ThongKeOptions m_options;
    QLocale m_locale;

    // Inputs, run control and tools.
    QWidget* pnlTop = nullptr;
    QWidget* pnlGrid = nullptr;
    QWidget* pnlBottom = nullptr;
    QGroupBox* gbxThoiGian = nullptr;
    QGroupBox* gbxThietLap = nullptr;
    QGroupBox* gbxHienThi = nullptr;
    QGroupBox* gbxProgress = nullptr;
    QGroupBox* gbxLo = nullptr;
    QLabel* lblNgayThongKe = nullptr;
    QDateEdit* dtpNgayThongKe = nullptr;
    QLabel* lblSoNgayThongKe = nullptr;
    QLineEdit* edtSoNgayThongKe = nullptr;
    QLabel* lblSoLoTren1Bo = nullptr;
    QLineEdit* edtSoLoTren1Bo = nullptr;
    QLabel* lblGhiChu1 = nullptr;
    QLabel* lblSoNhayXacDinhTrung = nullptr;
    QLineEdit* edtSoNhayXacDinhTrung = nullptr;
    QLabel* lblKieuThongKe = nullptr;
    QComboBox* cbbKieuThongKe = nullptr;
    QLabel* lblSapXep = nullptr;
    QComboBox* cbbSapXep = nullptr;
    QLabel* lblSoKetQuaHienThi = nullptr;
    QLineEdit* edtSoKetQuaHienThi = nullptr;
    QLabel* lblSoConLoCanLoc = nullptr;
    QLineEdit* edtSoConLoCanLoc = nullptr;
    QPushButton* btnThongKe = nullptr;
    QPushButton* btnLocLo = nullptr;
    QPushButton* btnTinhTrung = nullptr;
    QPushButton* btnSortLo = nullptr;
    QPushButton* btnCopyBoLo = nullptr;
    QLabel* lblThoiGian = nullptr;
    QLabel* lblThoiGianChay = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lblProgressDetail = nullptr;
    QPlainTextEdit* edtLoCanLoc = nullptr;
    QLabel* lblSoNhayTrung = nullptr;
    QPushButton* btnXoaKQTK = nullptr;
    QPushButton* btnXemKQXS = nullptr;
    QTableView* DBGrid1 = nullptr;
    ResultTableModel* m_resultModel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_summaryPanel = nullptr;

    std::unique_ptr<TKQXSAutoUpdater> FKQXSUpdater;
    QEventLoop* m_startupWait = nullptr; // the wait of creation step 6, while it runs

    QPointer<TfrmKQXS> m_frmKQXS;
    QPointer<TfrmTanSuat> m_frmTanSuat;

    // Days, day tables and the connection (FKQXSData, FValidData,
    // FFullLookupTable, FValidIndexMapping, FLookupTable).
    DrawStore m_store;
    // The rows of the last collection in display order. Each start makes a
    // new list, so the grid keeps showing the previous one until a display.
    std::shared_ptr<std::vector<ResultRow>> FResultData;

    std::unique_ptr<StatisticRun> m_run; // FStatThreads
    quint64 m_runCounter = 0;
    quint64 m_activeRunId = 0; // run whose finish is still to be shown; 0: none
    quint64 m_startToken = 0;  // changes when a start is overtaken by a click
    QElapsedTimer FStartTime;
    int64_t FTotalCombinations = 0;
    int64_t FCurrentProgress = 0;
    QTimer* FUpdateTimer = nullptr;
    bool FIsProcessing = false;
    bool FStopped = false;
    bool FUpdateCompleted = false;
    bool m_destroying = false;
    std::optional<ResultSlot> FCurrentSortColumn;
    int FCurrentSortDirection = -1;
};
