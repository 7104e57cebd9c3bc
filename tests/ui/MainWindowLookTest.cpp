// What the main window looks like to a reader: every result column fits its
// texts and titles, the window's style stays on its own buttons, the focused
// button shows it, the date picker speaks Vietnamese, and old data is warned of.
#include "tests/ui/MainWindowFixture.h"

#include "application/DataRangeText.h"
#include "core/NgayText.h"
#include "tests/support/GridFit.h"
#include "tests/support/PickerCalendar.h"
#include "ui/main/BoxMessageSink.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmTanSuat.h"

#include "engine/SortOrder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {
const QColor kButtonBlue(0x2e, 0x6d, 0xa4);

bool HasPixel(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Every column of the result grid shows its widest text and its title whole.
void ExpectGridFits(const QTableView* grid, const char* when) {
    const QAbstractItemModel* model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest =
                std::max(widest, gridfit::CellNeeds(*grid, model->index(row, c).data().toString()));
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(widest, grid->columnWidth(c)) << when << ": " << title.toStdString();
        EXPECT_LE(gridfit::TitleNeeds(*grid, c), grid->columnWidth(c))
            << when << ": " << title.toStdString();
    }
}
} // namespace

TEST_F(MainWindowTest, EveryResultColumnFitsItsTextsAndItsTitleWithTheArrow) {
    ASSERT_TRUE(openAndRun(3));
    window->resize(1036, 725); // the default size, whatever the test screen's
    auto* grid = control<QTableView>("DBGrid1");
    ExpectGridFits(grid, "after the run");
    // Each title sorted both ways, its arrow in place.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        for (int click = 0; click < 2; ++click) {
            clickColumnTitle(column);
            const QString title =
                grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            ASSERT_TRUE(title.endsWith(u'↓') || title.endsWith(u'↑')) << title.toStdString();
            ExpectGridFits(grid, title.toUtf8().constData());
        }
    // At the default size all thirteen columns show without scrolling sideways.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
}

// The title of the column the rows are ranked by stands out, and every title
// says what it counts in the words of "Kiểu thống kê".
TEST_F(MainWindowTest, TheRankedTitleIsBoldAndEveryTitleSaysWhatItCounts) {
    ASSERT_TRUE(openAndRun(2));
    const QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
    auto bold = [model](ResultSlot slot) {
        return model->headerData(SlotIndex(slot), Qt::Horizontal, Qt::FontRole)
            .value<QFont>()
            .bold();
    };
    auto* measures = control<QComboBox>("cbbKieuThongKe");
    EXPECT_EQ(measures->currentText(), QStringLiteral("Số nháy ra"));
    EXPECT_TRUE(bold(ResultSlot::TongSoNhay));
    EXPECT_FALSE(bold(ResultSlot::Win));
    EXPECT_FALSE(bold(ResultSlot::BoLo));
    for (int item = 0; item < measures->count(); ++item)
        EXPECT_TRUE(
            model->headerData(SlotIndex(GetSortColumn(item)), Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .startsWith(measures->itemText(item) + u':'))
            << measures->itemText(item).toStdString();
    for (int column = 0; column < model->columnCount(); ++column)
        EXPECT_FALSE(
            model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty())
            << column;
    // A title click ranks the rows by its column; a run by "Số ngày về", by Win.
    clickTitle(ResultSlot::DangGan);
    EXPECT_TRUE(bold(ResultSlot::DangGan));
    EXPECT_FALSE(bold(ResultSlot::TongSoNhay));
    measures->setCurrentIndex(measures->findText(QStringLiteral("Số ngày về")));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(bold(ResultSlot::Win));
    EXPECT_FALSE(bold(ResultSlot::DangGan));
}

TEST_F(MainWindowTest, TheWindowsLookStaysOnItsOwnButtons) {
    window = openWindow();
    auto* start = control<QPushButton>("btnThongKe");
    EXPECT_NE(start->style(), QApplication::style());
    EXPECT_TRUE(HasPixel(start->grab().toImage(), kButtonBlue));

    // A message box over the window keeps the platform's look.
    BoxMessageSink sink(window.get());
    const std::unique_ptr<QMessageBox> box = sink.createBox(QStringLiteral("Lỗi lưu file: x"));
    box->show();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->style(), QApplication::style());
    EXPECT_FALSE(HasPixel(box->grab().toImage(), kButtonBlue));

    // So do the secondary windows; the frequency window's button keeps its
    // own brown caption.
    TfrmTanSuat tanSuat(messages, window.get());
    tanSuat.show();
    EXPECT_EQ(tanSuat.btnXemTanSuat()->style(), QApplication::style());
    const QImage button = tanSuat.btnXemTanSuat()->grab().toImage();
    EXPECT_FALSE(HasPixel(button, kButtonBlue));
    EXPECT_TRUE(HasPixel(button, QColor(150, 75, 0)));
    TfrmKQXS kqxs(messages, window.get());
    EXPECT_EQ(kqxs.DBGrid1()->style(), QApplication::style());
}

