/*
 * Runs a backtest of a statistics setting over a range of days and shows its summary, its day
 * table and its cumulative chart. showBacktest hands over the draw history and fills the inputs;
 * the button then checks them, builds a Backtest and starts it on other threads, while a timer
 * polls its progress on the window's thread. A natural end arrives as a queued call and a stop
 * waits for the threads, but both finish in showOutcome, which copies the results out and frees
 * the Backtest. m_activeRunId names the run whose end is still awaited, with 0 for none.
 * m_shownRun remembers the inputs behind the results on show, so that later edits can be flagged.
 */
#include "ui/viewers/TfrmKiemDinh.h"
#include "ui/viewers/WindowFit.h"

#include "application/RunStatusText.h"
#include "application/RunText.h"
#include "core/KqxsError.h"
#include "core/NgayText.h"
#include "core/NumberText.h"
#include "ui/viewers/EnterStarts.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/KiemDinhChart.h"
#include "ui/viewers/KiemDinhControls.h"
#include "ui/viewers/KiemDinhTableModel.h"
#include "ui/viewers/ViewerFont.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kIdleCaption = QStringLiteral("Bắt đầu Kiểm định");
const QString kBusyCaption = QStringLiteral("STOP");
const QString kErrorPrefix = QStringLiteral("Lỗi kiểm định: ");

} // namespace

TfrmKiemDinh::TfrmKiemDinh(MessageSink& messages, QWidget* parent, KiemDinhOptions options)
    : QDialog(parent), m_messages(messages), m_options(options) {
    buildLayout();
}

// Clearing the run ID before the backtest goes makes backtestFinished ignore an end that is posted
// while the object is being torn down.
TfrmKiemDinh::~TfrmKiemDinh() {
    // The day threads post their end to this window: none may outlive it.
    m_activeRunId = 0;
    m_backtest.reset();
}

// Built as the dialogs of Qt's layout examples are: a band of three group
// boxes (the range, the setting, the progress) over a splitter with the
// summary and the days on the left and the chart on the right.
void TfrmKiemDinh::buildLayout() {
    setObjectName(QStringLiteral("frmKiemDinh"));
    setWindowTitle(QStringLiteral("Kiểm Định Thiết Lập Với Ngẫu Nhiên"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setModal(false);
    setFont(ViewerFont(12));
    applyStyleSheet();

    // The order of creation matters from here on: connectControls needs every input, the timer's
    // slot needs the progress widgets, and showSummary and showCurves at the end need the summary
    // layout, the chart, its check box and the date pickers.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    auto* band = new QHBoxLayout;
    root->addLayout(band);
    band->addWidget(createRangeBox(), 3);
    band->addWidget(createSettingBox(), 5);
    band->addWidget(createProgressBox(), 3);
    // Sits between the inputs and the results and stays hidden, taking no room, until
    // markEarlierResults finds that the inputs no longer match the results on show.
    m_lblKetQuaCu = new QLabel(this);
    m_lblKetQuaCu->setObjectName(QStringLiteral("lblKetQuaCu"));
    m_lblKetQuaCu->setWordWrap(true);
    m_lblKetQuaCu->setFont(ViewerFont(12, true));
    m_lblKetQuaCu->setStyleSheet(QStringLiteral("color: #8a1f11; background-color: #fff3cd;"
                                                " border: 1px solid #e0b252; padding: 4px;"));
    m_lblKetQuaCu->setVisible(false);
    root->addWidget(m_lblKetQuaCu);
    root->addWidget(createResults(), 1);
    createTimers();
    connectControls();

    // Empty arguments put the window in its state before a first run: the explanatory hint in
    // place of figures, and a chart without curves.
    showSummary({});
    showCurves({});
    // The minimum fits a screen of 1366 × 768 at 125 %; the default where there is room.
    setMinimumSize(900, 520);
    WindowFit::Place(*this, QSize(1280, 820));
}

void TfrmKiemDinh::applyStyleSheet() {
    // Set on the dialog, the sheet reaches its child widgets too. The group box's top margin makes
    // the strip in which its title is placed, so the margin and the title's position have to
    // change together.
    setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: #2e6da4; border: 1px solid #204d74;"
        " border-radius: 3px; font-weight: bold; padding: 8px 16px; }"
        "QPushButton:hover { background-color: #3a7fc0; }"
        "QPushButton:pressed { background-color: #204d74; }"
        "QPushButton:disabled { background-color: #9db5cc; color: #eef2f6; }"
        // Bold captions on the frame's top line; the fields keep a regular face.
        "QGroupBox { font-weight: bold; border: 1px solid #b8b8b8; border-radius: 2px;"
        " margin-top: 7px; padding-top: 10px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 7px; top: 0px; }"));
}

