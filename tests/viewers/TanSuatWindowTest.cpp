/*
 * Drives the set frequency window as a user would and checks what it then shows: titles, the month
 * calendar, the detail line, the date and number inputs, focus and geometry. A test fills the
 * fixture's day list, opens the window on a request, changes inputs or clicks the button, then
 * reads the widgets back; refusals arrive in a recording message sink. Opening shows the request's
 * row values as given, while a click recomputes them from the stored days, so tests of the
 * window's own measures must click first. Some checks compare grabbed pixels or lay text out
 * again, since a label's or edit's text alone does not tell what is visible.
 */
#include "tests/support/PickerCalendar.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/ItemLineLabel.h"
#include "ui/viewers/TanSuatGridModel.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

// Backgrounds of calendar days that have a draw: red when the count reaches the threshold, pale
// blue when it stays below. Days without a draw take the palette's button colour instead, see
// ButtonFace.
const QColor kRed(255, 0, 0);
const QColor kPaleBlue(204, 245, 255);

// An edit shows its whole text when the cursor at either end paints the same
// picture: a text wider than the box scrolls to keep the cursor in view.
bool ShowsWhole(QLineEdit* edit) {
    // The edit must not have the focus: a painted cursor would stand at a different place in each
    // picture and make them differ even for a short text. The cursor is left at the end.
    edit->setCursorPosition(0);
    const QImage start = edit->grab().toImage();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    return edit->grab().toImage() == start;
}

// A one-line label shows its whole text in its own font.
bool FitsOnOneLine(const QLabel* label) {
    // Measured against the contents rectangle, so margins and frame do not count as room for the
    // text.
    return QFontMetricsF(label->font()).horizontalAdvance(label->text()) <=
           label->contentsRect().width();
}

