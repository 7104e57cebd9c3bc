#include "TfrmThongKe.h"

#include "ChancePanel.h"
#include "ClipboardText.h"
#include "GridExport.h"
#include "KqxsError.h"
#include "NumberInput.h"
#include "ResultGrid.h"
#include "ResultTableModel.h"
#include "RunController.h"
#include "RunRequest.h"
#include "RunText.h"
#include "SetTools.h"
#include "SortOrder.h"
#include "TKQXSAutoUpdater.h"
#include "TfrmCapNhat.h"
#include "ThongKeStatusLine.h"
#include "TitleSort.h"
#include "UpdaterSettings.h"
#include "VietnameseCalendar.h"
#include "WindowFit.h"
#include "ui_TfrmThongKe.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace {

// How long a skipped start-up update is waited for: the window shows at once,
// and the update's task, let go, stops on its own.
constexpr int kSkipCancelWaitMs = 300;

const QString kIdleCaption = QStringLiteral("Bắt đầu Thống kê");
const QString kBusyCaption = QStringLiteral("STOP");

QFont UiFont(int pixelSize, bool bold = false) {
    QFont font;
    // Segoe UI where it exists; otherwise a face that has every Vietnamese glyph.
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The selected item of an editable list, as a VCL-style ItemIndex: a typed
// text that names no item leaves the list without a selection (-1).
int ItemIndex(const QComboBox* combo) {
    const int current = combo->currentIndex();
    const QString text = combo->currentText();
    if (current >= 0 && combo->itemText(current) == text)
        return current;
    return combo->findText(text, Qt::MatchFixedString);
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Enter on the watched controls clicks a button: the run's inputs and the
// start button click the start button, any other button clicks itself. The
// memo takes no line break from Enter and passes it to nothing.
class EnterClicks : public QObject {
public:
    using QObject::QObject;
    void watch(QWidget* control, QAbstractButton* button) {
        m_targets.insert(control, button);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsEnterKey(event))
            return QObject::eventFilter(watched, event);
        if (QAbstractButton* button = m_targets.value(watched))
            button->click();
        return true;
    }

private:
    QHash<QObject*, QAbstractButton*> m_targets; // nullptr: Enter does nothing
};

} // namespace

TfrmThongKe::TfrmThongKe(MessageSink& messages, ThongKeOptions options, QWidget* parent)
    : QWidget(parent), m_messages(messages), m_options(std::move(options)),
      ui(std::make_unique<Ui::TfrmThongKe>()), m_store(messages, m_options.databasePath),
      FResultData(std::make_shared<std::vector<ResultRow>>()),
      m_runControl(std::make_unique<RunController>()) {
    setUpForm();
    FormCreate();
}

TfrmThongKe::~TfrmThongKe() {
    FormDestroy();
}

void TfrmThongKe::setViewers(TfrmKQXS* frmKQXS, TfrmTanSuat* frmTanSuat) {
    m_frmKQXS = frmKQXS;
    m_frmTanSuat = frmTanSuat;
}

bool TfrmThongKe::isProcessing() const {
    return m_runControl->isBusy();
}

bool TfrmThongKe::hasWorkers() const {
    return m_runControl->hasWorkers();
}

// ---------------------------------------------------------------- layout