// The range and the rows taken each day.
QGroupBox* TfrmKiemDinh::createRangeBox() {
    QGroupBox* gbxKhoang = Group(QStringLiteral(" Khoảng kiểm định "), this);
    auto* range = new QFormLayout(gbxKhoang);
    QLabel* lblTuNgay = Caption(QStringLiteral("Từ ngày:"), gbxKhoang);
    m_dtpTuNgay = DatePicker("dtpTuNgay", lblTuNgay, gbxKhoang);
    QLabel* lblDenNgay = Caption(QStringLiteral("Đến ngày:"), gbxKhoang);
    m_dtpDenNgay = DatePicker("dtpDenNgay", lblDenNgay, gbxKhoang);
    QLabel* lblSoBo = Caption(QStringLiteral("Số bộ lấy mỗi ngày:"), gbxKhoang);
    m_edtSoBoMoiNgay = NumberEdit("edtSoBoMoiNgay", lblSoBo, gbxKhoang);
    // Only a starting value: showBacktest fills the other inputs on opening but leaves this one
    // alone, so a number the user typed survives closing and reopening the window.
    m_edtSoBoMoiNgay->setText(QStringLiteral("10"));
    m_edtSoBoMoiNgay->setToolTip(QStringLiteral("Số bộ đứng đầu lấy từ kết quả thống kê "
                                                "của mỗi ngày (1 đến %1)")
                                     .arg(kMaxBacktestTop));
    range->addRow(lblTuNgay, m_dtpTuNgay);
    range->addRow(lblDenNgay, m_dtpDenNgay);
    range->addRow(lblSoBo, m_edtSoBoMoiNgay);
    return gbxKhoang;
}

// The setting each day runs with, as in the main window.
QGroupBox* TfrmKiemDinh::createSettingBox() {
    QGroupBox* gbxThietLap = Group(QStringLiteral(" Thiết lập thống kê "), this);
    auto* setting = new QGridLayout(gbxThietLap);
    QLabel* lblSoNgay = Caption(QStringLiteral("Số ngày thống kê:"), gbxThietLap);
    m_edtSoNgayThongKe = NumberEdit("edtSoNgayThongKe", lblSoNgay, gbxThietLap);
    QLabel* lblSoLo = Caption(QStringLiteral("Số lô trên 1 bộ:"), gbxThietLap);
    m_edtSoLoTren1Bo = NumberEdit("edtSoLoTren1Bo", lblSoLo, gbxThietLap);
    QLabel* lblSoNhay = Caption(QStringLiteral("Số nháy xác định trúng:"), gbxThietLap);
    m_edtSoNhayXacDinhTrung = NumberEdit("edtSoNhayXacDinhTrung", lblSoNhay, gbxThietLap);
    QLabel* lblKieu = Caption(QStringLiteral("Kiểu thống kê:"), gbxThietLap);
    // Only the index of the chosen item is used later, by inputTexts and showBacktest, so the
    // order of the items carries meaning and their wording does not.
    m_cbbKieuThongKe = ListBox("cbbKieuThongKe", lblKieu, KieuThongKeItems(), gbxThietLap);
    QLabel* lblSapXep = Caption(QStringLiteral("Sắp xếp:"), gbxThietLap);
    m_cbbSapXep = ListBox("cbbSapXep", lblSapXep, SapXepItems(), gbxThietLap);
    setting->addWidget(lblSoNgay, 0, 0);
    setting->addWidget(m_edtSoNgayThongKe, 0, 1);
    setting->addWidget(lblSoLo, 1, 0);
    setting->addWidget(m_edtSoLoTren1Bo, 1, 1);
    setting->addWidget(lblSoNhay, 2, 0);
    setting->addWidget(m_edtSoNhayXacDinhTrung, 2, 1);
    setting->addWidget(lblKieu, 0, 2);
    setting->addWidget(m_cbbKieuThongKe, 0, 3);
    setting->addWidget(lblSapXep, 1, 2);
    setting->addWidget(m_cbbSapXep, 1, 3);
    // Columns 1 and 3 hold the fields and share the spare width equally; the caption columns 0 and
    // 2 keep to their text.
    setting->setColumnStretch(1, 1);
    setting->setColumnStretch(3, 1);
    setting->setHorizontalSpacing(10);
    return gbxThietLap;
}