// The lines of a word-wrapped label as it paints them.
QStringList PaintedLines(const QLabel* label) {
    // The text is laid out in its bound form, the one the height check in ExpectDetailLineFits
    // measures too; breaks found in the raw text could fall at other places.
    const QString painted = ItemLineLabel::boundItems(label->text());
    QTextLayout layout(painted, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine: it decides how many characters this
        // line takes, and so where the next one starts.
        line.setLineWidth(label->contentsRect().width());
        lines.append(painted.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// Every painted line of the detail label holds whole items, and all of them
// fit the label's height.
void ExpectDetailLineFits(const QLabel* label) {
    // The ASSERTs here end this helper, not the calling test, which goes on with its next check.
    ASSERT_NE(qobject_cast<const ItemLineLabel*>(label), nullptr) << "painted as a plain label";
    const QStringList items = label->text().split(QStringLiteral(" | "));
    ASSERT_EQ(items.size(), 10) << label->text().toStdString();
    // Collects the items in painted order. Comparing the list with the label's own items at the
    // end catches an item that is lost, doubled or out of place, which the check of single parts
    // would let through.
    QStringList seen;
    for (QString line : PaintedLines(label)) {
        // The bound text holds no-break spaces inside its items; they become plain spaces again so
        // that a part can equal an item of the label's text.
        line.replace(QChar(0x00A0), u' ');
        line = line.trimmed();
        // A line that breaks after a separator ends in its bar. Without the chop, "Win: 1 |" would
        // yield the part "Win: 1 |", which is no item.
        if (line.endsWith(u'|'))
            line.chop(1);
        for (const QString& part : line.trimmed().split(QStringLiteral(" | "))) {
            EXPECT_TRUE(items.contains(part))
                << "a line breaks inside \"" << part.toStdString() << '"';
            seen.append(part);
        }
    }
    EXPECT_EQ(seen, items);
    // The height is measured with the label's real width and alignment; whole items on each line
    // would not help if the last line were cut off at the bottom.
    const QRect needed = label->fontMetrics().boundingRect(
        label->contentsRect(), Qt::TextWordWrap | label->alignment(),
        ItemLineLabel::boundItems(label->text()));
    EXPECT_LE(needed.height(), label->contentsRect().height()) << label->text().toStdString();
}

// A request as the main window's double-click makes it, with fixed row values.
TanSuatRequest Request(const QString& boLo, DayNumber chosen, int dayCount, int threshold) {
    TanSuatRequest request;
    // The numbers run from 1 to 10 in the order of the detail line, so two swapped fields show up
    // in its text. They fit no real count of the stored days, which tells received values from
    // recomputed ones.
    request.row = {.STT = 1,
                   .BoLo = boLo,
                   .Win = 1,
                   .Miss = 2,
                   .TyLeWin = QStringLiteral("3.00%"),
                   .TongSoNhay = 4,
                   .TyLeVeDeu = QStringLiteral("5.00"),
                   .MaxThong = 6,
                   .DangThong = 7,
                   .MaxGan = 8,
                   .DangGan = 9,
                   .ChomGan = 10,
                   .NgauNhien = {}};
    // The chosen day is the day after the range: 10 March with 3 days stands for 7 to 9 March.
    request.chosenDay = chosen;
    request.dayCount = dayCount;
    request.threshold = threshold;
    return request;
}

// Holds one window with its message sink and day list. A test fills the list before it calls Open;
// the list starts empty, which is itself the case of one test.
class TanSuatWindowTest : public ::testing::Test {
protected:
    // Some tests change the default locale, which is shared by the whole process; resetting it
    // here keeps their separators out of later tests, also when an ASSERT ends a test early.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Opens as the main window's double-click does, with fixed row values.
    void Open(const QString& boLo, DayNumber chosen, int dayCount, int threshold) {
        // The pending events are processed so that the layout and the sizes are settled before a
        // test reads geometry or grabs pixels.
        window.prepare(Request(boLo, chosen, dayCount, threshold), days);
        window.show();
        QApplication::processEvents();
    }

    // Calendar cell of a grid row (1 = first month) and a day of the month.
    QString Cell(int gridRow, int day) const { return window.gridModel()->cell(gridRow - 1, day); }

    // The painted background of a calendar cell, away from its centred text.
    QColor Background(int gridRow, int day) const {
        // Grid rows count the header as row 0 and days start at 1, while the model starts both at
        // 0: grid row 2, day 4 is model index (1, 3). The cell must be scrolled into view, since
        // the picture covers just the viewport.
        const QTableView* grid = window.StringGrid1();
        const QModelIndex index = grid->model()->index(gridRow - 1, day - 1);
        const QRect rect = grid->visualRect(index);
        const QImage image = grid->viewport()->grab().toImage();
        return image.pixelColor(rect.topLeft() + QPoint(3, 3));
    }

    // The colour of cells with no draw to show: days outside the range, days missing from the list
    // and dates that do not exist. It is read from the grid's palette because it depends on the
    // style.
    QColor ButtonFace() const { return window.StringGrid1()->palette().color(QPalette::Button); }

    // Starts the recompute through a real mouse click, so the button must be visible to the user's
    // eye as well as enabled whenever a test relies on its effect.
    void Click() { QTest::mouseClick(window.btnXemTanSuat(), Qt::LeftButton); }

    // Goes through setDate, which emits the picker's change signal when the date differs from the
    // current one; setting the same date again triggers no handler.
    void SetPicker(QDateEdit* picker, DayNumber day) { picker->setDate(DateFromDayNumber(day)); }

    // Declared before the window, which receives the sink in its constructor and reports to it on
    // later clicks: members are built in this order and destroyed in reverse, so the sink and the
    // days outlive the window.
    RecordingMessageSink messages;
    std::vector<TKQXSRecord> days;
    TfrmTanSuat window{messages};
};

TEST_F(TanSuatWindowTest, OpeningShowsTheCalendarDaysBeforeTheChosenDate) {
    // The counts belong to 1 to 12 March: the 7th has 2, the 8th 0, the 9th 1 and the chosen 10th
    // 3. Days on both sides of the range are stored so that empty cells there prove the range, not
    // a lack of data.
    days = DaysWithCounts(Day(2025, 3, 1), {0, 0, 0, 0, 0, 0, 2, 0, 1, 3, 0, 0});
    Open(QStringLiteral("27"), Day(2025, 3, 10), 3, 1);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tần Suất Xuất Hiện Bộ Lô"));
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 7));
    EXPECT_EQ(window.FEndDate(), Day(2025, 3, 9));
    EXPECT_EQ(window.lblKhoangNgayThongKe()->text(),
              QStringLiteral("Tần Suất 3 Ngày. Từ Ngày 07/03/2025 Đến Ngày 09/03/2025"));
    EXPECT_EQ(window.lblBoLo()->text(), QStringLiteral("Bộ Lô: 27. Số Nháy Xác Định Trúng: 1"));
    // The row's values as received, not recomputed.
    EXPECT_EQ(window.lblThongTinChiTiet()->text(),
              QStringLiteral("Win: 1 | Miss: 2 | %Win: 3.00% | Tổng Nháy: 4 | Tỷ Lệ Về Đều: 5.00 "
                             "| Max Thông: 6 | Đang Thông: 7 | Max Gan: 8 | Đang Gan: 9 | "
                             "Chớm Gan: 10"));
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 7));
    EXPECT_EQ(window.DateTimePicker2()->date(), QDate(2025, 3, 9));
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("3"));
    EXPECT_EQ(window.Edit2()->text(), QStringLiteral("1"));
    EXPECT_EQ(window.edtBoLo()->text(), QStringLiteral("27"));

    // rowCount includes the header row, so one month gives 2; the model below has no such row and
    // starts with the month at 0.
    ASSERT_EQ(window.rowCount(), 2);
    const QAbstractItemModel* model = window.StringGrid1()->model();
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("3/2025"));
    EXPECT_EQ(model->columnCount(), 31);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    EXPECT_EQ(model->headerData(30, Qt::Horizontal).toString(), QStringLiteral("31"));
    EXPECT_EQ(Cell(1, 6), QString()); // stored, but before the range
    EXPECT_EQ(Cell(1, 7), QStringLiteral("2"));
    EXPECT_EQ(Cell(1, 8), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, 9), QStringLiteral("1"));
    EXPECT_EQ(Cell(1, 10), QString()); // the chosen day itself is not in the range
    EXPECT_EQ(window.topRow(), 1);

    // Two grid rows: client height = grid top + 33 x 2 + 10.
    EXPECT_EQ(window.height(), TfrmTanSuat::kGridTop + 66 + 10);
    EXPECT_EQ(window.StringGrid1()->height(), 66);
}

