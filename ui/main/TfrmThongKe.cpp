#include "ui/main/TfrmThongKe.h"

#include "application/DataRangeText.h"
#include "application/ResultGridText.h"
#include "application/RunRequest.h"
#include "application/RunText.h"
#include "application/WindowSettings.h"
#include "core/KqxsError.h"
#include "ui/main/ChancePanel.h"
#include "ui/main/EnterClicks.h"
#include "ui/main/FormLook.h"
#include "ui/main/ResultGrid.h"
#include "ui/main/ResultSortState.h"
#include "ui/main/ResultTableModel.h"
#include "ui/main/RunController.h"
#include "ui/main/RunProgressPanel.h"
#include "ui/main/SetToolsPanel.h"
#include "ui/main/StartupUpdate.h"
#include "ui/main/ThongKeInputs.h"
#include "ui/main/ThongKeStatusLine.h"
#include "ui/main/ViewerLauncher.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/VietnameseCalendar.h"
#include "ui/viewers/WindowFit.h"
#include "ui_TfrmThongKe.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStringList>

TfrmThongKe::TfrmThongKe(MessageSink& messages, ThongKeOptions options, QWidget* parent)
    : QWidget(parent), m_messages(messages), m_options(std::move(options)),
      ui(std::make_unique<Ui::TfrmThongKe>()),
      m_inputs(std::make_unique<ThongKeInputs>(*ui, m_locale)),
      m_viewers(std::make_unique<ViewerLauncher>(
          *this, messages, KiemDinhOptions{m_options.workers, m_options.fullWalk})),
      m_store(messages, m_options.databasePath),
      FResultData(std::make_shared<std::vector<ResultRow>>()),
      m_runControl(std::make_unique<RunController>()) {
    setUpForm();
    FormCreate();
}

TfrmThongKe::~TfrmThongKe() {
    FormDestroy();
}

void TfrmThongKe::setViewers(TfrmKQXS* frmKQXS, TfrmTanSuat* frmTanSuat) {
    m_viewers->setViewers(frmKQXS, frmTanSuat);
}

bool TfrmThongKe::isProcessing() const {
    return m_runControl->isBusy();
}

bool TfrmThongKe::hasWorkers() const {
    return m_runControl->hasWorkers();
}

// ---------------------------------------------------------------- layout

// The form holds the controls with their places, captions and names; what
// Designer cannot hold is set here, one part for each group box. The form's
// own font comes first, so that the controls the form makes take it up.
void TfrmThongKe::setUpForm() {
    setFont(uiFont(12));
    ui->setupUi(this);
    setFontsByKind(*this);
    // The top band keeps its height, the grid takes the rest; the memo, the
    // bar and the buttons keep their own heights inside it.
    ui->pnlTop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QPushButton* button : ui->pnlTop->findChildren<QPushButton*>())
        button->setMinimumHeight(35);
    setUpGrid();
    setUpStatusBar();
    setUpTimeBox();
    setUpSettingsBox();
    setUpDisplayBox();
    setUpProgressBox();
    setUpLoBox();
    setUpKeyboard();

    // The layouts give the smallest size at which every control keeps its
    // room, and the grid takes what is left. The window opens at the size it
    // was closed at, the first time at about three quarters of the screen.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(0, 0)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize firstSize =
        FirstWindowSize(screen ? screen->availableGeometry().size() : QSize(), QSize(1036, 725));
    WindowFit::Place(*this, LoadWindowSize(settingsFilePath()).value_or(firstSize));
    m_openedSize = size();
}

// gbxThoiGian: the chosen day, the day count and the set size.
void TfrmThongKe::setUpTimeBox() {
    QFont italic = uiFont(12);
    italic.setItalic(true);
    ui->lblGhiChu1->setFont(italic);
    UseVietnameseCalendar(ui->dtpNgayThongKe);
    acceptDigitsOnly(ui->edtSoNgayThongKe);
    acceptDigitsOnly(ui->edtSoLoTren1Bo);
    connect(ui->edtSoLoTren1Bo, &QLineEdit::textChanged, this, &TfrmThongKe::edtSoLoTren1BoChange);
    // The stored days are old or not for the day chosen.
    connect(ui->dtpNgayThongKe, &QDateEdit::dateChanged, this, &TfrmThongKe::showStaleData);
}