// Start and stop, with the progress.
QGroupBox* TfrmKiemDinh::createProgressBox() {
    QGroupBox* gbxTienDo = Group(QStringLiteral(" Tiến độ kiểm định "), this);
    auto* progress = new QGridLayout(gbxTienDo);
    m_btnKiemDinh = new QPushButton(kIdleCaption, gbxTienDo);
    m_btnKiemDinh->setObjectName(QStringLiteral("btnKiemDinh"));
    m_btnKiemDinh->setFont(ViewerFont(12, true));
    // Push buttons in a QDialog are auto-default, so Enter could press this one from anywhere in
    // the window. Turning that off leaves Enter to the inputs that connectControls hands to
    // EnterStarts.
    m_btnKiemDinh->setAutoDefault(false);
    m_progressBar = new QProgressBar(gbxTienDo);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar shows percent, not days, so its range stays the same for every run and showProgress
    // converts the day count.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(17);
    m_progressBar->setAccessibleName(QStringLiteral("Tiến độ kiểm định"));
    m_lblProgressDetail = Caption(QStringLiteral("Đã xét: 0/0 ngày"), gbxTienDo);
    m_lblProgressDetail->setObjectName(QStringLiteral("lblProgressDetail"));
    m_lblProgressDetail->setFont(ViewerFont(11));
    m_lblThoiGianChay = Caption(QStringLiteral("0 giây"), gbxTienDo);
    m_lblThoiGianChay->setObjectName(QStringLiteral("lblThoiGianChay"));
    m_lblThoiGianChay->setFont(ViewerFont(11));
    // A line of its own: with the time left it reads "1 phút 4 giây — còn khoảng 3 phút 5 giây".
    m_lblThoiGianChay->setWordWrap(true);
    progress->addWidget(m_btnKiemDinh, 0, 0);
    progress->addWidget(m_progressBar, 1, 0);
    progress->addWidget(m_lblProgressDetail, 2, 0);
    progress->addWidget(m_lblThoiGianChay, 3, 0);
    return gbxTienDo;
}

// The summary and the days on the left, the chart on the right.
QSplitter* TfrmKiemDinh::createResults() {
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Without this, dragging the handle far enough would fold the summary or the chart away
    // completely.
    split->setChildrenCollapsible(false);
    auto* left = new QWidget(split);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(createSummaryBox(left), 3);
    leftColumn->addWidget(createGrid(left), 2);
    auto* lblBoTrung = Caption(KiemDinhTableModel::boTrungNote(), left);
    lblBoTrung->setObjectName(QStringLiteral("lblBoTrung"));
    lblBoTrung->setWordWrap(true);
    lblBoTrung->setStyleSheet(QStringLiteral("color: #555;"));
    leftColumn->addWidget(lblBoTrung);
    QWidget* right = createChartColumn(split);
    // The stretch factors and sizes below go by position, so the left side has to be added before
    // the right.
    split->addWidget(left);
    split->addWidget(right);
    // A factor of 0 against 1 gives the width gained by enlarging the window to the chart, while
    // the text column keeps its size. The starting sizes add up to 1260, close to the 1264 pixels
    // that a 1280 wide window leaves between its two 8-pixel margins.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({560, 700});
    return split;
}