TEST_F(TanSuatWindowTest, RangeAcrossTheYearHasOneRowPerMonth) {
    // Twenty draws from 20 December to 8 January, more than the range on both sides. Seven days
    // before 4 January start on 28 December, so the range takes four days of one year and three of
    // the next.
    days = DaysWithCounts(Day(2024, 12, 20), std::vector<int>(20, 1));
    Open(QStringLiteral("27"), Day(2025, 1, 4), 7, 1);

    EXPECT_EQ(window.FStartDate(), Day(2024, 12, 28));
    EXPECT_EQ(window.FEndDate(), Day(2025, 1, 3));
    ASSERT_EQ(window.rowCount(), 3);
    const QAbstractItemModel* model = window.StringGrid1()->model();
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("12/2024"));
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("1/2025"));
    for (int day = 28; day <= 31; ++day)
        EXPECT_EQ(Cell(1, day), QStringLiteral("1")) << day;
    for (int day = 1; day <= 3; ++day)
        EXPECT_EQ(Cell(2, day), QStringLiteral("1")) << day;
    // 27 December and 4 January both have a stored draw; they stay empty because one lies before
    // the range and the other is the chosen day.
    EXPECT_EQ(Cell(1, 27), QString());
    EXPECT_EQ(Cell(2, 4), QString());
}

TEST_F(TanSuatWindowTest, CellsAreRedOnHitsPaleBlueOnMissesGreyWithoutDraw) {
    // 1 to 9 March 2025 with no draw on the 4th, then February's last day.
    days = DaysWithCounts(Day(2025, 2, 28), {1, 2, 0, 1, 0, 0, 0, 1, 0, 0});
    // Index 0 is 28 February, so index 4 is 4 March. Removing the record differs from a count of
    // 0, which would be a miss and paint pale blue.
    days.erase(days.begin() + 4); // 4 March
    Open(QStringLiteral("27"), Day(2025, 3, 10), 10, 1);
    // The header, February and March: ten calendar days back from 10 March reach 28 February
    // although one of them has no draw.
    ASSERT_EQ(window.rowCount(), 3);

    EXPECT_EQ(Cell(2, 4), QString());
    EXPECT_EQ(Background(1, 28), kRed);
    EXPECT_EQ(Background(2, 1), kRed);
    EXPECT_EQ(Background(2, 2), kPaleBlue);
    EXPECT_EQ(Background(2, 3), kRed);
    EXPECT_EQ(Background(2, 4), ButtonFace()); // stored day missing in the middle
    EXPECT_EQ(Background(2, 5), kPaleBlue);
    EXPECT_EQ(Background(2, 20), ButtonFace()); // after the range
    EXPECT_EQ(Background(1, 29), ButtonFace()); // 29 February 2025 does not exist
    EXPECT_EQ(Background(1, 1), ButtonFace());  // before the range
}