// The form holds the controls with their places, captions and names; what
// Designer cannot hold is set here. Designer keeps one family and a point size
// per font, while the window's faces are pixel sizes with fallbacks that have
// every Vietnamese glyph: they are set by the controls' kind, which the prefix
// of their name tells. The form's own font comes first, so that the controls
// the form makes take it up.
void TfrmThongKe::setUpForm() {
    setFont(UiFont(12));
    ui->setupUi(this);
    for (QWidget* control : findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.startsWith(u"gbx") || name.startsWith(u"btn"))
            control->setFont(UiFont(12, true)); // a box's controls set their own regular font
        else if (name.startsWith(u"lbl") || name.startsWith(u"edt") || name.startsWith(u"cbb") ||
                 name.startsWith(u"dtp"))
            control->setFont(UiFont(12));
    }
    QFont italic = UiFont(12);
    italic.setItalic(true);
    ui->lblGhiChu1->setFont(italic);
    ui->lblThoiGianChay->setFont(UiFont(11));
    ui->lblProgressDetail->setFont(UiFont(11));
    ui->lblSoNhayTrung->setFont(UiFont(12, true));
    // The top band keeps its height, the grid takes the rest; the memo, the
    // bar and the buttons keep their own heights inside it.
    ui->pnlTop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui->edtLoCanLoc->setFixedHeight(98);
    ui->ProgressBar->setFixedHeight(17);
    for (QPushButton* button : ui->pnlTop->findChildren<QPushButton*>())
        button->setMinimumHeight(35);

    // Digits only from the keyboard; texts set by the program are not filtered.
    for (QLineEdit* edit : {ui->edtSoNgayThongKe, ui->edtSoLoTren1Bo, ui->edtSoNhayXacDinhTrung,
                            ui->edtSoKetQuaHienThi, ui->edtSoConLoCanLoc})
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // An editable list's own line edit is named after the list's label too.
    for (QComboBox* list : {ui->cbbKieuThongKe, ui->cbbSapXep})
        list->lineEdit()->setAccessibleName(list->accessibleName());
    UseVietnameseCalendar(ui->dtpNgayThongKe);
    setUpKeyboard();
    setUpGrid();

    m_status = std::make_unique<ThongKeStatusLine>(ui->StatusBar1);
    m_chance = new ChancePanel(*ui->StatusBar1, *ui->DBGrid1, *m_resultModel, m_locale, this);

    connect(ui->btnThongKe, &QPushButton::clicked, this, &TfrmThongKe::btnThongKeClick);
    connect(ui->btnXoaKQTK, &QPushButton::clicked, this, &TfrmThongKe::btnXoaKQTKClick);
    connect(ui->btnLocLo, &QPushButton::clicked, this, &TfrmThongKe::btnLocLoClick);
    connect(ui->btnTinhTrung, &QPushButton::clicked, this, &TfrmThongKe::btnTinhTrungClick);
    connect(ui->btnSortLo, &QPushButton::clicked, this, &TfrmThongKe::btnSortLoClick);
    connect(ui->btnCopyBoLo, &QPushButton::clicked, this, &TfrmThongKe::btnCopyBoLoClick);
    connect(ui->btnXemKQXS, &QPushButton::clicked, this, &TfrmThongKe::btnXemKQXSClick);
    connect(ui->edtSoLoTren1Bo, &QLineEdit::textChanged, this, &TfrmThongKe::edtSoLoTren1BoChange);
    // Rows ordered by a title click are no longer in the order a new measure names.
    connect(ui->cbbKieuThongKe, &QComboBox::currentIndexChanged, this,
            &TfrmThongKe::ClearSortState);

    connect(m_runControl.get(), &RunController::busyChanged, this,
            &TfrmThongKe::SetProcessingState);
    connect(m_runControl.get(), &RunController::progressed, this, &TfrmThongKe::UpdateTimerTimer);
    connect(m_runControl.get(), &RunController::ended, this, &TfrmThongKe::FinishRun);
    // The rows follow the inputs as they are when the run ends.
    m_runControl->setCollectionChoice([this] { return ReadCollectionChoice(); });
    connect(m_runControl.get(), &RunController::startFailed, this, [this](const QString& error) {
        m_messages.showMessage(QStringLiteral("Lỗi khởi tạo: ") + error);
    });
    // The backtest window, from the grid's right-click menu: the top band has
    // no free room for another button.
    auto* actKiemDinh =
        new QAction(QStringLiteral("Kiểm định thiết lập này với ngẫu nhiên..."), ui->DBGrid1);
    actKiemDinh->setObjectName(QStringLiteral("actKiemDinh"));
    m_export->addMenuAction(actKiemDinh);
    connect(actKiemDinh, &QAction::triggered, this, &TfrmThongKe::actKiemDinhClick);

    // The form's size is the default; the layouts give the smallest size at
    // which every control keeps its room, and the grid takes what is left.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(0, 0)));
    WindowFit::Place(*this, QSize(1036, 725));
}