// The summary's lines; on a small screen its sentences keep their lines and
// scroll, sharing the column with the days.
QScrollArea* TfrmKiemDinh::createSummaryBox(QWidget* parent) {
    QGroupBox* gbxTongKet = Group(QStringLiteral(" Tổng kết "), parent);
    // Kept because showSummary creates its labels anew for each result and needs the box as their
    // parent, long after this method has returned.
    m_summaryBox = gbxTongKet;
    m_summaryLayout = new QGridLayout(gbxTongKet);
    m_summaryLayout->setHorizontalSpacing(10);
    m_summaryLayout->setVerticalSpacing(3);
    m_summaryLayout->setColumnStretch(1, 1);
    auto* summaryScroll = new QScrollArea(parent);
    summaryScroll->setObjectName(QStringLiteral("scrTongKet"));
    // The box follows the width of the scroll area, so long sentences wrap inside it and only the
    // height can overflow. That is why the horizontal bar can be switched off below.
    summaryScroll->setWidgetResizable(true);
    summaryScroll->setFrameShape(QFrame::NoFrame);
    summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    summaryScroll->setWidget(gbxTongKet);
    return summaryScroll;
}

// The days, one a row.
QTableView* TfrmKiemDinh::createGrid(QWidget* parent) {
    m_model = new KiemDinhTableModel(this);
    m_grid = new QTableView(parent);
    m_grid->setObjectName(QStringLiteral("gridKiemDinh"));
    m_grid->setModel(m_model);
    m_grid->setFont(ViewerFont(12));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setWordWrap(false);
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid, as in the other grids
    m_grid->setAccessibleName(QStringLiteral("Kết quả từng ngày"));
    QHeaderView* rows = m_grid->verticalHeader();
    // Fixed heights keep the view from measuring the contents of each row, which would slow down a
    // range of many days.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(20);
    rows->setVisible(false);
    QHeaderView* titles = m_grid->horizontalHeader();
    titles->setFont(ViewerFont(12, true));
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setHighlightSections(false);
    // The last column takes whatever width the others leave, so the table fills its side of the
    // splitter without a gap.
    titles->setStretchLastSection(true);
    m_grid->setColumnWidth(KiemDinhTableModel::Ngay, 90);
    m_grid->setColumnWidth(KiemDinhTableModel::Trung, 56);
    m_grid->setColumnWidth(KiemDinhTableModel::KyVong, 70);
    // Rows to a spreadsheet as in the other grids: Ctrl+C and the right-click menu.
    m_export =
        new GridExport(m_grid, m_messages, QStringLiteral("KiemDinh"), QStringLiteral("Kiểm định"));
    return m_grid;
}