TEST_F(TanSuatWindowTest, ThresholdZeroMakesEveryStoredDayRed) {
    // Three of the five days have a count of 0, and 0 reaches a threshold of 0, so they are hits
    // as well. Only the lack of a draw still gives grey, as on the chosen 6 March.
    days = DaysWithCounts(Day(2025, 3, 1), {0, 3, 0, 0, 1});
    Open(QStringLiteral("27"), Day(2025, 3, 6), 5, 0);
    for (int day = 1; day <= 5; ++day)
        EXPECT_EQ(Background(1, day), kRed) << day;
    EXPECT_EQ(Background(1, 6), ButtonFace());
}

TEST_F(TanSuatWindowTest, SetTypedAsFiveSixCountsZeroOnEveryDay) {
    days.clear();
    // Odd indexes get 05 and even ones 06, so 2 March, index 1, holds ten prizes ending in 05.
    // This first count shows that the data would match a set written with two digits.
    for (int i = 0; i < 5; ++i)
        days.push_back(
            MakeDay(Day(2025, 3, 1) + i, 10, i % 2 ? QStringLiteral("05") : QStringLiteral("06")));
    Open(QStringLiteral("05"), Day(2025, 3, 6), 5, 1);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("10"));

    // The typed items are not padded to 05 and 06. One digit matches no two-digit ending, so the
    // recompute is accepted but counts 0 on days that are full of both numbers.
    window.edtBoLo()->setText(QStringLiteral("5,6"));
    Click();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    for (int day = 1; day <= 5; ++day) {
        EXPECT_EQ(Cell(1, day), QStringLiteral("0")) << day;
        EXPECT_EQ(Background(1, day), kPaleBlue) << day;
    }
    EXPECT_TRUE(
        window.lblThongTinChiTiet()->text().startsWith(QStringLiteral("Win: 0 | Miss: 5 |")));
    EXPECT_EQ(window.lblBoLo()->text(), QStringLiteral("Bộ Lô: 5,6. Số Nháy Xác Định Trúng: 1"));
}

TEST_F(TanSuatWindowTest, StartAfterEndLeavesTheDayCountAndRefusesTheRecompute) {
    days = DaysWithCounts(Day(2025, 3, 1), std::vector<int>(9, 1));
    Open(QStringLiteral("27"), Day(2025, 3, 10), 9, 1);
    // hasFocus is true only inside the active window, so the focus check after the refusal needs
    // this.
    window.activateWindow();
    const QString detail = window.lblThongTinChiTiet()->text();

    // 20 March lies after the end date, 9 March. Such a range has no day count, so the edit keeps
    // 9 and the window's start date stays at the last usable value, while the picker itself shows
    // the new date.
    SetPicker(window.DateTimePicker1(), Day(2025, 3, 20));
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("9"));
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 1));

    Click();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages.last(),
              QStringLiteral("Ngày bắt đầu không được lớn hơn ngày kết thúc!"));
    EXPECT_TRUE(window.DateTimePicker1()->hasFocus());
    // A refused recompute leaves the former result standing, including the detail line saved
    // before the change.
    EXPECT_EQ(window.lblThongTinChiTiet()->text(), detail);
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 1));
}

TEST_F(TanSuatWindowTest, RecomputeChecksItsInputsInOrder) {
    days = DaysWithCounts(Day(2025, 3, 1), std::vector<int>(9, 1));
    // Each case spoils a single input and leaves the other two valid, so the message tells which
    // check refused it. The function pointer names the input that must receive the focus; it is
    // null for the two texts that are not whole numbers, where no focus is checked.
    struct Case {
        const char* boLo;
        const char* threshold;
        const char* dayCount;
        const char* message;
        QWidget* (*focused)(const TfrmTanSuat&);
    };
    const Case cases[] = {
        {"27", "abc", "9", "Dữ liệu nhập không hợp lệ: 'abc' không phải là số nguyên hợp lệ",
         nullptr},
        {"27", "1", "9x", "Dữ liệu nhập không hợp lệ: '9x' không phải là số nguyên hợp lệ",
         nullptr},
        {"  ", "1", "9", "Vui lòng nhập bộ lô!",
         [](const TfrmTanSuat& w) -> QWidget* { return w.edtBoLo(); }},
        {"27", "-1", "9", "Số nháy xác định trúng không được âm!",
         [](const TfrmTanSuat& w) -> QWidget* { return w.Edit2(); }},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        // Opening again restores all inputs after the previous case. Its threshold of 2 differs
        // from each threshold typed below, so a value taken over in spite of the refusal would
        // show.
        Open(QStringLiteral("27"), Day(2025, 3, 10), 9, 2);
        window.activateWindow();
        // Moves the focus off the edits first; an edit that has it after the click got it from the
        // refusal.
        window.btnXemTanSuat()->setFocus();
        window.edtBoLo()->setText(QString::fromUtf8(c.boLo));
        window.Edit2()->setText(QString::fromUtf8(c.threshold));
        window.Edit1()->setText(QString::fromUtf8(c.dayCount));
        Click();
        ASSERT_EQ(messages.messages.size(), 1) << c.message;
        EXPECT_EQ(messages.messages.last(), QString::fromUtf8(c.message));
        if (c.focused) {
            EXPECT_TRUE(c.focused(window)->hasFocus()) << c.message;
        }
        EXPECT_EQ(window.FCurrentThreshold(), 2) << c.message; // nothing taken over
    }
}