TEST_F(MainWindowTest, TheFocusedButtonShowsIt) {
    window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* start = control<QPushButton>("btnThongKe");
    control<QWidget>("edtSoNgayThongKe")->setFocus();
    const QImage plain = start->grab().toImage();
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());
    const QImage focused = start->grab().toImage();
    EXPECT_NE(focused, plain);
    // A border of its own colour, on every side.
    const QColor border(0xff, 0xb3, 0x00);
    EXPECT_EQ(focused.pixelColor(1, focused.height() / 2), border);
    EXPECT_EQ(focused.pixelColor(focused.width() - 2, focused.height() / 2), border);
    EXPECT_EQ(focused.pixelColor(focused.width() / 2, 1), border);
    EXPECT_FALSE(HasPixel(plain, border));
}

TEST_F(MainWindowTest, ThePickersCalendarNamesMonthsAndDaysInVietnamese) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    window = openWindow();
    ExpectVietnameseCalendar(control<QDateEdit>("dtpNgayThongKe"));
}

// Beside the stored days' summary, in the red of the update's problems, the
// status line warns when the stored days end well before the chosen day. The
// warning never widens the window beyond a 1366 × 768 screen at 125 %: where
// the line is short of room it ends in "…", whole in its tooltip.
TEST_F(MainWindowTest, OldDataIsWarnedOfBesideTheSummary) {
    const QDate today = QDate::currentDate();
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    WriteDatabase(fresh, MakeDays(today.addDays(-29), 30, 5));
    const QDate lastOld = firstDay().addDays(kDays - 1); // 29/02/2024
    struct Case {
        const char* what;
        QString database;
        QDate chosen;
        QDate newest; // null: no warning
    };
    const Case cases[] = {
        {"old data, today chosen", databasePath, today, lastOld},
        {"old data, three days after it chosen", databasePath, lastOld.addDays(3), lastOld},
        {"old data, two days after it chosen", databasePath, lastOld.addDays(2), {}},
        {"fresh data, today chosen", fresh, today, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = openWindow(c.database);
        control<QDateEdit>("dtpNgayThongKe")->setDate(c.chosen);
        QLabel* shown = control<QLabel>("StatusBar1Stale");
        if (c.newest.isNull()) {
            EXPECT_EQ(window->staleDataText(), QString());
            EXPECT_TRUE(shown->isHidden());
        } else {
            const QString warning =
                StaleDataWarning(DayNumberFromDate(c.newest), DayNumberFromDate(c.chosen));
            EXPECT_FALSE(warning.isEmpty());
            EXPECT_EQ(window->staleDataText(), warning);
            EXPECT_EQ(shown->toolTip(), warning);
            EXPECT_TRUE(shown->isVisible());
            EXPECT_TRUE(shown->styleSheet().contains(QStringLiteral("#b00000")));
            // Beside the summary, on the status line.
            const QLabel* summary = control<QLabel>("StatusBar1Summary");
            EXPECT_EQ(shown->parentWidget(), summary->parentWidget());
            EXPECT_GE(shown->x(), summary->x() + summary->width());
            EXPECT_LE(window->minimumSizeHint().width(), 1093 - 8);
            window->resize(window->minimumSize());
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return window->size() == window->minimumSize(); }, 5000));
            EXPECT_LE(shown->geometry().right(), shown->parentWidget()->width());
            // At the smallest size the warning gives way; the summary stays whole.
            EXPECT_GE(summary->width(), summary->sizeHint().width());
        }
        window.reset();
    }
}