// gbxThietLap: the threshold, the measure and the order, with the buttons
// that clear the grid and show the draws.
void TfrmThongKe::setUpSettingsBox() {
    acceptDigitsOnly(ui->edtSoNhayXacDinhTrung);
    // An editable list's own line edit is named after the list's label too.
    for (QComboBox* list : {ui->cbbKieuThongKe, ui->cbbSapXep})
        list->lineEdit()->setAccessibleName(list->accessibleName());
    // Rows ordered by a title click are no longer in the order a new measure names.
    connect(ui->cbbKieuThongKe, &QComboBox::currentIndexChanged, this,
            &TfrmThongKe::clearSortState);
    connect(ui->btnXoaKQTK, &QPushButton::clicked, this, &TfrmThongKe::btnXoaKQTKClick);
    connect(ui->btnXemKQXS, &QPushButton::clicked, this, &TfrmThongKe::btnXemKQXSClick);
}

// gbxHienThi: the row counts, the start button and the set tools.
void TfrmThongKe::setUpDisplayBox() {
    acceptDigitsOnly(ui->edtSoKetQuaHienThi);
    acceptDigitsOnly(ui->edtSoConLoCanLoc);
    connect(ui->btnThongKe, &QPushButton::clicked, this, &TfrmThongKe::btnThongKeClick);
    connect(ui->btnLocLo, &QPushButton::clicked, this, &TfrmThongKe::btnLocLoClick);
    connect(ui->btnTinhTrung, &QPushButton::clicked, this, &TfrmThongKe::btnTinhTrungClick);
    connect(ui->btnSortLo, &QPushButton::clicked, this, &TfrmThongKe::btnSortLoClick);
    connect(ui->btnCopyBoLo, &QPushButton::clicked, this, &TfrmThongKe::btnCopyBoLoClick);
}

// gbxProgress: a run's time, bar and counts, which follow the run control.
void TfrmThongKe::setUpProgressBox() {
    ui->lblThoiGianChay->setFont(uiFont(11));
    ui->lblProgressDetail->setFont(uiFont(11));
    ui->ProgressBar->setFixedHeight(17);
    m_progress = new RunProgressPanel(*ui, *m_runControl, *m_status, m_locale, this);
    connect(m_runControl.get(), &RunController::ended, this, &TfrmThongKe::finishRun);
    // The rows follow the inputs as they are when the run ends.
    m_runControl->setCollectionChoice([this] { return m_inputs->collectionChoice(); });
    connect(m_runControl.get(), &RunController::startFailed, this, [this](const QString& error) {
        m_messages.showMessage(QStringLiteral("Lỗi khởi tạo: ") + error);
    });
}

// gbxLo: the working list of lô and its hits.
void TfrmThongKe::setUpLoBox() {
    ui->edtLoCanLoc->setFixedHeight(98);
    ui->lblSoNhayTrung->setFont(uiFont(12, true));
}

void TfrmThongKe::setUpStatusBar() {
    m_status = std::make_unique<ThongKeStatusLine>(ui->StatusBar1);
    m_chance = new ChancePanel(*ui->StatusBar1, *ui->DBGrid1, *m_resultModel, m_locale, this);
}

// The keyboard drives a whole run: Enter in an input of the run or on the
// start button, or F5 anywhere in the window, starts a run or stops one.
void TfrmThongKe::setUpKeyboard() {
    auto* enter = new EnterClicks(this);
    enter->watchInputs({ui->dtpNgayThongKe, ui->edtSoNgayThongKe, ui->edtSoLoTren1Bo,
                        ui->edtSoNhayXacDinhTrung, ui->cbbKieuThongKe, ui->cbbSapXep,
                        ui->edtSoKetQuaHienThi, ui->edtSoConLoCanLoc},
                       ui->btnThongKe);
    for (QPushButton* button : ui->pnlTop->findChildren<QPushButton*>())
        enter->watch(button, button);
    enter->watch(ui->edtLoCanLoc, nullptr);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, ui->btnThongKe, &QPushButton::click);
}