TEST_F(TanSuatWindowTest, RecomputeWithoutLoadedDaysIsRefused) {
    // Opening on an empty list reports nothing; the set, the threshold and the day count are
    // valid, so the click is refused for the missing days alone.
    Open(QStringLiteral("27"), Day(2025, 3, 10), 3, 1); // an empty list
    Click();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages.last(), QStringLiteral("Không có dữ liệu KQXS để tính toán!"));
}

TEST_F(TanSuatWindowTest, RecomputeShowsTheWindowsOwnMeasures) {
    // Set after the fixture has built its window: the separators must follow the locale in force
    // at the recompute. German gives 100,00% and 1.080, unlike the received texts with their
    // decimal point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 40 stored days on which every prize ends in 27, then two without a hit.
    std::vector<int> counts(40, 27);
    counts.push_back(0);
    counts.push_back(0);
    // Forty days from 1 January end on 9 February; the two days without a hit, 10 and 11 February,
    // fall outside the range that is set below.
    days = DaysWithCounts(Day(2025, 1, 1), counts);
    Open(QStringLiteral("27"), Day(2025, 1, 3), 2, 1);

    // The end goes first because a new end date moves the start: with a day count of 2 it becomes
    // 8 February. Setting the start afterwards puts it back to 1 January and makes the count 40.
    SetPicker(window.DateTimePicker2(), Day(2025, 2, 9));
    SetPicker(window.DateTimePicker1(), Day(2025, 1, 1));
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("40"));
    Click();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    // 40 days x 27 prizes give 1080. The run of 40 hits is still open at the end of the range, so
    // it counts as the current run and not towards the longest one, which stays 0; without a miss
    // the gap values are 0 too.
    EXPECT_EQ(window.lblThongTinChiTiet()->text(),
              QStringLiteral("Win: 40 | Miss: 0 | %Win: 100,00% | Tổng Nháy: 1.080 | Tỷ Lệ Về "
                             "Đều: 0,00 | Max Thông: 0 | Đang Thông: 40 | Max Gan: 0 | Đang Gan: "
                             "0 | Chớm Gan: 0"));
    EXPECT_EQ(window.lblKhoangNgayThongKe()->text(),
              QStringLiteral("Tần Suất 40 Ngày. Từ Ngày 01/01/2025 Đến Ngày 09/02/2025"));
    EXPECT_EQ(window.rowCount(), 3);
    EXPECT_EQ(Cell(2, 9), QStringLiteral("27"));
    EXPECT_EQ(Cell(2, 10), QString());

    // The day count as typed goes into the title; the range alone decides the measures.
    window.Edit1()->setText(QStringLiteral("40"));
    // Leaves a range of one day and sets the day count to 1, which the next lines overwrite.
    SetPicker(window.DateTimePicker1(), Day(2025, 2, 9));
    // With its signals blocked the edit takes the number without its handler running, so the start
    // stays on 9 February and the typed count disagrees with the range on purpose.
    window.Edit1()->blockSignals(true);
    window.Edit1()->setText(QStringLiteral("999"));
    window.Edit1()->blockSignals(false);
    window.edtBoLo()->setText(QStringLiteral(" 27 "));
    Click();
    EXPECT_EQ(window.lblKhoangNgayThongKe()->text(),
              QStringLiteral("Tần Suất 999 Ngày. Từ Ngày 09/02/2025 Đến Ngày 09/02/2025"));
    // The spaces around the set are removed in the edit itself, not just for the count.
    EXPECT_EQ(window.edtBoLo()->text(), QStringLiteral("27"));
    EXPECT_TRUE(window.lblThongTinChiTiet()->text().startsWith(QStringLiteral("Win: 1 | Miss: 0")));
}

