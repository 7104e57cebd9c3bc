#pragma once

#include "application/RunRequest.h"
#include "application/ThongKeSettings.h"
#include "core/DrawStore.h"
#include "core/MessageSink.h"
#include "engine/ResultRow.h"
#include "ui/main/ResultSortState.h"
#include "ui/main/StartupUpdate.h"
#include "ui/main/ViewerLauncher.h"

#include <QLocale>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ChancePanel;
class GridExport;
class ResultTableModel;
class RunController;
class RunProgressPanel;
struct CollectionChoice;
class SaveFileDialog;
class SetToolsPanel;
class ThongKeInputs;
class ThongKeStatusLine;
namespace Ui {
class TfrmThongKe;
}

// Where the main window finds its files and how it runs. The program's start
// works out where the files live once (FilePlaces) and fills in the paths;
// tests point them at files they made.
struct ThongKeOptions {
    QString databasePath;     // KQXS.db
    QString settingsPath;     // KQXSUpdater.ini
    int workers = 0;          // statistic workers; 0: logical processors, at most 8
    bool fullWalk = false;    // visit every set instead of skipping ruled-out subtrees
    int chanceHistories = -1; // chance histories after each run; -1: the saved setting
};

// The main window: inputs of a statistics run, start/stop with its progress
// display, the result grid and the tools on the working list of lô.
//
// A thin adapter: the fixed layout is the form TfrmThongKe.ui; the days and
// day tables are DrawStore's; a run's life (start, progress, stop, end) is the
// RunController's and its rows the engine's; the checks of the inputs and the
// rules of the tools are plain functions (RunRequest, SetTools, TitleSort).
// The window is built from parts: the inputs as the controls hold them
// (ThongKeInputs), the progress box (RunProgressPanel), the title-click order
// (ResultSortState), the tools on the memo (SetToolsPanel) and the secondary
// windows (ViewerLauncher). The update at start (StartupUpdate) is the
// program start's; the window only keeps it once it has run (loadDays).
// Controls carry the names the rest of the program and UI automation know
// them by (objectName) and their label text as accessible name. The keyboard
// drives a run (Enter in an input, F5); the result rows go to a spreadsheet
// with Ctrl+C and the grid's right-click menu.
class TfrmThongKe : public QWidget {
    Q_OBJECT
public:
    // Builds the form, opens the results file and restores the saved inputs
    // (FormCreate); the days come with loadDays. Shown by the caller.
    explicit TfrmThongKe(MessageSink& messages, ThongKeOptions options = {},
                         QWidget* parent = nullptr);
    // Loads the stored days and shows what the start-up update did; called
    // once, after that update and before the window shows. The update, when
    // one ran, stays with the window until it closes: a late completion still
    // counts.
    void loadDays(std::unique_ptr<StartupUpdate> update = nullptr);
    // FormDestroy: saves the inputs and stops every background activity.
    ~TfrmThongKe() override;

    // The secondary windows made at program start (hidden); created on demand
    // when none were given.
    void setViewers(TfrmKQXS* frmKQXS, TfrmTanSuat* frmTanSuat);
    TfrmKQXS* frmKQXS() const { return m_viewers->draws(); }
    TfrmTanSuat* frmTanSuat() const { return m_viewers->frequency(); }
    // Where saving the result rows asks for a file name; nullptr: Qt's file dialog.
    void setSaveFileDialog(SaveFileDialog* dialog);
    GridExport* resultExport() const { return m_export; }

    bool isProcessing() const;
    bool hasWorkers() const;
    const DrawStore& drawStore() const { return m_store; }
    const std::vector<ResultRow>& resultData() const { return *FResultData; }
    std::optional<ResultSlot> currentSortColumn() const { return m_sort->column(); }
    // The status line's texts: the warning that the stored days end well
    // before the chosen day, the start-up update's outcome (and a settings
    // file it could not read), and the days of the rows shown (with a stop or
    // the time a run still needs).
    QString staleDataText() const;
    QString updateStatusText() const;
    QString runStatusText() const;
    int currentSortDirection() const { return m_sort->direction(); }