void TfrmThongKe::setUpGrid() {
    QTableView* grid = ui->DBGrid1;
    m_resultModel = new ResultTableModel(this, m_locale);
    m_sort = std::make_unique<ResultSortState>(*m_resultModel, m_locale);
    m_setTools = std::make_unique<SetToolsPanel>(*ui, *m_resultModel, *m_inputs, m_store.draws(),
                                                 m_messages);
    ResultGrid::SetUp(*grid, *m_resultModel);
    // Rows can be picked for copying; Tab leaves the grid.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setTabKeyNavigation(false);
    m_export =
        new GridExport(grid, m_messages, QStringLiteral("ThongKe"), QStringLiteral("Thống kê"));
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, m_resultModel,
            [this](const QModelIndex& current) { m_resultModel->setCurrentRow(current.row()); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmThongKe::DBGrid1TitleClick);
    // The grid's double-click, also on its empty part (the hand-over then
    // reports that there is nothing to show), and Enter on a row.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // The backtest window, from the grid's right-click menu: the top band has
    // no free room for another button.
    auto* actKiemDinh =
        new QAction(QStringLiteral("Kiểm định thiết lập này với ngẫu nhiên..."), ui->DBGrid1);
    actKiemDinh->setObjectName(QStringLiteral("actKiemDinh"));
    m_export->addMenuAction(actKiemDinh);
    // Saving opens where the last table went, and says where this one went.
    m_export->setFolderMemory(
        [this] { return LoadSaveFolder(settingsFilePath()); },
        [this](const QString& folder) { SaveSaveFolder(settingsFilePath(), folder); });
    connect(m_export, &GridExport::saved, this, [this](const QString& path, int rows) {
        showRunStatus(SavedRowsText(rows, path, m_locale));
    });
    connect(actKiemDinh, &QAction::triggered, this, &TfrmThongKe::actKiemDinhClick);
}

void TfrmThongKe::setSaveFileDialog(SaveFileDialog* dialog) {
    m_export->setSaveFileDialog(dialog);
}