TEST_F(TanSuatWindowTest, DayCountAndDateRangeFollowEachOther) {
    // Draws on 1 to 9 March 2025 except the 4th and the 5th.
    days = DaysWithCounts(Day(2025, 3, 1), std::vector<int>(9, 0));
    // Indexes 3 and 4 are 4 and 5 March. The gap makes a count of draws differ from a count of
    // calendar days, which the steps below tell apart.
    days.erase(days.begin() + 3, days.begin() + 5);
    Open(QStringLiteral("27"), Day(2025, 3, 10), 5, 1);
    // Written on opening: 5 calendar days; had a handler run, the start would
    // be the 5th most recent draw, 3 March.
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("5"));
    // 5 to 9 March is five calendar days but holds four draws, so a recount started by the pickers
    // would have put 4 into the edit.
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 5));
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 5));

    // A day count moves the start to the n-th most recent stored draw.
    window.Edit1()->setText(QStringLiteral("4"));
    // Counting back from the end date the draws are 9, 8, 7 and 6 March, so the fourth is the 6th.
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 6));
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 6));
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("4"));

    // A new end date moves the start too.
    SetPicker(window.DateTimePicker2(), Day(2025, 3, 6));
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 1)); // 6, 3, 2, 1
    EXPECT_EQ(window.FEndDate(), Day(2025, 3, 6));

    // A new start date counts the stored draws of the range.
    SetPicker(window.DateTimePicker1(), Day(2025, 3, 3));
    // From 3 to 6 March the 4th and 5th have no draw, which leaves the 3rd and the 6th.
    EXPECT_EQ(window.Edit1()->text(), QStringLiteral("2"));
    EXPECT_EQ(window.FStartDate(), Day(2025, 3, 3));

    // No usable day count: nothing moves.
    window.Edit1()->setText(QStringLiteral("0"));
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 3));
    window.Edit1()->setText(QStringLiteral("abc"));
    EXPECT_EQ(window.DateTimePicker1()->date(), QDate(2025, 3, 3));

    // The grid and the detail line wait for the recompute.
    EXPECT_EQ(Cell(1, 3), QString());
    // The calendar still shows the range of the opening, 5 to 9 March, although the pickers now
    // say 3 to 6 March.
    EXPECT_EQ(Cell(1, 6), QStringLiteral("0"));
    EXPECT_TRUE(window.lblThongTinChiTiet()->text().startsWith(QStringLiteral("Win: 1 |")));
}

TEST_F(TanSuatWindowTest, FortyMonthRowsFitSevenHundredPixels) {
    // 365 + 365 + 366 + 120 days reach from 1 January 2022 to 30 April 2025, one draw a day over
    // 40 months.
    days = DaysWithCounts(Day(2022, 1, 1), std::vector<int>(1216, 0));
    const DayNumber end = Day(2025, 4, 30);
    const DayNumber start = Day(2022, 1, 1);
    // The chosen day is one past the end because the range stops before it, and the day count
    // includes both ends, hence the + 1 in each.
    Open(QStringLiteral("27"), end + 1, end - start + 1, 1);
    ASSERT_EQ(window.rowCount(), 41);
    // Forty-one rows of 33 pixels would need 1353 for the grid alone, so the height stops at 700
    // and the grid gets what is left below its top, less the 10 pixels under it.
    EXPECT_EQ(window.height(), 700);
    EXPECT_EQ(window.StringGrid1()->height(), 572);
    EXPECT_EQ(window.topRow(), 1); // opening does not scroll

    Click();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    // The recompute selects the last month and scrolls to it; grid row 40 is that month because
    // the header is row 0.
    EXPECT_EQ(window.selectedRow(), 40);
    const QTableView* grid = window.StringGrid1();
    // Whole rows that fit, with the header counted as one of them. If 17 fit, 16 of them are
    // months, and the top row is 41 - 17 + 1 = 25: rows 25 to 40 are in view.
    const int visible = (grid->horizontalHeader()->height() + grid->viewport()->height()) /
                        TfrmTanSuat::kDefaultRowHeight;
    EXPECT_EQ(window.topRow(), 41 - visible + 1);
    const QRect last = grid->visualRect(grid->model()->index(39, 0));
    EXPECT_TRUE(grid->viewport()->rect().contains(last)) << last.y();

    // A new opening starts at the top again.
    Open(QStringLiteral("27"), end + 1, end - start + 1, 1);
    EXPECT_EQ(window.topRow(), 1);
}