// The chart's view with the switch to the difference view below it.
QWidget* TfrmKiemDinh::createChartColumn(QWidget* parent) {
    // The plot object has to exist before the view, since the view is built around its chart. It
    // is kept as a member because plotCurves redraws through it for as long as the window lives.
    m_plot = std::make_unique<KiemDinhChart>(m_locale);
    m_chart = m_plot->chart();
    auto* right = new QWidget(parent);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_chartView = new QChartView(m_chart, right); // owns the chart
    m_chartView->setObjectName(QStringLiteral("chartKiemDinh"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumWidth(420);
    rightColumn->addWidget(m_chartView, 1);
    m_chkChenhLech = new QCheckBox(QStringLiteral("Xem chênh lệch so với kỳ vọng"), right);
    m_chkChenhLech->setObjectName(QStringLiteral("chkChenhLech"));
    m_chkChenhLech->setToolTip(QStringLiteral("Vẽ số bộ trúng cộng dồn trừ đi kỳ vọng: vùng 95% "
                                              "nằm quanh 0, đường ra khỏi vùng là khác ngẫu "
                                              "nhiên."));
    rightColumn->addWidget(m_chkChenhLech);
    return right;
}

void TfrmKiemDinh::createTimers() {
    // Created idle: startBacktest starts it, and a stop, a natural end or a failed start stops it
    // again. Two ticks a second keep the elapsed time moving even when a single day takes long.
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TfrmKiemDinh::UpdateTimerTimer);
}

void TfrmKiemDinh::connectControls() {
    // Switching the view only redraws the curves already held in m_curves; no backtest is run
    // again.
    connect(m_chkChenhLech, &QCheckBox::toggled, this, &TfrmKiemDinh::plotCurves);
    connect(m_btnKiemDinh, &QPushButton::clicked, this, &TfrmKiemDinh::btnKiemDinhClick);
    EnterStarts(m_btnKiemDinh,
                {m_dtpTuNgay, m_dtpDenNgay, m_edtSoBoMoiNgay, m_edtSoNgayThongKe, m_edtSoLoTren1Bo,
                 m_edtSoNhayXacDinhTrung, m_cbbKieuThongKe, m_cbbSapXep});
    // Whatever changes an input, the user or an opening from the main window.
    for (QDateEdit* picker : {m_dtpTuNgay, m_dtpDenNgay})
        connect(picker, &QDateEdit::dateChanged, this, &TfrmKiemDinh::markEarlierResults);
    // Connected after the fields got their first texts, so building the window does not trigger
    // the comparison.
    for (QLineEdit* edit :
         {m_edtSoBoMoiNgay, m_edtSoNgayThongKe, m_edtSoLoTren1Bo, m_edtSoNhayXacDinhTrung})
        connect(edit, &QLineEdit::textChanged, this, &TfrmKiemDinh::markEarlierResults);
    for (QComboBox* list : {m_cbbKieuThongKe, m_cbbSapXep})
        connect(list, &QComboBox::currentIndexChanged, this, &TfrmKiemDinh::markEarlierResults);
}

// Results stay on show when the inputs change, for they may have cost minutes,
// but they say plainly which inputs they came from; inputs set back to those
// take the note away.
void TfrmKiemDinh::markEarlierResults() {
    // Before a first run there is nothing to compare, so the note stays hidden. After a run with
    // 10 sets a day, typing 12 shows it and typing 10 again hides it, because the current inputs
    // are compared with those of the run rather than any edit being remembered.
    const bool earlier = m_shownRun && m_shownRun->inputs != inputTexts();
    if (earlier)
        m_lblKetQuaCu->setText(EarlierResultsNote(m_shownRun->settings, m_locale));
    m_lblKetQuaCu->setVisible(earlier);
}

void TfrmKiemDinh::showBacktest(const KiemDinhInputs& inputs, DrawHistory history) {
    // An empty history leaves everything as it was: the previous history is kept, and the window
    // is neither opened nor raised.
    if (history.dates.empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để kiểm định!"));
        return;
    }
    m_history = std::move(history);
    // A backtest under way keeps its inputs on show; the window is only raised.
    if (!m_running) {
        // The opening range is worked out from the dates on hand and the day chosen in the
        // caller's window, then written to the pickers. Each setter below that changes a value
        // also triggers markEarlierResults, so the note is up to date once the last one has run.
        const BacktestRange range = OpeningRange(m_history.dates, inputs.chosenDay);
        m_dtpTuNgay->setDate(DateFromDayNumber(range.from));
        m_dtpDenNgay->setDate(DateFromDayNumber(range.to));
        m_edtSoNgayThongKe->setText(inputs.days);
        m_edtSoLoTren1Bo->setText(inputs.k);
        m_edtSoNhayXacDinhTrung->setText(inputs.threshold);
        // An item outside the list leaves it without a selection, which the
        // start refuses, as the main window's would.
        m_cbbKieuThongKe->setCurrentIndex(
            inputs.measure < m_cbbKieuThongKe->count() ? inputs.measure : -1);
        // The same rule as for the list above: in a list of 3 items, order 2 selects the last one
        // and order 3 selects nothing.
        m_cbbSapXep->setCurrentIndex(inputs.order < m_cbbSapXep->count() ? inputs.order : -1);
        // Setting the pickers does not redraw the chart. One without days takes its date axis from
        // them and has to be plotted again, while curves of an earlier run keep their own dates.
        if (m_curves.dates.empty())
            plotCurves();
    }
    show();
    raise();
    activateWindow();
}

KiemDinhInputTexts TfrmKiemDinh::inputTexts() const {
    // One snapshot serves both the check before a start and the comparison with m_shownRun. An
    // input added to the window has to be added here as well, or a change to it would go unnoticed
    // in both places.
    KiemDinhInputTexts texts;
    texts.from = DayNumberFromDate(m_dtpTuNgay->date());
    texts.to = DayNumberFromDate(m_dtpDenNgay->date());
    texts.top = m_edtSoBoMoiNgay->text();
    texts.days = m_edtSoNgayThongKe->text();
    texts.k = m_edtSoLoTren1Bo->text();
    texts.threshold = m_edtSoNhayXacDinhTrung->text();
    texts.measure = m_cbbKieuThongKe->currentIndex();
    texts.order = m_cbbSapXep->currentIndex();
    return texts;
}

QWidget* TfrmKiemDinh::controlOf(KiemDinhField field) const {
    // Leads from a failed check to the control that should get the focus. A fault in the range
    // goes to its first picker, and None yields nullptr, which the caller tests for. With no
    // default label, compilers can warn when a new field is not handled.
    switch (field) {
    case KiemDinhField::Range:
        return m_dtpTuNgay;
    case KiemDinhField::Top:
        return m_edtSoBoMoiNgay;
    case KiemDinhField::Days:
        return m_edtSoNgayThongKe;
    case KiemDinhField::K:
        return m_edtSoLoTren1Bo;
    case KiemDinhField::Threshold:
        return m_edtSoNhayXacDinhTrung;
    case KiemDinhField::Measure:
        return m_cbbKieuThongKe;
    case KiemDinhField::Order:
        return m_cbbSapXep;
    case KiemDinhField::None:
        break;
    }
    return nullptr;
}

void TfrmKiemDinh::btnKiemDinhClick() {
    // One button does both jobs, and m_running decides which, not the caption, so the caption can
    // be reworded freely.
    if (m_running)
        stopBacktest();
    else
        startBacktest();
}

void TfrmKiemDinh::startBacktest() {
    // Bad input ends the attempt before anything has changed: results on show stay, and the cursor
    // goes to the field at fault.
    const KiemDinhCheck check = CheckKiemDinhInputs(inputTexts());
    if (check.field != KiemDinhField::None) {
        m_messages.showMessage(check.message);
        if (QWidget* control = controlOf(check.field))
            control->setFocus();
        return;
    }
    // Holds until showBacktest has delivered a history, since m_history is filled nowhere else.
    if (m_history.dates.empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để kiểm định!"));
        return;
    }
    // The check supplies what the user entered. The thread count, the way sets are walked and the
    // decimal separator are not on the form, so they are added here.
    BacktestSettings settings = check.settings;
    settings.threads = m_options.threads;
    settings.run.walk = m_options.fullWalk ? SetWalk::Full : SetWalk::Auto;
    const QString decimalPoint = m_locale.decimalPoint();
    // The locale gives its decimal point as a string while the setting holds a single character,
    // so the first one is taken, with a full stop if the string is empty.
    settings.run.decimalSeparator = decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front();
    try {
        // Built in a local variable before any display is cleared: if the constructor throws, the
        // earlier results and the record of their inputs are still intact, and only the error
        // message appears.
        auto backtest = std::make_unique<Backtest>(m_history, settings);
        // Recorded from the inputs as they stand now, so the comparison right after it finds no
        // difference and removes an old note.
        m_shownRun = ShownRun{inputTexts(), settings};
        markEarlierResults();
        // Reset for each run, or one that ends by itself after a stopped one would also be
        // labelled as stopped.
        m_stopped = false;
        // The clock has to start before showProgress, which reads the elapsed time from it.
        m_startTime.start();
        showProgress(0, backtest->total(), true);
        m_model->clear();
        showCurves({});
        showSummary({});
        // m_backtest has not been set and the window is not marked as running, so returning from
        // here drops the local object and leaves the button ready for another start.
        if (backtest->total() == 0) {
            // Nothing to run: the summary still tells which days were skipped.
            showSummary(KiemDinhSummary(backtest->summary(), settings, m_locale));
            m_messages.showMessage(QStringLiteral("Không có ngày nào trong khoảng có kết quả hợp "
                                                  "lệ và đủ %1 ngày dữ liệu trước đó!")
                                       .arg(FormatGrouped(settings.days, m_locale)));
            return;
        }
        m_backtest = std::move(backtest);
        // Each start gets a new ID, and its end carries that ID along. If run 4 is stopped and run
        // 5 started before the queued end of run 4 is handled, 4 does not match 5 and the call
        // does nothing.
        const quint64 runId = ++m_runCounter;
        m_activeRunId = runId;
        // The window is marked as running and the timer is going before the threads start, so even
        // a run that ends at once finds the state that showOutcome will undo.
        setRunning(true);
        m_timer->start();
        // Runs on a day thread: the end is handed to the window's thread. The
        // window joins the threads before it goes, and Qt drops a call queued
        // for a destroyed object, so `this` is valid when it runs.
        m_backtest->start([this, runId] {
            QMetaObject::invokeMethod(
                this, [this, runId] { backtestFinished(runId); }, Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        // Clearing the ID comes first, so an end that a partly started run has already queued is
        // ignored. The rest returns the window to idle before the message appears, so another
        // start is possible.
        m_activeRunId = 0;
        m_backtest.reset();
        m_timer->stop();
        setRunning(false);
        m_messages.showMessage(kErrorPrefix + ErrorMessage(e));
    }
}

void TfrmKiemDinh::stopBacktest() {
    if (!m_backtest)
        return;
    // Set before showOutcome, which passes it to showProgress to mark the count as stopped early.
    m_stopped = true;
    m_timer->stop();
    // Days under way are abandoned at their next group of sets, so the wait is
    // short; the queued end of this run is then ignored.
    m_backtest->requestStop();
    m_backtest->wait();
    // Cleared before showOutcome, not after. The end of this run may already be queued, and if a
    // message shown there lets events through, a matching ID would lead to a second showOutcome
    // with m_backtest already gone.
    m_activeRunId = 0;
    showOutcome();
}

void TfrmKiemDinh::backtestFinished(quint64 runId) {
    // The test for 0 is needed on its own, because 0 also means that no run is active and would
    // otherwise match.
    if (runId == 0 || runId != m_activeRunId)
        return;
    m_activeRunId = 0;
    showOutcome();
}

void TfrmKiemDinh::showOutcome() {
    // Expects m_backtest to be set; both callers see to that. Everything needed from it is read
    // before the reset further down.
    m_timer->stop();
    showProgress(m_backtest->progress(), m_backtest->total(), false, m_stopped);

    // The days are used twice, so the order counts: the curves are computed from them first, and
    // only then are they moved into the table.
    std::vector<BacktestDay> days = m_backtest->days();
    const QString failure = m_backtest->failure();
    showSummary(KiemDinhSummary(m_backtest->summary(), m_backtest->settings(), m_locale));
    showCurves(CumulativeCurves(days));
    m_model->setDays(std::move(days), m_locale);
    m_backtest.reset();
    setRunning(false);
    // A failed run still shows the days it completed. The message comes last, when the window is
    // idle again and its results are in place.
    if (!failure.isEmpty())
        m_messages.showMessage(kErrorPrefix + failure);
}

void TfrmKiemDinh::setRunning(bool running) {
    // The flag and the caption change only together here, so the button cannot offer a stop when a
    // click would start.
    m_running = running;
    m_btnKiemDinh->setText(running ? kBusyCaption : kIdleCaption);
}

void TfrmKiemDinh::UpdateTimerTimer() {
    // The timer runs only during a backtest, but the check costs nothing and protects the calls
    // below from a null pointer.
    if (!m_backtest)
        return;
    showProgress(m_backtest->progress(), m_backtest->total(), true);
}

void TfrmKiemDinh::showProgress(int done, int total, bool running, bool stopped) {
    m_progressBar->setValue(ProgressPercent(done, total));
    QString detail = QStringLiteral("Đã xét: %1/%2 ngày")
                         .arg(FormatGrouped(done, m_locale), FormatGrouped(total, m_locale));
    if (stopped)
        detail += QStringLiteral(" (đã dừng)");
    m_lblProgressDetail->setText(detail);
    // Whole seconds, rounded down: 64,900 ms counts as 64. A run under way also gets an estimate
    // of the time left, worked out from the days done so far; a finished one shows only the time
    // it took.
    const int elapsed = static_cast<int>(m_startTime.elapsed() / 1000);
    m_lblThoiGianChay->setText(running ? RunStatusText::ElapsedWithEstimate(elapsed, done, total)
                                       : FormatElapsedTime(elapsed));
}

void TfrmKiemDinh::showSummary(std::vector<SummaryLine> lines) {
    // Taking item 0 until none is left empties the layout. A layout item does not own its widget,
    // so both are deleted; deleting the item alone would leave the old label visible under the new
    // ones.
    while (QLayoutItem* item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_summaryLines = std::move(lines);
    if (m_summaryLines.empty()) {
        auto* hint = Caption(QStringLiteral("Mỗi ngày của khoảng được thống kê như khi chọn ngày "
                                            "đó trong cửa sổ chính; các bộ đứng đầu được so với "
                                            "kết quả của chính ngày đó và với số lần trúng mà "
                                            "chọn ngẫu nhiên cùng số bộ sẽ có."),
                             m_summaryBox);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: #555;"));
        // Spans both columns, since the hint has no caption beside it.
        m_summaryLayout->addWidget(hint, 0, 0, 1, 2);
        return;
    }
    int row = 0;
    for (const SummaryLine& line : m_summaryLines) {
        QLabel* caption = Caption(line.caption, m_summaryBox);
        QLabel* value = Caption(line.value, m_summaryBox);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A value may wrap over several lines; aligned to the top, its caption stays level with
        // the first of them.
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (row == 0) {
            // What the figures mean, set apart as the hit count is in the main window.
            value->setFont(ViewerFont(12, true));
            value->setStyleSheet(QStringLiteral("color: blue;"));
        }
        m_summaryLayout->addWidget(caption, row, 0);
        m_summaryLayout->addWidget(value, row, 1);
        ++row;
    }
}

void TfrmKiemDinh::showCurves(KiemDinhCurves curves) {
    // Stored as well as drawn, because the check box and a later opening of the window plot the
    // same curves again.
    m_curves = std::move(curves);
    plotCurves();
}

// Without days the chart's dates span the range the pickers show.
void TfrmKiemDinh::plotCurves() {
    m_plot->plot(m_curves, m_chkChenhLech->isChecked(), m_dtpTuNgay->date(), m_dtpDenNgay->date());
}

void TfrmKiemDinh::reject() {
    // Closing stops a backtest under way; the days done stay shown for the
    // next opening.
    if (m_running)
        stopBacktest();
    // Escape comes through here, and so does the title bar's close button, since QDialog turns a
    // close into a reject. The dialog is only hidden, so its controls and results remain.
    QDialog::reject();
}