bool TfrmThongKe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before it has already made the row under the pointer current.
        DBGrid1DblClick();
        return true;
    }
    if (watched == ui->DBGrid1 && EnterClicks::isEnterKey(event)) {
        DBGrid1DblClick(); // on the current row, as a double-click
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- creation, destruction

// Creation up to the start-up update: the update runs between the
// constructor and loadDays, outside the window. The saved inputs do not
// depend on the days, so they are restored here already, and a window closed
// before its days came still saves what the user sees.
void TfrmThongKe::FormCreate() {
    ui->dtpNgayThongKe->setDate(QDate::currentDate());
    m_store.ConnectDatabase();
    QCoreApplication::processEvents();
    m_progress->UpdateTotalCombinationsLabel();
    LoadThongKeSettings();
    if (m_options.chanceHistories >= 0)
        m_chance->setHistories(m_options.chanceHistories);
}

void TfrmThongKe::loadDays(std::unique_ptr<StartupUpdate> update) {
    m_startup = std::move(update);
    QCoreApplication::processEvents();
    // Loading may take a moment on a long history; keep the start-up responsive.
    m_store.setEventPump([] { QCoreApplication::processEvents(); });
    m_store.LoadKQXSData();
    // From here on the store pumps nothing: a click handled inside a run's
    // preparation could otherwise start a second run over the day table.
    m_store.setEventPump({});
    UpdateDataSummary();
    showUpdateOutcome();
}

void TfrmThongKe::showStaleData() {
    const std::vector<TKQXSRecord>& days = m_store.draws();
    m_status->showStaleData(
        StaleDataWarning(days.empty() ? 0 : days.back().NgayDate, m_inputs->chosenDay()));
}

void TfrmThongKe::FormDestroy() {
    SaveThongKeSettings();
    // Only a size the user gave it is kept: a window that opened cut to a
    // smaller screen keeps wanting the size it had.
    const QSize closedSize = isMaximized() ? normalGeometry().size() : size();
    if (closedSize != m_openedSize)
        SaveWindowSize(settingsFilePath(), closedSize);
    m_chance->shutDown();
    // Workers read the day table owned by m_store: stop them, and the progress
    // timer, before anything they use goes away.
    m_runControl->shutDown();
    if (m_startup)
        m_startup->shutDown();
}

QString TfrmThongKe::settingsFilePath() const {
    return m_options.settingsPath;
}

// Section "ThongKe" of KQXSUpdater.ini. Failures go to the debug output only.
void TfrmThongKe::LoadThongKeSettings() {
    ThongKeSettings saved = currentInputs();
    if (!::LoadThongKeSettings(settingsFilePath(), saved))
        return; // no file: the window keeps its defaults
    applyInputs(saved);
    // As the window shows them: at closing, only what the user changed since
    // is written, so that hand edits made meanwhile stay.
    m_inputsAsLoaded = currentInputs();
}

void TfrmThongKe::SaveThongKeSettings() {
    ::SaveThongKeSettings(settingsFilePath(), currentInputs(),
                          m_inputsAsLoaded ? &*m_inputsAsLoaded : nullptr);
}

ThongKeSettings TfrmThongKe::currentInputs() const {
    return m_inputs->saved(m_chance->histories());
}

void TfrmThongKe::applyInputs(const ThongKeSettings& inputs) {
    m_inputs->restore(inputs);
    m_chance->setHistories(inputs.SoLichSuNgauNhien);
}

void TfrmThongKe::UpdateDataSummary() {
    // An empty results file says how to fill it.
    m_status->showSummary(m_store.DataSummaryText(m_locale),
                          m_store.draws().empty() ? DrawStore::EmptyDataHint() : QString());
    showStaleData();
}

void TfrmThongKe::showUpdateOutcome() {
    const std::vector<TKQXSRecord>& days = m_store.draws();
    QStringList problems = {RunStatusText::UpdateOutcomeText(
        m_startup ? m_startup->outcome() : RunStatusText::UpdateOutcome{},
        days.empty() ? 0 : days.back().NgayDate, m_locale)};
    // A settings file that cannot be read leaves the update on its defaults
    // (other addresses, other times): as much a reason to look as a day missing.
    if (m_startup) {
        problems.append(m_startup->settingsProblem());
        if (m_startup->turnedOff())
            problems.append(RunStatusText::UpdateAtStartOffText());
    }
    problems.removeAll(QString());
    m_status->showUpdateOutcome(problems.join(QStringLiteral(" — ")));
}

QString TfrmThongKe::staleDataText() const {
    return m_status->staleData();
}

QString TfrmThongKe::updateStatusText() const {
    return m_status->updateOutcome();
}

QString TfrmThongKe::runStatusText() const {
    return m_status->run();
}

void TfrmThongKe::showRunStatus(const QString& note) {
    m_status->showRun(m_shownRun ? RunStatusText::RunRange(m_shownRun->first, m_shownRun->last)
                                 : QString(),
                      note);
}

void TfrmThongKe::edtSoLoTren1BoChange() {
    m_progress->setSizeChanged();
}

// ---------------------------------------------------------------- run control

void TfrmThongKe::btnThongKeClick() {
    if (isProcessing())
        m_runControl->stop(); // the rows found so far are shown before it returns
    else
        startRun();
}

std::optional<RunRequest> TfrmThongKe::ValidateInputs(QString& message) {
    const RunInputCheck check =
        CheckRunInputs(m_inputs->runInputs(m_options.workers, m_options.fullWalk));
    if (check.request)
        return check.request;
    message = check.message;
    if (QWidget* faulty = m_inputs->controlOf(check.faulty))
        faulty->setFocus();
    return std::nullopt;
}

void TfrmThongKe::startRun() {
    QString message;
    const std::optional<RunRequest> request = ValidateInputs(message);
    if (!request) {
        m_messages.showMessage(message);
        return;
    }
    // A new run ends the chance histories of the last one at once; the rows
    // shown until its own come are the last run's, and look it.
    m_chance->stop();
    if (m_resultModel->rowCount() > 0) {
        m_resultModel->setPrevious(true);
        m_chance->showNote(QStringLiteral("Kết quả của lần chạy trước"));
    }
    m_runSettings = request->settings;
    m_runDays = request->dayCount;
    // The grid keeps the previous rows until this run's rows are shown; they
    // lose their title order, as the run's rows come in the order of its measure.
    FResultData = std::make_shared<std::vector<ResultRow>>();
    clearSortState();
    ui->ProgressBar->setValue(0);
    m_startedRun.reset();
    m_runControl->start(request->settings,
                        [this, day = request->day, dayCount = request->dayCount,
                         threshold = request->settings.threshold]() -> const DayTable* {
                            if (!m_store.PrepareValidData(day, dayCount))
                                return nullptr; // too few days, already told
                            const std::vector<TKQXSRecord>& window = m_store.FValidData();
                            if (!window.empty())
                                m_startedRun = RunDays{window.front().NgayDate,
                                                       window.back().NgayDate, dayCount, threshold};
                            return &m_store.FLookupTable();
                        });
}

// The workers' last end report: the rows found are collected and shown.
void TfrmThongKe::finishRun(bool stopped) {
    const int64_t total = m_runControl->total();
    if (!stopped)
        m_progress->showCompleted();
    const int64_t done = m_runControl->progress();
    CollectThreadResults();
    if (!FResultData->empty())
        m_shownRun = m_startedRun;
    // A stop leaves rows found among part of the sets; that stays said until
    // the next run.
    showRunStatus(stopped ? RunStatusText::Stopped(done, total, m_locale) : QString());
    if (stopped)
        m_progress->showStopped();
    startChance(stopped);
}

void TfrmThongKe::CollectThreadResults() {
    const CollectionChoice choice = m_inputs->collectionChoice();
    *FResultData = m_runControl->collect(choice.sortSlot, choice.sortDirection, choice.count);
    m_progress->showElapsed();
    if (FResultData->empty()) {
        ui->edtLoCanLoc->setPlainText(EmptyResultMessage());
        return;
    }
    m_sort->setRunColumn(choice.sortSlot);
    DisplayResults(FResultData);
}

// ---------------------------------------------------------------- result table

void TfrmThongKe::DisplayResults(const std::shared_ptr<std::vector<ResultRow>>& rows) {
    if (!rows || rows->empty())
        return;
    try {
        m_resultModel->setRows(rows, m_inputs->resultCount());
        ResultGrid::FitToRows(*ui->DBGrid1, *m_resultModel);
        if (m_resultModel->rowCount() > 0) {
            ui->DBGrid1->setCurrentIndex(m_resultModel->index(0, 0));
            ui->DBGrid1->setFocus();
        }
        m_setTools->FilterLoFromResults();
        m_setTools->CalculateHits();
    } catch (const std::exception& e) {
        m_resultModel->clear();
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị kết quả: ") + ErrorMessage(e));
    }
    m_sort->showIndicators();
}

void TfrmThongKe::DBGrid1TitleClick(int column) {
    if (FResultData->empty() || !m_sort->sortByTitle(*FResultData, column))
        return;
    DisplayResults(FResultData);
    m_sort->showIndicators();
}

// The rows just collected are in the order the run was collected in, which is
// the order the histories are ranked in. A stopped run's rows rank no whole
// list: nothing to set beside chance.
void TfrmThongKe::startChance(bool runStopped) {
    const CollectionChoice choice = m_inputs->collectionChoice();
    ChanceSettings settings;
    settings.run = m_runSettings;
    settings.run.sortSlot = choice.sortSlot;
    settings.run.sortDirection = choice.sortDirection;
    settings.run.walk = SetWalk::Auto; // the same rows; the full walk is only for comparisons
    settings.days = m_runDays;
    settings.workers = m_options.workers;
    m_chance->start(settings, runStopped ? nullptr : FResultData);
}

// The rows go with everything said about them: the chance sentence and the
// days they were computed on.
void TfrmThongKe::btnXoaKQTKClick() {
    m_chance->clear();
    m_resultModel->clear();
    clearSortState();
    m_shownRun.reset();
    showRunStatus(QString());
}

void TfrmThongKe::clearSortState() {
    m_sort->clear();
}

// ---------------------------------------------------------------- set tools

void TfrmThongKe::btnLocLoClick() {
    m_setTools->FilterLoFromResults();
    m_setTools->CalculateHits();
}

void TfrmThongKe::btnTinhTrungClick() {
    m_setTools->CalculateHits();
}

void TfrmThongKe::btnSortLoClick() {
    m_setTools->sortMemo();
}

void TfrmThongKe::btnCopyBoLoClick() {
    m_setTools->copyMemo();
}

// ---------------------------------------------------------------- viewers

void TfrmThongKe::btnXemKQXSClick() {
    if (m_store.draws().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để hiển thị!"));
        return;
    }
    m_viewers->showDraws(m_store.draws());
}

void TfrmThongKe::actKiemDinhClick() {
    m_viewers->showBacktest(m_inputs->backtestInputs(), m_store);
}

void TfrmThongKe::DBGrid1DblClick() {
    const ResultRow* row = nullptr;
    if (m_resultModel->hasTable() && m_resultModel->rowCount() > 0) {
        const QModelIndex current = ui->DBGrid1->currentIndex();
        row = m_resultModel->rowAt(current.isValid() ? current.row() : 0);
    }
    const TanSuatOpening opening =
        checkTanSuatOpening(row, m_inputs->frequencyInputs(), !m_store.draws().empty());
    if (!opening.request) {
        m_messages.showMessage(opening.message);
        return;
    }
    // The row is copied: the frequency window runs modally, and nothing may
    // re-order the rows under it meanwhile.
    TanSuatRequest request = *opening.request;
    // The row's own days and threshold: the calendar and a recomputation then
    // agree with its values, whatever the inputs say now.
    if (m_shownRun) {
        request.runDays = TanSuatRequest::DayRange{m_shownRun->first, m_shownRun->last};
        request.dayCount = m_shownRun->dayCount;
        request.threshold = m_shownRun->threshold;
    }
    m_viewers->showFrequency(request, m_store.draws());
}