TEST_F(TanSuatWindowTest, HugeDayCountStopsAtThePickersFirstDate) {
    days = DaysWithCounts(Day(2025, 3, 1), {1});
    Open(QStringLiteral("27"), Day(2025, 3, 2), 2000000000, 1);
    // Two billion days before the chosen date no picker can show, so the start is cut to the
    // earliest date the picker accepts, and the window's own start agrees with the picker.
    EXPECT_EQ(window.FStartDate(), DayNumberFromDate(window.DateTimePicker1()->minimumDate()));
    EXPECT_EQ(window.DateTimePicker1()->date(), window.DateTimePicker1()->minimumDate());
    // The last grid row is still March 2025, so the draw is found at the end of a calendar that
    // starts at the earliest date.
    EXPECT_EQ(Cell(window.rowCount() - 1, 1), QStringLiteral("1"));
    EXPECT_EQ(window.height(), 700);
}

TEST_F(TanSuatWindowTest, TextsFitWithATenLoSetOverThreeThousandDays) {
    std::vector<int> counts(3200);
    // The counts repeat 0 to 4, so the recompute at the end has hits and misses throughout the
    // range.
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<int>(i % 5);
    days = DaysWithCounts(Day(2016, 1, 1), counts);
    const QString tenLo = QStringLiteral("27,45,83,09,18,36,54,72,90,08");
    TanSuatRequest request = Request(tenLo, Day(2016, 1, 1) + 3200, 3000, 1);
    ResultRow& row = request.row; // the widest values the ten-lô set can have
    // These values cannot occur together; each is set to its widest text alone to make the line as
    // long as possible. 81000 is 27 prizes on each of 3000 days.
    row.Win = row.Miss = row.MaxThong = row.DangThong = row.MaxGan = row.DangGan = row.ChomGan =
        3000;
    row.TyLeWin = QStringLiteral("100,00%");
    row.TongSoNhay = 81000;
    row.TyLeVeDeu = QStringLiteral("1.234,56");
    window.prepare(request, days);
    window.show();
    // Fonts and layout are measured from here on, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.btnXemTanSuat()->setFocus(); // no cursor in the edits

    EXPECT_TRUE(ShowsWhole(window.edtBoLo())) << "the set edit scrolls";
    for (const QLabel* title : {window.lblKhoangNgayThongKe(), window.lblBoLo()})
        EXPECT_TRUE(FitsOnOneLine(title)) << title->text().toStdString();
    // This machine's fonts fit at the window's own sizes.
    EXPECT_EQ(window.lblKhoangNgayThongKe()->font().pixelSize(), 17);
    EXPECT_EQ(window.lblBoLo()->font().pixelSize(), 19);
    ExpectDetailLineFits(window.lblThongTinChiTiet());

    // The window's own measures, with a four-digit day count in the title.
    Click();
    EXPECT_TRUE(window.lblKhoangNgayThongKe()->text().startsWith(
        QStringLiteral("Tần Suất 3000 Ngày. Từ Ngày ")));
    EXPECT_TRUE(FitsOnOneLine(window.lblKhoangNgayThongKe()));
    ExpectDetailLineFits(window.lblThongTinChiTiet());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// From the smallest width to a 1920-pixel screen the titles and the inputs
// share the whole width above the grid: none keeps to the left side.
TEST_F(TanSuatWindowTest, TitlesAndInputsSpanTheWidthOfALargeWindow) {
    days = DaysWithCounts(Day(2025, 3, 1), {1, 0, 1});
    Open(QStringLiteral("27,45,83,09,18,36,54,72,90,08"), Day(2025, 3, 4), 3, 1);
    const auto* box = window.findChild<QGroupBox*>();
    ASSERT_NE(box, nullptr);
    const QTableView* grid = window.StringGrid1();
    // Starts at 0, so the first width just needs an edit with some room; the second must then give
    // it more than the first did.
    int setWidth = 0;
    for (int width : {window.minimumWidth(), 1920}) {
        window.resize(width, 700);
        QApplication::processEvents();
        // A refused or limited resize would make the geometry checks below speak of another width.
        ASSERT_EQ(window.width(), width);
        // The inputs end at the grid's right edge, the titles start at its left.
        EXPECT_EQ(box->geometry().right(), grid->geometry().right()) << width;
        EXPECT_LT(box->geometry().bottom(), TfrmTanSuat::kGridTop) << width;
        // The grid keeps 8 pixels on either side and 10 below: at a width of 1920 it is 1904 wide.
        EXPECT_EQ(grid->geometry(),
                  QRect(8, TfrmTanSuat::kGridTop, width - 16, 700 - TfrmTanSuat::kGridTop - 10));
        for (const QLabel* title :
             {window.lblKhoangNgayThongKe(), window.lblBoLo(), window.lblThongTinChiTiet()}) {
            EXPECT_EQ(title->geometry().left(), grid->geometry().left()) << width;
            // Each title reaches the inputs, a few pixels before them.
            EXPECT_GE(title->geometry().right(), box->geometry().left() - 8) << width;
        }
        // A control's geometry is relative to the box that holds it, so it is moved by the box's
        // position before the two are compared in window coordinates.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 window.DateTimePicker1(), window.DateTimePicker2(), window.Edit1(), window.Edit2(),
                 window.edtBoLo(), window.btnXemTanSuat()})
            EXPECT_TRUE(box->geometry().contains(control->geometry().translated(box->pos())))
                << control->objectName().toStdString() << " " << width;
        EXPECT_TRUE(ShowsWhole(window.edtBoLo())) << width;
        EXPECT_GT(window.edtBoLo()->width(), setWidth) << "the set gets room too";
        setWidth = window.edtBoLo()->width();
    }
    // At 1920 pixels the titles take more than half the width.
    EXPECT_GT(window.lblBoLo()->width(), 1920 / 2);
    EXPECT_TRUE(FitsOnOneLine(window.lblBoLo()));
    ExpectDetailLineFits(window.lblThongTinChiTiet());
}