    // The inputs as the settings file keeps them, and back.
    ThongKeSettings currentInputs() const;
    void applyInputs(const ThongKeSettings& inputs);
    bool updateCompleted() const { return m_startup && m_startup->completed(); }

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
    // Opens the backtest window on the current inputs (the grid's context menu).
    void actKiemDinhClick();
    TfrmKiemDinh* frmKiemDinh() const { return m_viewers->backtest(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form's parts, one for each group box, the grid and the status bar.
    void setUpForm();
    void setUpTimeBox();
    void setUpSettingsBox();
    void setUpDisplayBox();
    void setUpProgressBox();
    void setUpLoBox();
    void setUpGrid();
    void setUpStatusBar();
    void setUpKeyboard();
    void FormCreate();
    void FormDestroy();
    void LoadThongKeSettings();
    void SaveThongKeSettings();
    QString settingsFilePath() const;

    // The input check of a run: the request, or nothing with the first fault's
    // message; the faulty control then has the focus.
    std::optional<RunRequest> ValidateInputs(QString& message);
    void startRun();
    void finishRun(bool stopped);
    void CollectThreadResults();
    void UpdateDataSummary();
    // Beside the summary: StaleDataWarning for the newest stored day and the chosen day.
    void showStaleData();
    void showUpdateOutcome();
    void clearSortState();
    void showRunStatus(const QString& note);
    // Chance histories beside the rows just shown, in the run's setting.
    void startChance(bool runStopped);

    void DisplayResults(const std::shared_ptr<std::vector<ResultRow>>& rows);

    MessageSink& m_messages;
    ThongKeOptions m_options;
    QLocale m_locale;

    std::unique_ptr<Ui::TfrmThongKe> ui; // the controls of the form
    std::unique_ptr<ThongKeInputs> m_inputs;
    ResultTableModel* m_resultModel = nullptr;
    std::unique_ptr<ResultSortState> m_sort;     // the title-click order of the rows
    std::unique_ptr<SetToolsPanel> m_setTools;   // the tools on the memo of lô
    GridExport* m_export = nullptr;              // the result rows to a spreadsheet
    std::unique_ptr<ThongKeStatusLine> m_status; // StatusBar1's panels
    RunProgressPanel* m_progress = nullptr;      // gbxProgress and the start button's caption

    std::unique_ptr<StartupUpdate> m_startup; // none when no update ran at start
    std::unique_ptr<ViewerLauncher> m_viewers;

    // Days, day tables and the connection (FKQXSData, FValidData,
    // FFullLookupTable, FValidIndexMapping, FLookupTable).
    DrawStore m_store;
    // The rows of the last collection in display order. Each start makes a
    // new list, so the grid keeps showing the previous one until a display.
    std::shared_ptr<std::vector<ResultRow>> FResultData;

    // The current run's life (FStatThreads, the progress timer); declared after
    // the store, so its workers are gone before the day table they read.
    std::unique_ptr<RunController> m_runControl;

    // The days and threshold a run computed its rows on: the one being cut
    // and started, and the one whose rows the grid shows.
    struct RunDays {
        DayNumber first = 0; // oldest day of the run's day table
        DayNumber last = 0;  // newest
        int dayCount = 0;
        int threshold = 0;
    };
    std::optional<RunDays> m_startedRun;
    std::optional<RunDays> m_shownRun;
    ChancePanel* m_chance = nullptr; // the chance histories and their place in the status bar
    RunSettings m_runSettings;       // of the run last started
    int m_runDays = 0;
    std::optional<ThongKeSettings> m_inputsAsLoaded; // the saved inputs as first shown
    QSize m_openedSize;                              // as placed on opening
};
