/*
 * Runs a modal window that shows one set over a date range as a calendar, one row for each month
 * and one cell for each day, under titles and a line of measures. ShowTanSuat calls prepare, which
 * builds the TTanSuatMeasures and fills everything from the request; later btnXemTanSuatClick does
 * the same from the inputs. Both paths store set, threshold and range in members before
 * BuildFrequencyGrid, which takes them from there. Editing a date or the day count only adjusts
 * the matching input and the stored range; the grid waits for the button. m_updatingControls tells
 * the window's own writes from the user's.
 */
#include "ui/viewers/TfrmTanSuat.h"

#include "application/NumberInput.h"
#include "core/KqxsError.h"
#include "core/NumberText.h"
#include "engine/SetStatistics.h"
#include "ui/viewers/ItemLineLabel.h"
#include "ui/viewers/TanSuatCellDelegate.h"
#include "ui/viewers/TanSuatGridModel.h"
#include "ui/viewers/VietnameseCalendar.h"
#include "ui/viewers/ViewerFont.h"
#include "ui/viewers/WindowFit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kClientWidth = 1055;
// Height before the first prepare; from then on AdjustFormHeight fits the window to the number of
// months.
constexpr int kDesignClientHeight = 661;
constexpr int kMonthColumnWidth = 60;
constexpr int kSideMargin = 8;
// Also subtracted in createTitles, so that the grid starts exactly kGridTop pixels down.
constexpr int kTopMargin = 2;
constexpr int kBottomMargin = 10;