TEST_F(TanSuatWindowTest, EachInputIsNamedAfterItsOwnLabel) {
    const std::pair<QWidget*, const char*> inputs[] = {
        {window.DateTimePicker1(), "Từ Ngày:"},
        {window.DateTimePicker2(), "Đến Ngày:"},
        {window.Edit1(), "Số Ngày:"},
        {window.edtBoLo(), "Bộ Lô"},
        {window.Edit2(), "Số Nháy Xác Định Trúng:"},
    };
    // The accessible name is what a screen reader speaks for the input; each one must match the
    // caption beside it, not that of a neighbour.
    for (const auto& [input, name] : inputs) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(name));
    }
}

TEST_F(TanSuatWindowTest, CalendarsSpeakVietnameseWhateverTheLocale) {
    // Set before a second window is built, because the fixture's own window was made under the
    // earlier locale and would not show what the constructor does with this one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    RecordingMessageSink englishMessages;
    TfrmTanSuat english(englishMessages);
    ExpectVietnameseCalendar(english.DateTimePicker1());
    ExpectVietnameseCalendar(english.DateTimePicker2());
}

TEST_F(TanSuatWindowTest, TabLeavesTheCalendarAndEscapeCloses) {
    days = DaysWithCounts(Day(2025, 3, 1), {1, 0, 1});
    Open(QStringLiteral("27"), Day(2025, 3, 4), 3, 1);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView* grid = window.StringGrid1();
    grid->setFocus();
    // With a current cell the table could use Tab to step to the next cell and keep the focus; the
    // key has to leave the grid instead, in both directions.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), grid);
    // Escape goes to whichever control got the focus from Shift+Tab, so closing does not depend on
    // the grid having it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TanSuatWindowTest, ShowTanSuatIsModalUntilClosed) {
    days = DaysWithCounts(Day(2025, 3, 1), {1, 0, 1});
    bool wasModal = false;
    // ShowTanSuat does not return until the window closes, so the check is queued beforehand and
    // runs inside its event loop. The close in it is what lets the call return; without it the
    // test would hang.
    QTimer::singleShot(0, &window, [&] {
        wasModal = window.isVisible() && window.isModal();
        window.close();
    });
    window.ShowTanSuat(Request(QStringLiteral("27"), Day(2025, 3, 4), 3, 1), days);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(window.isVisible());
    // The calendar keeps its content after the close and can still be read.
    EXPECT_EQ(Cell(1, 1), QStringLiteral("1"));
}

} // namespace