// The keyboard drives a whole run: Enter in an input of the run or on the
// start button, or F5 anywhere in the window, starts a run or stops one.
void TfrmThongKe::setUpKeyboard() {
    auto* enter = new EnterClicks(this);
    for (QWidget* input : std::initializer_list<QWidget*>{
             ui->dtpNgayThongKe, ui->edtSoNgayThongKe, ui->edtSoLoTren1Bo,
             ui->edtSoNhayXacDinhTrung, ui->cbbKieuThongKe, ui->cbbSapXep, ui->edtSoKetQuaHienThi,
             ui->edtSoConLoCanLoc}) {
        enter->watch(input, ui->btnThongKe);
        // The line edit inside a list or a date picker may hold the focus itself.
        for (QLineEdit* inner :
             input->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
            enter->watch(inner, ui->btnThongKe);
    }
    for (QPushButton* button : ui->pnlTop->findChildren<QPushButton*>())
        enter->watch(button, button);
    enter->watch(ui->edtLoCanLoc, nullptr);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, ui->btnThongKe, &QPushButton::click);
}

void TfrmThongKe::setUpGrid() {
    QTableView* grid = ui->DBGrid1;
    m_resultModel = new ResultTableModel(this, m_locale);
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
    if (watched == ui->DBGrid1 && IsEnterKey(event)) {
        DBGrid1DblClick(); // on the current row, as a double-click
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- creation, destruction

void TfrmThongKe::FormCreate() {
    ui->dtpNgayThongKe->setDate(QDate::currentDate());
    m_store.ConnectDatabase();
    QCoreApplication::processEvents();
    RunStartupUpdate();
    QCoreApplication::processEvents();
    // Loading may take a moment on a long history; keep the start-up responsive.
    m_store.setEventPump([] { QCoreApplication::processEvents(); });
    m_store.LoadKQXSData();
    // From here on the store pumps nothing: a click handled inside a run's
    // preparation could otherwise start a second run over the day table.
    m_store.setEventPump({});
    UpdateDataSummary();
    ShowUpdateOutcome();
    UpdateTotalCombinationsLabel();
    FCurrentSortColumn.reset();
    FCurrentSortDirection = -1;
    LoadThongKeSettings();
    if (m_options.chanceHistories >= 0)
        m_chance->setHistories(m_options.chanceHistories);
}

void TfrmThongKe::FormDestroy() {
    m_destroying = true;
    SaveThongKeSettings();
    m_chance->shutDown();
    // Workers read the day table owned by m_store: stop them, and the progress
    // timer, before anything they use goes away.
    m_runControl->shutDown();
    if (FKQXSUpdater) {
        try {
            FKQXSUpdater->CancelUpdate();
            FKQXSUpdater.reset(); // saves its settings, flushes and stops its writer
        } catch (const std::exception&) {
            // Closing goes on; the coordinator logs its own failures.
        }
    }
}

// Creation step 6: fetch the days missing since the newest stored one before
// loading, waiting up to 300 rounds of 100 ms. The coordinator delivers its
// completion on this thread, so each round runs an event loop rather than
// sleeping; the round ends early when the completion arrives. While the wait
// runs, a small window shows its progress; its button ends the wait at once,
// which then goes on as a wait that ran out: cancel, then load what is stored.
// Errors of the update never stop the start-up and are not shown.
void TfrmThongKe::RunStartupUpdate() {
    FUpdateCompleted = false;
    if (!m_options.startupUpdate)
        return;
    bool skipped = false; // outlives the window that sets it
    std::unique_ptr<TfrmCapNhat> progress;
    try {
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = settingsFilePath();
        FKQXSUpdater = std::make_unique<TKQXSAutoUpdater>(m_options.databasePath, environment);
        m_updateOutcome = {};
        FKQXSUpdater->setOnComplete([this](bool success, int processed, const QString&) {
            m_updateOutcome.success = success;
            m_updateOutcome.processed = processed;
            KQXSUpdaterComplete();
        });
        progress = std::make_unique<TfrmCapNhat>(m_locale);
        connect(progress.get(), &TfrmCapNhat::skipRequested, progress.get(),
                [this, &skipped, shown = progress.get()] {
                    skipped = true;
                    // The window goes at once; the update is let go, not waited for.
                    shown->hide();
                    if (FKQXSUpdater)
                        FKQXSUpdater->setCancelWaitMs(kSkipCancelWaitMs);
                    if (m_startupWait)
                        m_startupWait->quit();
                });
        FKQXSUpdater->setOnProgress(
            [this, shown = progress.get()](DayNumber, int processed, int total, const QString&) {
                m_updateOutcome.total = total;
                shown->setProgress(processed, total);
            });
        FKQXSUpdater->UpdateMissingDates();
        m_updateOutcome.ran = !FUpdateCompleted || m_updateOutcome.total > 0;
        if (!FUpdateCompleted)
            progress->show(); // nothing to show when no day was missing
        for (int round = 0; round < m_options.startupWaitRounds && !FUpdateCompleted && !skipped;
             ++round) {
            QEventLoop wait;
            m_startupWait = &wait;
            QTimer::singleShot(100, &wait, &QEventLoop::quit);
            wait.exec();
            m_startupWait = nullptr;
        }
        m_updateOutcome.completed = FUpdateCompleted;
        if (!FUpdateCompleted) {
            progress->setStopping();
            FKQXSUpdater->CancelUpdate();
        }
        progress->hide();
        FKQXSUpdater->setOnProgress({});
        m_updateOutcome.notStored = static_cast<int>(FKQXSUpdater->DaysNotStored().size());
    } catch (...) {
        m_startupWait = nullptr;
        if (FKQXSUpdater)
            FKQXSUpdater->setOnProgress({});
    }
}

void TfrmThongKe::KQXSUpdaterComplete() {
    if (m_destroying)
        return;
    FUpdateCompleted = true;
    if (m_startupWait)
        m_startupWait->quit();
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
    ThongKeSettings inputs;
    inputs.SoNgayThongKe = ui->edtSoNgayThongKe->text();
    inputs.SoLoTren1Bo = ui->edtSoLoTren1Bo->text();
    inputs.SoNhayXacDinhTrung = ui->edtSoNhayXacDinhTrung->text();
    inputs.KieuThongKe = ItemIndex(ui->cbbKieuThongKe);
    inputs.SapXep = ItemIndex(ui->cbbSapXep);
    inputs.SoKetQuaHienThi = ui->edtSoKetQuaHienThi->text();
    inputs.SoConLoCanLoc = ui->edtSoConLoCanLoc->text();
    inputs.NgayThongKe = FormatNgayText(chosenDay());
    inputs.LoCanLoc = ui->edtLoCanLoc->toPlainText();
    inputs.SoNhayTrung = SoNhayTrungFromCaption(ui->lblSoNhayTrung->text());
    inputs.SoLichSuNgauNhien = m_chance->histories();
    return inputs;
}

void TfrmThongKe::applyInputs(const ThongKeSettings& inputs) {
    ui->edtSoNgayThongKe->setText(inputs.SoNgayThongKe);
    ui->edtSoLoTren1Bo->setText(inputs.SoLoTren1Bo); // refreshes lblProgressDetail
    ui->edtSoNhayXacDinhTrung->setText(inputs.SoNhayXacDinhTrung);
    ui->cbbKieuThongKe->setCurrentIndex(inputs.KieuThongKe); // out of range: no selection
    ui->cbbSapXep->setCurrentIndex(inputs.SapXep);
    ui->edtSoKetQuaHienThi->setText(inputs.SoKetQuaHienThi);
    ui->edtSoConLoCanLoc->setText(inputs.SoConLoCanLoc);
    if (const DayNumber day = inputs.NgayThongKeDay(); day > 0)
        ui->dtpNgayThongKe->setDate(DateFromDayNumber(day));
    ui->edtLoCanLoc->setPlainText(inputs.LoCanLoc);
    ui->lblSoNhayTrung->setText(SoNhayTrungCaption(inputs.SoNhayTrung));
    m_chance->setHistories(inputs.SoLichSuNgauNhien);
}

void TfrmThongKe::UpdateDataSummary() {
    // An empty results file says how to fill it.
    m_status->showSummary(m_store.DataSummaryText(m_locale),
                          m_store.FKQXSData().empty() ? DrawStore::EmptyDataHint() : QString());
}

void TfrmThongKe::ShowUpdateOutcome() {
    const std::vector<TKQXSRecord>& days = m_store.FKQXSData();
    const QString text = RunStatusText::UpdateOutcomeText(
        m_updateOutcome, days.empty() ? 0 : days.back().NgayDate, m_locale);
    m_status->showUpdateOutcome(text);
}

QString TfrmThongKe::updateStatusText() const {
    return m_status->updateOutcome();
}

QString TfrmThongKe::runStatusText() const {
    return m_status->run();
}

void TfrmThongKe::ShowRunStatus(const QString& note) {
    m_status->showRun(m_shownRun ? RunStatusText::RunRange(m_shownRun->first, m_shownRun->last)
                                 : QString(),
                      note);
}

void TfrmThongKe::UpdateTotalCombinationsLabel() {
    ui->lblProgressDetail->setText(TotalCombinationsText(ui->edtSoLoTren1Bo->text(), m_locale));
}

void TfrmThongKe::edtSoLoTren1BoChange() {
    // During a run the label belongs to the progress display. Otherwise the
    // counter starts again from 0 for the new k, and the bar with it.
    if (!isProcessing()) {
        UpdateTotalCombinationsLabel();
        ui->ProgressBar->setValue(0);
    }
}

DayNumber TfrmThongKe::chosenDay() const {
    return DayNumberFromDate(ui->dtpNgayThongKe->date());
}

// ---------------------------------------------------------------- run control

void TfrmThongKe::btnThongKeClick() {
    if (isProcessing())
        m_runControl->stop(); // the rows found so far are shown before it returns
    else
        StartRun();
}

RunInputs TfrmThongKe::readRunInputs() const {
    RunInputs inputs;
    inputs.SoLoTren1Bo = ui->edtSoLoTren1Bo->text();
    inputs.SoNgayThongKe = ui->edtSoNgayThongKe->text();
    inputs.SoNhayXacDinhTrung = ui->edtSoNhayXacDinhTrung->text();
    inputs.SoKetQuaHienThi = ui->edtSoKetQuaHienThi->text();
    inputs.SoConLoCanLoc = ui->edtSoConLoCanLoc->text();
    inputs.KieuThongKe = ItemIndex(ui->cbbKieuThongKe);
    inputs.SapXep = ItemIndex(ui->cbbSapXep);
    inputs.NgayThongKe = chosenDay();
    inputs.workers = m_options.workers;
    inputs.walk = m_options.fullWalk ? SetWalk::Full : SetWalk::Auto;
    const QString decimalPoint = m_locale.decimalPoint();
    inputs.decimalSeparator = decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front();
    return inputs;
}

std::optional<RunRequest> TfrmThongKe::ValidateInputs(QString& message) {
    const RunInputCheck check = CheckRunInputs(readRunInputs());
    if (check.request)
        return check.request;
    message = check.message;
    if (QWidget* faulty = controlOf(check.faulty))
        faulty->setFocus();
    return std::nullopt;
}

QWidget* TfrmThongKe::controlOf(RunInput input) const {
    switch (input) {
    case RunInput::None:
        return nullptr;
    case RunInput::SoLoTren1Bo:
        return ui->edtSoLoTren1Bo;
    case RunInput::SoNgayThongKe:
        return ui->edtSoNgayThongKe;
    case RunInput::SoNhayXacDinhTrung:
        return ui->edtSoNhayXacDinhTrung;
    case RunInput::SoKetQuaHienThi:
        return ui->edtSoKetQuaHienThi;
    case RunInput::SoConLoCanLoc:
        return ui->edtSoConLoCanLoc;
    case RunInput::KieuThongKe:
        return ui->cbbKieuThongKe;
    case RunInput::SapXep:
        return ui->cbbSapXep;
    }
    return nullptr;
}

void TfrmThongKe::StartRun() {
    QString message;
    const std::optional<RunRequest> request = ValidateInputs(message);
    if (!request) {
        m_messages.showMessage(message);
        return;
    }
    // A new run ends the chance histories of the last one at once.
    m_chance->stop();
    m_runSettings = request->settings;
    m_runDays = request->dayCount;
    // The grid keeps the previous rows until this run's rows are shown; they
    // lose their title order, as the run's rows come in the order of its measure.
    FResultData = std::make_shared<std::vector<ResultRow>>();
    ClearSortState();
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
void TfrmThongKe::FinishRun(bool stopped) {
    const int64_t total = m_runControl->total();
    if (!stopped) {
        ui->lblProgressDetail->setText(ProgressDetailText(total, total, m_locale));
        ui->ProgressBar->setValue(100);
    }
    const int64_t done = m_runControl->progress();
    CollectThreadResults();
    if (!FResultData->empty())
        m_shownRun = m_startedRun;
    // A stop leaves rows found among part of the sets; that stays said until
    // the next run.
    ShowRunStatus(stopped ? RunStatusText::Stopped(done, total, m_locale) : QString());
    if (stopped)
        ui->lblThoiGianChay->setText(QStringLiteral("Đã dừng — ") +
                                     FormatElapsedTime(m_runControl->elapsedSeconds()));
    StartChance(stopped);
}

CollectionChoice TfrmThongKe::ReadCollectionChoice() const {
    return {GetSortColumn(ItemIndex(ui->cbbKieuThongKe)),
            GetSortDirection(ItemIndex(ui->cbbSapXep)),
            ReadInteger(ui->edtSoKetQuaHienThi->text()).value_or(500)};
}

void TfrmThongKe::CollectThreadResults() {
    const CollectionChoice choice = ReadCollectionChoice();
    *FResultData = m_runControl->collect(choice.sortSlot, choice.sortDirection, choice.count);
    ui->lblThoiGianChay->setText(FormatElapsedTime(m_runControl->elapsedSeconds()));
    if (FResultData->empty()) {
        ui->edtLoCanLoc->setPlainText(EmptyResultMessage());
        return;
    }
    DisplayResults(FResultData);
}

void TfrmThongKe::SetProcessingState(bool busy) {
    QFont font = ui->btnThongKe->font();
    font.setBold(busy);
    ui->btnThongKe->setFont(font);
    ui->btnThongKe->setText(busy ? kBusyCaption : kIdleCaption);
    ui->btnCopyBoLo->setEnabled(!busy);
}

void TfrmThongKe::UpdateTimerTimer(int64_t progress, int64_t total, int elapsedSeconds) {
    ui->ProgressBar->setValue(ProgressPercent(progress, total));
    ui->lblThoiGianChay->setText(FormatElapsedTime(elapsedSeconds));
    ui->lblProgressDetail->setText(ProgressDetailText(progress, total, m_locale));
    m_status->showRunning(RunStatusText::ElapsedWithEstimate(elapsedSeconds, progress, total));
}

// ---------------------------------------------------------------- result table

void TfrmThongKe::DisplayResults(const std::shared_ptr<std::vector<ResultRow>>& rows) {
    if (!rows || rows->empty())
        return;
    const int count = ReadInteger(ui->edtSoKetQuaHienThi->text()).value_or(500);
    try {
        m_resultModel->setRows(rows, count);
        ResultGrid::FitToRows(*ui->DBGrid1, *m_resultModel);
        if (m_resultModel->rowCount() > 0) {
            ui->DBGrid1->setCurrentIndex(m_resultModel->index(0, 0));
            ui->DBGrid1->setFocus();
        }
        FilterLoFromResults();
        CalculateHits();
    } catch (const std::exception& e) {
        m_resultModel->clear();
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị kết quả: ") + ErrorMessage(e));
    }
    UpdateSortIndicators();
}

void TfrmThongKe::DBGrid1TitleClick(int column) {
    if (FResultData->empty())
        return;
    if (column == ResultTableModel::kChanceColumn) {
        SortByChanceTitle();
        return;
    }
    const std::optional<ResultSlot> slot = SlotAt(column);
    if (!slot)
        return;
    FCurrentSortDirection =
        slot == FCurrentSortColumn && !m_chanceSorted ? -FCurrentSortDirection : -1;
    FCurrentSortColumn = slot;
    m_chanceSorted = false;
    SortRowsForTitle(*FResultData, *slot, FCurrentSortDirection, m_locale);
    DisplayResults(FResultData);
    UpdateSortIndicators();
}

void TfrmThongKe::SortByChanceTitle() {
    FCurrentSortDirection = m_chanceSorted ? -FCurrentSortDirection : -1;
    m_chanceSorted = true;
    SortRowsByChance(*FResultData, FCurrentSortDirection, m_locale);
    DisplayResults(FResultData);
    UpdateSortIndicators();
}

// The rows just collected are in the order the run was collected in, which is
// the order the histories are ranked in. A stopped run's rows rank no whole
// list: nothing to set beside chance.
void TfrmThongKe::StartChance(bool runStopped) {
    const CollectionChoice choice = ReadCollectionChoice();
    ChanceSettings settings;
    settings.run = m_runSettings;
    settings.run.sortSlot = choice.sortSlot;
    settings.run.sortDirection = choice.sortDirection;
    settings.run.walk = SetWalk::Auto; // the same rows; the full walk is only for comparisons
    settings.days = m_runDays;
    settings.workers = m_options.workers;
    m_chance->start(settings, runStopped ? nullptr : FResultData);
}

void TfrmThongKe::UpdateSortIndicators() {
    if (m_chanceSorted)
        m_resultModel->updateSortIndicatorColumn(ResultTableModel::kChanceColumn,
                                                 FCurrentSortDirection);
    else
        m_resultModel->updateSortIndicators(FCurrentSortColumn, FCurrentSortDirection);
}

void TfrmThongKe::btnXoaKQTKClick() {
    m_resultModel->clear();
    ClearSortState();
}

void TfrmThongKe::ClearSortState() {
    FCurrentSortColumn.reset();
    FCurrentSortDirection = -1;
    m_chanceSorted = false;
    UpdateSortIndicators();
}

// ---------------------------------------------------------------- set tools

void TfrmThongKe::FilterLoFromResults() {
    const int rowCount = m_resultModel->rowCount();
    if (!m_resultModel->hasTable() || rowCount == 0) {
        ui->edtLoCanLoc->setPlainText(QStringLiteral("Không có dữ liệu để lọc con lô"));
        return;
    }
    const int count = ReadInteger(ui->edtSoConLoCanLoc->text()).value_or(10);
    if (count <= 0)
        return;
    QStringList setTexts;
    setTexts.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row)
        setTexts.append(m_resultModel->rowAt(row)->BoLo);
    const QStringList lo = FilterLo(setTexts, count);
    if (!lo.isEmpty())
        ui->edtLoCanLoc->setPlainText(lo.join(QStringLiteral(", ")));
    ui->DBGrid1->setCurrentIndex(m_resultModel->index(0, 0));
}

void TfrmThongKe::CalculateHits() {
    const HitCheckResult result =
        CheckHits(ui->edtLoCanLoc->toPlainText(), chosenDay(), m_store.FKQXSData());
    ui->lblSoNhayTrung->setText(HitCaption(result));
}

void TfrmThongKe::btnLocLoClick() {
    FilterLoFromResults();
    CalculateHits();
}

void TfrmThongKe::btnTinhTrungClick() {
    CalculateHits();
}

void TfrmThongKe::btnSortLoClick() {
    const LoSortResult result = SortLo(ui->edtLoCanLoc->toPlainText());
    switch (result.outcome) {
    case LoSortResult::EmptyMemo:
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để sắp xếp!"));
        break;
    case LoSortResult::NoValidNumber:
        m_messages.showMessage(QStringLiteral("Không tìm thấy số hợp lệ để sắp xếp!"));
        break;
    case LoSortResult::Sorted:
        ui->edtLoCanLoc->setPlainText(result.text);
        break;
    }
}

void TfrmThongKe::btnCopyBoLoClick() {
    const QString text = TrimControl(ui->edtLoCanLoc->toPlainText());
    if (text.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để copy!"));
        return;
    }
    try {
        PutOnClipboard(text);
        m_messages.showMessage(QStringLiteral("Đã copy vào clipboard thành công!"));
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi copy vào clipboard: ") + ErrorMessage(e));
    }
}

// ---------------------------------------------------------------- viewers

void TfrmThongKe::btnXemKQXSClick() {
    if (m_store.FKQXSData().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để hiển thị!"));
        return;
    }
    try {
        if (!m_frmKQXS)
            m_frmKQXS = new TfrmKQXS(m_messages, this);
        m_frmKQXS->LoadFromMemory(m_store.FKQXSData());
        m_frmKQXS->show();
        m_frmKQXS->raise();
        m_frmKQXS->activateWindow();
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi khi hiển thị form KQXS: ") + ErrorMessage(e));
    }
}

void TfrmThongKe::actKiemDinhClick() {
    KiemDinhInputs inputs;
    inputs.chosenDay = chosenDay();
    inputs.days = ui->edtSoNgayThongKe->text();
    inputs.k = ui->edtSoLoTren1Bo->text();
    inputs.threshold = ui->edtSoNhayXacDinhTrung->text();
    inputs.measure = ItemIndex(ui->cbbKieuThongKe);
    inputs.order = ItemIndex(ui->cbbSapXep);
    try {
        if (!m_frmKiemDinh)
            m_frmKiemDinh =
                new TfrmKiemDinh(m_messages, this, {m_options.workers, m_options.fullWalk});
        m_frmKiemDinh->ShowKiemDinh(inputs, DrawHistory::FromStore(m_store));
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi kiểm định: ") + ErrorMessage(e));
    }
}

void TfrmThongKe::DBGrid1DblClick() {
    const ResultRow* row = nullptr;
    if (m_resultModel->hasTable() && m_resultModel->rowCount() > 0) {
        const QModelIndex current = ui->DBGrid1->currentIndex();
        row = m_resultModel->rowAt(current.isValid() ? current.row() : 0);
    }
    if (!row) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu để hiển thị tần suất!"));
        return;
    }
    if (row->BoLo.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Dòng này không có dữ liệu bộ lô!"));
        return;
    }
    auto readInteger = [](const QLineEdit* edit) {
        const std::optional<int> value = ParseInt32Exact(TrimControl(edit->text()));
        if (!value)
            throw KqxsError(
                QStringLiteral("'%1' không phải là số nguyên hợp lệ").arg(edit->text()));
        return *value;
    };
    int dayCount = 0;
    int threshold = 0;
    try {
        dayCount = readInteger(ui->edtSoNgayThongKe);
        threshold = readInteger(ui->edtSoNhayXacDinhTrung);
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi đọc dữ liệu: ") + ErrorMessage(e));
        return;
    }
    if (m_store.FKQXSData().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để tính toán tần suất!"));
        return;
    }
    if (dayCount <= 0) {
        m_messages.showMessage(QStringLiteral("Số ngày thống kê phải lớn hơn 0!"));
        return;
    }
    // The row is copied: the frequency window runs modally, and nothing may
    // re-order the rows under it meanwhile.
    const ResultRow shown = *row;
    // The row's own days and threshold: the calendar and a recomputation then
    // agree with its values, whatever the inputs say now.
    std::optional<TfrmTanSuat::DayRange> runDays;
    if (m_shownRun) {
        runDays = TfrmTanSuat::DayRange{m_shownRun->first, m_shownRun->last};
        dayCount = m_shownRun->dayCount;
        threshold = m_shownRun->threshold;
    }
    try {
        if (!m_frmTanSuat)
            m_frmTanSuat = new TfrmTanSuat(m_messages, this);
        m_frmTanSuat->ShowTanSuat(
            shown.BoLo, chosenDay(), dayCount, threshold, m_store.FKQXSData(), shown.Win,
            shown.Miss, shown.TyLeWin, QString::number(shown.TongSoNhay), shown.TyLeVeDeu,
            shown.MaxThong, shown.DangThong, shown.MaxGan, shown.DangGan, shown.ChomGan, runDays);
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi hiển thị form tần suất: ") + ErrorMessage(e));
    }
}