// The window writes its own inputs while this lives; their change handlers
// then do nothing. The flag is restored however the scope is left.
class UpdatingControls {
public:
    // Remembering the previous value lets guards nest: an inner one restores true, and only the
    // outermost one lets the handlers react again.
    explicit UpdatingControls(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~UpdatingControls() { m_flag = m_previous; }
    UpdatingControls(const UpdatingControls&) = delete;
    UpdatingControls& operator=(const UpdatingControls&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

DayNumber PickerDay(const QDateEdit* picker) {
    return DayNumberFromDate(picker->date());
}

QString RangeTitle(qint64 dayCount, DayNumber start, DayNumber end) {
    return QStringLiteral("Tần Suất %1 Ngày. Từ Ngày %2 Đến Ngày %3")
        .arg(QString::number(dayCount), FormatDayDmy(start), FormatDayDmy(end));
}

// Both values go into one arg call, which replaces the markers in a single pass. A typed set that
// happens to contain "%2" is therefore shown as typed; chained arg calls would replace it.
QString BoLoTitle(const QString& boLo, int threshold) {
    return QStringLiteral("Bộ Lô: %1. Số Nháy Xác Định Trúng: %2")
        .arg(boLo, QString::number(threshold));
}

// An input is named after its own label (its accessible name and the label's
// buddy); without one, assistive tools would name it after the group box.
void NameAfter(QWidget* input, QLabel* label) {
    // The label needs its final text before this call, because the accessible name is a copy taken
    // here and does not follow later changes.
    label->setBuddy(input);
    input->setAccessibleName(label->text());
}

QDateEdit* MakePicker(QWidget* parent, QLabel* label) {
    auto* picker = new QDateEdit(parent);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setFont(ViewerFont(15));
    picker->setMinimumWidth(116);
    UseVietnameseCalendar(picker);
    NameAfter(picker, label);
    return picker;
}

QLineEdit* MakeEdit(QWidget* parent, Qt::Alignment alignment) {
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(alignment);
    edit->setFont(ViewerFont(15));
    return edit;
}

// A one-line title in its font, made smaller only if a machine's fonts are too
// wide for the label to show it whole.
void SetFittedText(QLabel* label, const QString& text, QFont font) {
    // The label must already have its laid-out width, since the room is measured now and not again
    // on a resize. The font comes in by value at full size, so a short text after a long one is
    // shown large again. Shrinking goes one pixel at a time and stops at 9, even if the text is
    // still too wide.
    label->setText(text);
    const int room = label->contentsRect().width();
    while (font.pixelSize() > 9 && QFontMetricsF(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

QFont RangeTitleFont() {
    return ViewerFont(17, true);
}

QFont BoLoTitleFont() {
    return ViewerFont(19, false, true);
}

// Starts from the widget's own palette so that its other colours stay. Labels draw with WindowText
// and push buttons with ButtonText, so setting both serves either kind.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}
} // namespace

TfrmTanSuat::TfrmTanSuat(MessageSink& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setWindowTitle(QStringLiteral("Tần Suất Xuất Hiện Bộ Lô"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(ViewerFont(12));
    // The titles and the inputs keep a band of kGridTop pixels at the top and
    // share the window's width; the grid takes the rest of the window, which
    // can grow and shrink down to a few month rows.
    setMinimumSize(kClientWidth, kGridTop + kMinGridHeight + kBottomMargin);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(kSideMargin, kTopMargin, kSideMargin, kBottomMargin);
    root->setSpacing(0);
    auto* band = new QHBoxLayout;
    band->setSpacing(4);
    // Titles and inputs share the width 4 to 3. At the minimum width, 1055 less the margins of 16
    // and the spacing of 4 leaves 1035, of which three sevenths is about 443; the box's minimum of
    // 447 then wins and the titles get the rest.
    band->addLayout(createTitles(), 4);
    band->addWidget(createDateGroupBox(), 3, Qt::AlignTop);
    root->addLayout(band);
    // Has to run before the next line, as m_grid is null until then. The stretch of 1 there gives
    // the grid all the height the band does not use.
    createGrid();
    root->addWidget(m_grid, 1);
    resize(kClientWidth, kDesignClientHeight);
}

// The three lines above the grid, one over the other; the detail line has
// three lines' room, as ten items of four-digit values need.
QVBoxLayout* TfrmTanSuat::createTitles() {
    m_lblKhoangNgayThongKe = new QLabel(this);
    m_lblKhoangNgayThongKe->setObjectName(QStringLiteral("lblKhoangNgayThongKe"));
    m_lblKhoangNgayThongKe->setFixedHeight(23);
    m_lblKhoangNgayThongKe->setAlignment(Qt::AlignCenter);
    m_lblKhoangNgayThongKe->setFont(RangeTitleFont());
    SetTextColour(m_lblKhoangNgayThongKe, QColor(138, 43, 226));

    m_lblBoLo = new QLabel(this);
    m_lblBoLo->setObjectName(QStringLiteral("lblBoLo"));
    m_lblBoLo->setFixedHeight(26);
    m_lblBoLo->setAlignment(Qt::AlignCenter);
    m_lblBoLo->setFont(BoLoTitleFont());
    SetTextColour(m_lblBoLo, Qt::red);

    m_lblThongTinChiTiet = new ItemLineLabel(this);
    m_lblThongTinChiTiet->setObjectName(QStringLiteral("lblThongTinChiTiet"));
    // The fixed heights 23, 26 and 66 are repeated in the spacing at the end of this method;
    // change them together.
    m_lblThongTinChiTiet->setFixedHeight(66);
    m_lblThongTinChiTiet->setWordWrap(true);
    m_lblThongTinChiTiet->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_lblThongTinChiTiet->setFont(ViewerFont(16));

    // Labels of long texts ask for no width of their own: the titles are
    // fitted to the room they get, and the detail line wraps.
    for (QLabel* label : {m_lblKhoangNgayThongKe, m_lblBoLo, m_lblThongTinChiTiet})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_lblKhoangNgayThongKe);
    titles->addWidget(m_lblBoLo);
    titles->addWidget(m_lblThongTinChiTiet);
    // Fills the band up to the grid's top: 118 - 2 - 23 - 26 - 66 leaves 1 pixel. A taller label
    // would make this negative and push the grid below kGridTop, on which the height sums in
    // AdjustFormHeight rest.
    titles->addSpacing(kGridTop - kTopMargin - 23 - 26 - 66);
    return titles;
}

// Dates and the day count on the left; the set edit across the rest of the
// first row, wide enough for ten lô; the threshold and the button below it.
QGroupBox* TfrmTanSuat::createDateGroupBox() {
    m_groupBox = new QGroupBox(QStringLiteral("Chọn Ngày Xem Tần Suất"), this);
    m_groupBox->setObjectName(QStringLiteral("GroupBox1"));
    // Must stay within the 116 pixels of the band (kGridTop less the top margin), or the box and
    // not the titles would decide where the grid starts.
    m_groupBox->setFixedHeight(112);
    m_groupBox->setMinimumWidth(447);
    QLabel* lblTuNgay = new QLabel(QStringLiteral("Từ Ngày:"), m_groupBox);
    m_picker1 = MakePicker(m_groupBox, lblTuNgay);
    m_picker1->setObjectName(QStringLiteral("DateTimePicker1"));
    QLabel* lblDenNgay = new QLabel(QStringLiteral("Đến Ngày:"), m_groupBox);
    m_picker2 = MakePicker(m_groupBox, lblDenNgay);
    m_picker2->setObjectName(QStringLiteral("DateTimePicker2"));
    QLabel* lblSoNgay = new QLabel(QStringLiteral("Số Ngày:"), m_groupBox);
    m_dayCountEdit = MakeEdit(m_groupBox, Qt::AlignCenter);
    m_dayCountEdit->setObjectName(QStringLiteral("Edit1"));
    NameAfter(m_dayCountEdit, lblSoNgay);
    m_edtBoLo = MakeEdit(m_groupBox, Qt::AlignLeft | Qt::AlignVCenter);
    m_edtBoLo->setObjectName(QStringLiteral("edtBoLo"));
    // This edit has no label to be named after, so its accessible name is given directly.
    m_edtBoLo->setAccessibleName(QStringLiteral("Bộ Lô"));
    auto* lblNhayXDTrung = new QLabel(QStringLiteral("Số Nháy Xác Định Trúng:"), m_groupBox);
    lblNhayXDTrung->setWordWrap(true);
    lblNhayXDTrung->setFixedWidth(92);
    m_thresholdEdit = MakeEdit(m_groupBox, Qt::AlignCenter);
    m_thresholdEdit->setObjectName(QStringLiteral("Edit2"));
    m_thresholdEdit->setFixedWidth(54);
    NameAfter(m_thresholdEdit, lblNhayXDTrung);
    m_btnXemTanSuat = new QPushButton(QStringLiteral("Xem\nTần Suất"), m_groupBox);
    m_btnXemTanSuat->setObjectName(QStringLiteral("btnXemTanSuat"));
    m_btnXemTanSuat->setFont(ViewerFont(17, true));
    m_btnXemTanSuat->setMinimumWidth(95);
    m_btnXemTanSuat->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    SetTextColour(m_btnXemTanSuat, QColor(150, 75, 0));

    auto* grid = new QGridLayout(m_groupBox);
    grid->setContentsMargins(6, 0, 6, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(lblTuNgay, 0, 0);
    grid->addWidget(m_picker1, 0, 1);
    grid->addWidget(lblDenNgay, 1, 0);
    grid->addWidget(m_picker2, 1, 1);
    grid->addWidget(lblSoNgay, 2, 0);
    grid->addWidget(m_dayCountEdit, 2, 1);
    grid->addWidget(m_edtBoLo, 0, 2, 1, 3);
    grid->addWidget(lblNhayXDTrung, 1, 2, 2, 1);
    grid->addWidget(m_thresholdEdit, 1, 3, 2, 1, Qt::AlignVCenter);
    grid->addWidget(m_btnXemTanSuat, 1, 4, 2, 1);
    // The extra width goes to the set, which is the longest text.
    grid->setColumnStretch(4, 1);

    // Only the dates and the day count depend on each other and need handlers. The set and the
    // threshold are read when the button is clicked.
    connect(m_picker1, &QDateEdit::dateChanged, this, [this] { DateTimePicker1Change(); });
    connect(m_picker2, &QDateEdit::dateChanged, this, [this] { DateTimePicker2Change(); });
    connect(m_dayCountEdit, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(m_btnXemTanSuat, &QPushButton::clicked, this, &TfrmTanSuat::btnXemTanSuatClick);
    return m_groupBox;
}

void TfrmTanSuat::createGrid() {
    m_gridModel = new TanSuatGridModel(this);
    m_delegate = new TanSuatCellDelegate(m_currentThreshold, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setMinimumHeight(kMinGridHeight);
    m_grid->setModel(m_gridModel);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // ScrollToLastRow and topRow count in whole rows: per-item scrolling makes the scroll bar's
    // value a row index instead of a pixel offset.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A month's 31 days at 30 pixels and the month column of 60 take 990 pixels, which fit in the
    // 1039 between the side margins at the minimum width.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setWordWrap(false);
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid
    // The header row (day numbers) and the month column are the grid's fixed
    // row and column, each one default cell high or 60 pixels wide.
    QHeaderView* days = m_grid->horizontalHeader();
    days->setMinimumSectionSize(10);
    days->setDefaultSectionSize(kDefaultRowHeight);
    days->setSectionResizeMode(QHeaderView::Fixed);
    days->setFixedHeight(kDefaultRowHeight);
    days->setHighlightSections(false);
    QHeaderView* months = m_grid->verticalHeader();
    months->setMinimumSectionSize(10);
    months->setDefaultSectionSize(kDefaultRowHeight);
    months->setSectionResizeMode(QHeaderView::Fixed);
    months->setFixedWidth(kMonthColumnWidth);
    months->setDefaultAlignment(Qt::AlignCenter);
    months->setHighlightSections(false);
}

TfrmTanSuat::~TfrmTanSuat() = default;

void TfrmTanSuat::ShowTanSuat(const TanSuatRequest& request,
                              const std::vector<TKQXSRecord>& allDays) {
    // Runs to its end before the window appears; if it throws, exec is not reached and nothing is
    // shown.
    prepare(request, allDays);
    exec();
}

void TfrmTanSuat::prepare(const TanSuatRequest& request, const std::vector<TKQXSRecord>& allDays) {
    // Replaces the measures of the previous opening. The object stays after the window closes,
    // until the next prepare or the destructor.
    m_measures = std::make_unique<TTanSuatMeasures>(allDays);
    const QString& boLo = request.row.BoLo;
    m_currentBoLo = boLo;
    m_currentThreshold = request.threshold;

    // The range is dayCount calendar days ending the day before the chosen
    // one. A start before the pickers' first date could not be shown in them
    // (and a huge day count would leave the calendar), so it stops there.
    m_endDate = request.chosenDay - 1;
    // Both ends count: with chosen day 1000 and 30 days the end is 999 and the start 999 - 30 + 1
    // = 970. The 64-bit sum keeps a huge day count from overflowing before the limit below is
    // applied; only then is it narrowed to DayNumber.
    const qint64 start = qint64(m_endDate) - request.dayCount + 1;
    m_startDate = static_cast<DayNumber>(
        std::max<qint64>(start, DayNumberFromDate(m_picker1->minimumDate())));
    // Absent run days, a first day of zero or less, or a reversed pair leave the calendar range
    // computed above in force. The title and the day count box show request.dayCount in either
    // case, so that number need not equal the calendar days between the two dates.
    if (const auto& runDays = request.runDays;
        runDays && runDays->first > 0 && runDays->first <= runDays->last) {
        // The days the row was computed on: its values and the calendar agree.
        m_startDate = runDays->first;
        m_endDate = runDays->last;
    }

    // The titles are fitted to the width the layout gives them.
    layout()->activate();
    SetFittedText(m_lblKhoangNgayThongKe, RangeTitle(request.dayCount, m_startDate, m_endDate),
                  RangeTitleFont());
    SetFittedText(m_lblBoLo, BoLoTitle(boLo, request.threshold), BoLoTitleFont());
    m_lblThongTinChiTiet->setText(detailText(request.row, QString::number(request.row.TongSoNhay)));
    writeControls(m_startDate, m_endDate, request.dayCount, request.threshold, boLo);

    BuildFrequencyGrid();
    // Dropping the current cell as well as the selection makes selectedRow return -1 on every
    // opening. The grid opens at its first month, whereas a click on the button ends at the last
    // one.
    m_grid->clearSelection();
    m_grid->setCurrentIndex({});
    m_grid->scrollToTop();
}

// The total comes as text because the callers format it differently: prepare passes plain digits,
// the button's handler a grouped number. In the pattern "%Win" stays literal, as no digit follows
// the percent sign, and "%10" is read as the tenth marker. All ten values go into one call for
// that reason too.
QString TfrmTanSuat::detailText(const ResultRow& row, const QString& tongNhay) {
    return QStringLiteral("Win: %1 | Miss: %2 | %Win: %3 | Tổng Nháy: %4 | Tỷ Lệ Về Đều: %5 | "
                          "Max Thông: %6 | Đang Thông: %7 | Max Gan: %8 | Đang Gan: %9 | "
                          "Chớm Gan: %10")
        .arg(QString::number(row.Win), QString::number(row.Miss), row.TyLeWin, tongNhay,
             row.TyLeVeDeu, QString::number(row.MaxThong), QString::number(row.DangThong),
             QString::number(row.MaxGan), QString::number(row.DangGan),
             QString::number(row.ChomGan));
}

void TfrmTanSuat::writeControls(DayNumber start, DayNumber end, int dayCount, int threshold,
                                const QString& boLo) {
    // Without the guard each write would set off the handlers: setting the end date, for example,
    // would recompute the start date just written from whatever the day count box still held.
    const UpdatingControls updating(m_updatingControls);
    m_picker1->setDate(DateFromDayNumber(start));
    m_picker2->setDate(DateFromDayNumber(end));
    m_dayCountEdit->setText(QString::number(dayCount));
    m_thresholdEdit->setText(QString::number(threshold));
    m_edtBoLo->setText(boLo);
}

int TfrmTanSuat::rowCount() const {
    // The model counts month rows from 0; rowCount, topRow and selectedRow count grid rows with
    // the header as row 0. Hence the 1 added in each of them.
    return m_gridModel->monthCount() + 1;
}

int TfrmTanSuat::topRow() const {
    // The position is relative to the viewport, which starts below the header. With no month row
    // there the answer is -1, reported as row 1.
    const int row = m_grid->rowAt(0);
    return row < 0 ? 1 : row + 1;
}

int TfrmTanSuat::selectedRow() const {
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

// A new start date changes the day count. A new end date or day count moves the start instead, so
// the end date is never changed by the other two inputs.
void TfrmTanSuat::DateTimePicker1Change() {
    if (!m_updatingControls)
        SyncDayCountFromDates();
}

void TfrmTanSuat::DateTimePicker2Change() {
    if (!m_updatingControls)
        SyncStartFromDayCount();
}

void TfrmTanSuat::Edit1Change() {
    if (!m_updatingControls)
        SyncStartFromDayCount();
}

void TfrmTanSuat::SyncStartFromDayCount() {
    // An empty or half-typed count reads as 0 and leaves the start date alone, so nothing jumps
    // while the user is typing.
    const int dayCount = ReadInteger(m_dayCountEdit->text()).value_or(0);
    if (dayCount <= 0)
        return;
    const DayNumber end = PickerDay(m_picker2);
    // m_measures is null until the first prepare; the range then shrinks to the end day alone.
    const DayNumber start = m_measures ? m_measures->FindStartDateByDrawCount(end, dayCount) : end;
    {
        // Keeps dateChanged of the start picker from calling SyncDayCountFromDates, which would
        // overwrite the count being typed.
        const UpdatingControls updating(m_updatingControls);
        m_picker1->setDate(DateFromDayNumber(start));
    }
    m_startDate = start;
    m_endDate = end;
}

void TfrmTanSuat::SyncDayCountFromDates() {
    const DayNumber start = PickerDay(m_picker1);
    const DayNumber end = PickerDay(m_picker2);
    // A reversed range leaves the count and the stored range as they were; readInputs refuses it
    // if it is still reversed at the click.
    if (start > end)
        return;
    const int32_t draws = m_measures ? m_measures->CountDrawsInRange(start, end) : 0;
    {
        const UpdatingControls updating(m_updatingControls);
        m_dayCountEdit->setText(QString::number(draws));
    }
    m_startDate = start;
    m_endDate = end;
}

// The inputs as the user left them, or nothing when one is refused: the
// message is shown and the control at fault has the focus.
std::optional<TfrmTanSuat::Inputs> TfrmTanSuat::readInputs() {
    Inputs in;
    try {
        in.boLo = m_edtBoLo->text().trimmed();
        in.threshold = requireInteger(m_thresholdEdit->text());
        in.start = PickerDay(m_picker1);
        in.end = PickerDay(m_picker2);
        in.dayCount = requireInteger(m_dayCountEdit->text());
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Dữ liệu nhập không hợp lệ: ") + ErrorMessage(e));
        return std::nullopt;
    }
    if (in.boLo.isEmpty()) {
        m_messages.showMessage(QStringLiteral("Vui lòng nhập bộ lô!"));
        m_edtBoLo->setFocus();
        return std::nullopt;
    }
    if (in.threshold < 0) {
        m_messages.showMessage(QStringLiteral("Số nháy xác định trúng không được âm!"));
        m_thresholdEdit->setFocus();
        return std::nullopt;
    }
    if (in.start > in.end) {
        m_messages.showMessage(QStringLiteral("Ngày bắt đầu không được lớn hơn ngày kết thúc!"));
        m_picker1->setFocus();
        return std::nullopt;
    }
    return in;
}

void TfrmTanSuat::btnXemTanSuatClick() {
    const std::optional<Inputs> in = readInputs();
    if (!in)
        return;
    // Returns before any member or title is changed, so the earlier result stays complete on
    // screen.
    if (!m_measures || m_measures->days().empty()) {
        m_messages.showMessage(QStringLiteral("Không có dữ liệu KQXS để tính toán!"));
        return;
    }
    // The range comes from the two dates. dayCount goes only into the title and back into its box.
    const auto& [boLo, threshold, start, end, dayCount] = *in;

    m_currentBoLo = boLo;
    m_currentThreshold = threshold;
    m_startDate = start;
    m_endDate = end;

    SetFittedText(m_lblKhoangNgayThongKe, RangeTitle(dayCount, start, end), RangeTitleFont());
    SetFittedText(m_lblBoLo, BoLoTitle(boLo, threshold), BoLoTitleFont());
    m_lblThongTinChiTiet->setText(QStringLiteral("Đang tính toán thống kê chi tiết..."));
    // Paints the waiting text at once. The calculation below blocks the event loop, so an ordinary
    // update would be drawn only after the result had replaced the text.
    m_lblThongTinChiTiet->repaint();

    // Writes the values back in the form they were read, for example the set without its outer
    // spaces.
    writeControls(start, end, dayCount, threshold, boLo);

    // Measures and grid have separate try blocks: if the measures fail, the detail line carries
    // the error and the calendar is still built.
    try {
        const SetMeasures stats = m_measures->CalculateDetailedStats(boLo, start, end, threshold);
        // The row's set text is not part of the detail line: any rank will do.
        const ResultRow row = MakeResultRow(1, 1, stats, DecimalSeparator(QLocale()));
        m_lblThongTinChiTiet->setText(detailText(row, FormatGrouped(stats.TongSoNhay, QLocale())));
    } catch (const std::exception& e) {
        m_lblThongTinChiTiet->setText(QStringLiteral("Lỗi tính toán thống kê: ") + ErrorMessage(e));
    }

    try {
        BuildFrequencyGrid();
        ScrollToLastRow();
    } catch (const std::exception& e) {
        m_messages.showMessage(QStringLiteral("Lỗi tính toán tần suất: ") + ErrorMessage(e));
    }
}

// The order matters: InitMonthRows sets the month count against which FillDayCells checks its
// rows, and the view is told of the change once, after the last cell is written.
void TfrmTanSuat::BuildFrequencyGrid() {
    InitMonthRows();
    FillDayCells();
    m_gridModel->cellsChanged();
    m_grid->viewport()->update();
}

void TfrmTanSuat::InitMonthRows() {
    const QDate start = DateFromDayNumber(m_startDate);
    const QDate end = DateFromDayNumber(m_endDate);
    int months = 0;
    if (start.isValid() && end.isValid())
        months = (end.year() - start.year()) * 12 + (end.month() - start.month()) + 1;
    m_gridModel->initMonths(start.year(), start.month(), months);
    // Has to follow initMonths, since the height is worked out from rowCount.
    AdjustFormHeight();
}

void TfrmTanSuat::AdjustFormHeight() {
    // Four months make 5 rows with the header: 33 * 5 = 165, and 118 + 165 + 10 = 293 for the
    // window. Sixteen months need 689; from seventeen on the sum passes kMaxClientHeight, the
    // height stays at 700 and the grid scrolls. The width is never reduced below what the user has
    // set.
    const int gridHeight = (kDefaultRowHeight + 3) * rowCount();
    const int clientHeight = std::min(kGridTop + gridHeight + kBottomMargin, kMaxClientHeight);
    // The fitted height, or the screen's height where it is smaller; the grid
    // then scrolls.
    WindowFit::Place(*this, QSize(std::max(width(), kClientWidth), clientHeight));
}

void TfrmTanSuat::FillDayCells() {
    const QDate start = DateFromDayNumber(m_startDate);
    if (!start.isValid())
        return;
    // Split once here because the pieces are the same for every day of the loop.
    const QStringList pieces = TTanSuatMeasures::SplitBoLo(m_currentBoLo);
    for (DayNumber d = m_startDate; d <= m_endDate; ++d) {
        const QDate date = DateFromDayNumber(d);
        // Months since the start month, the same sum as in InitMonthRows without its final 1. For
        // a start on 20 November 2023, 5 January 2024 falls in row 12 + (1 - 11) = 2, column 5.
        const int row = (date.year() - start.year()) * 12 + (date.month() - start.month());
        if (row < 0 || row >= m_gridModel->monthCount())
            continue;
        // A negative count, also used when there are no measures, leaves the cell empty, while a
        // count of 0 is written as "0". The two therefore look different in the calendar.
        const int count = m_measures ? m_measures->CountPiecesOnDate(pieces, d) : -1;
        m_gridModel->setCell(row, date.day(), count < 0 ? QString() : QString::number(count));
    }
}

// Selects the last month and scrolls so that it is the bottom row shown. The sums use grid rows,
// in which the header is row 0 and the first month row 1.
void TfrmTanSuat::ScrollToLastRow() {
    const int fixedRows = 1;
    const int rows = rowCount();
    // The header's height is added because visibleRows includes the header row, as rows does.
    const int clientHeight = m_grid->horizontalHeader()->height() + m_grid->viewport()->height();
    const int visibleRows = clientHeight / kDefaultRowHeight;
    // With 20 months rows is 21; a header of 30 and a viewport of 300 give 11 visible rows. As 20
    // > 10, the first row shown is 21 - 11 + 1 = 11, and the ten rows 11 to 20 fill the view. When
    // all months fit, it stays at row 1.
    int firstShown =
        rows - fixedRows > visibleRows - fixedRows ? rows - visibleRows + fixedRows : fixedRows;
    firstShown = std::max(firstShown, fixedRows);
    if (rows - 1 >= fixedRows) {
        // The last grid row is rows - 1, and the model's index is one less because it leaves out
        // the header. With no months this step is skipped.
        m_grid->selectRow(rows - 2);
        m_grid->setCurrentIndex(m_gridModel->index(rows - 2, 0));
    }
    // Comes last because making a cell current can itself scroll the view. The bar counts from 0
    // for the first month, hence the header row is taken off: row 11 in the example above gives
    // 10.
    m_grid->verticalScrollBar()->setValue(firstShown - fixedRows);
}
