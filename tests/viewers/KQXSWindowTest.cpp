#include "application/TableExport.h"
#include "core/ArchiveReader.h"
#include "tests/support/GridFit.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/KQXSTableModel.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

// Column 0 holds the date and column 1 the weekday, so prize i stands in column i + 2: Prizes[26]
// is read at column 28 and Prizes[5] at column 7.
QString Cell(const TfrmKQXS& window, int row, int column) {
    const QAbstractItemModel* model = window.DBGrid1()->model();
    return model->data(model->index(row, column)).toString();
}

// Answers the save dialog as a user would, and remembers what it was asked.
class AnsweringDialog : public SaveFileDialog {
public:
    // Each entry of asked keeps the caption, the suggested path and the filter at indexes 0, 1 and
    // 2. An empty answer stands for a cancelled dialog, and the size of asked tells whether a
    // dialog was opened at all.
    QString askSaveFileName(QWidget*, const QString& caption, const QString& suggestedPath,
                            const QString& filter) override {
        asked.append({caption, suggestedPath, filter});
        return answer;
    }
    QString answer;
    QList<QStringList> asked;
};

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with content that is not empty.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of one row as the grid shows them, or its titles for row -1.
QStringList RowTexts(const QTableView* grid, int row) {
    const QAbstractItemModel* model = grid->model();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(row < 0 ? model->headerData(c, Qt::Horizontal).toString()
                             : model->index(row, c).data().toString());
    return texts;
}

// The row as the text formats write it: a prize whose leading zero a
// spreadsheet would drop written as the formula of its text, ="00027", and
// quoted with its quotes doubled, as a spreadsheet reads it back.
QStringList SpreadsheetTexts(const QTableView* grid, int row) {
    QStringList texts = RowTexts(grid, row);
    for (QString& text : texts) {
        // For a prize 00027 the text becomes ="00027" here. It contains quotes, so the next step
        // doubles them and adds an outer pair, giving "=""00027""". A text without quotes, such as
        // a date, passes that step unchanged.
        text = TableExport::SpreadsheetText({text, text});
        if (text.contains(u'"'))
            text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    }
    return texts;
}

// Right-clicks the rows and returns the menu that opened.
QMenu* RightClick(QTableView* grid) {
    // The click lands in the middle of row 0, column 3, so the table needs at least one row and
    // the window must be shown, or there is no cell to hit.
    const QPoint at = grid->visualRect(grid->model()->index(0, 3)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    // The event goes to the viewport, where a scroll area receives its mouse input. The popup is
    // looked up right after the send returns; if none opened, the result is null, which the
    // callers assert against.
    QApplication::sendEvent(grid->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

class KQXSWindowTest : public ::testing::Test {
protected:
    // The default locale is shared by the whole process. German gives "." between thousands and
    // "," as the decimal mark; TearDown puts the C locale back so that other tests in the program
    // do not inherit it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Windows take this sink by reference. As a fixture member it outlives the window local to
    // each test, and it starts empty for every test.
    RecordingMessageSink messages;
};

TEST_F(KQXSWindowTest, ListsNewestDayFirstWithAllPrizes) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2)),
                                  MakeDay(Day(2025, 3, 3), 1)};
    // The last record loaded is the newest day, so this prize is expected in row 0, at column 26 +
    // 2 = 28.
    days[2].Prizes[26] = QStringLiteral("42");
    TfrmKQXS window{messages};
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số"));
    window.LoadFromMemory(days);
    window.show();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 3 ngày"));
    ASSERT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("03/03/2025"));
    EXPECT_EQ(Cell(window, 1, 0), QStringLiteral("02/03/2025"));
    EXPECT_EQ(Cell(window, 2, 0), QStringLiteral("01/03/2025"));
    EXPECT_EQ(Cell(window, 0, 1), QStringLiteral("T2"));
    EXPECT_EQ(Cell(window, 0, 2), QStringLiteral("00027")); // GDB
    EXPECT_EQ(Cell(window, 0, 28), QStringLiteral("42"));   // G7_4
    EXPECT_EQ(Cell(window, 1, 22), QStringLiteral("011"));  // G6_1
    EXPECT_EQ(window.DBGrid1()->currentIndex().row(), 0);
    EXPECT_TRUE(window.DBGrid1()->isVisible());
    EXPECT_FALSE(window.isModal());
}

TEST_F(KQXSWindowTest, HasTheTwentyNineTitledColumns) {
    TfrmKQXS window{messages};
    const QAbstractItemModel* model = window.DBGrid1()->model();
    ASSERT_EQ(model->columnCount(), 29);
    const char* titles[] = {"Ngày",  "Thứ",   "GĐB",   "G 1",   "G 2.1", "G 2.2", "G 3.1", "G 3.2",
                            "G 3.3", "G 3.4", "G 3.5", "G 3.6", "G 4.1", "G 4.2", "G 4.3", "G 4.4",
                            "G 5.1", "G 5.2", "G 5.3", "G 5.4", "G 5.5", "G 5.6", "G 6.1", "G 6.2",
                            "G 6.3", "G 7.1", "G 7.2", "G 7.3", "G 7.4"};
    // These minimum widths add up to 1099 pixels, which leaves 104 of the default 1203 for wider
    // fonts and the scroll bar.
    const int widths[] = {71, 27, 45, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 39, 38,
                          42, 38, 36, 37, 39, 40, 40, 37, 36, 38, 30, 32, 30, 44};
    // The widths are the minimum: a column is wider where this machine's
    // fonts need it (the next test).
    for (int c = 0; c < 29; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
        EXPECT_GE(window.DBGrid1()->columnWidth(c), widths[c]) << c;
    }
    // The default size where the screen has room for it, else the largest
    // that fits; the window grows and shrinks, the grid with it.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The size is compared before the first explicit resize, while it is still the one the window
    // chose for itself. The expected value is computed from this screen's free area, so the check
    // also holds on a screen smaller than 1203 by 659.
    EXPECT_EQ(window.size(), WindowFit::Placement({1203, 659}, window.minimumSize(), room,
                                                  WindowFit::AssumedFrame())
                                 .size());
    EXPECT_LT(window.minimumSize().width(), window.maximumSize().width());
    window.resize(1203, 659);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The grid begins 8 pixels from the top and ends 2 above the bottom: 659 - 8 - 649 = 2, and
    // after the next resize 900 - 8 - 890 = 2.
    EXPECT_EQ(window.DBGrid1()->geometry(), QRect(0, 8, 1203, 649));
    window.resize(1500, 900);
    // One pass of the event loop lets pending layout work finish before the geometry is read
    // again.
    QTest::qWait(0);
    EXPECT_EQ(window.DBGrid1()->geometry(), QRect(0, 8, 1500, 890));
}

TEST_F(KQXSWindowTest, EveryDayOfTheShippedHistoryFitsItsColumns) {
    const std::vector<TKQXSRecord> history =
        ArchiveReader::readFile(QStringLiteral(KQXS_HISTORY)).records;
    // Guards against a history that failed to load or was cut short, since the width checks below
    // would pass on an empty table.
    ASSERT_GT(history.size(), 7000u);
    TfrmKQXS window{messages};
    window.LoadFromMemory(history);
    window.resize(1203, 659); // the default size, whatever the test screen's
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView* grid = window.DBGrid1();
    // The font comes first: Noto Sans, whose digits are narrower than DejaVu
    // Sans's, wherever Segoe UI is missing.
    if (!QFontDatabase::hasFamily(QStringLiteral("Segoe UI")) &&
        QFontDatabase::hasFamily(QStringLiteral("Noto Sans"))) {
        EXPECT_EQ(QFontInfo(grid->font()).family(), QStringLiteral("Noto Sans"));
    }

    const QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), static_cast<int>(history.size()));
    for (int c = 0; c < model->columnCount(); ++c) {
        // Prizes and weekdays repeat over thousands of rows, so each distinct text is measured
        // once instead of once per row.
        QSet<QString> texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts.insert(model->index(row, c).data().toString());
        int widest = 0;
        QString widestText;
        for (const QString& text : texts)
            if (gridfit::CellNeeds(*grid, text) > widest) {
                widest = gridfit::CellNeeds(*grid, text);
                widestText = text;
            }
        const QString title = KQXSTableModel::columnTitle(c);
        // Comparing only the widest text is enough for the column, and keeping that text lets a
        // failure name the value that does not fit.
        EXPECT_LE(widest, grid->columnWidth(c))
            << title.toStdString() << " " << widestText.toStdString();
        EXPECT_LE(gridfit::TitleNeeds(*grid, c), grid->columnWidth(c)) << title.toStdString();
        // Qt's own measure of the rows in view agrees.
        EXPECT_LE(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c),
                  grid->columnWidth(c))
            << title.toStdString();
    }
    // With these fonts all 29 columns still show without scrolling sideways.
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width());
}

TEST_F(KQXSWindowTest, CtrlCCopiesTheSelectedDaysWithTheirTitles) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2), 2),
                                        MakeDay(Day(2025, 3, 3), 1)};
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    window.show();
    QTableView* grid = window.DBGrid1();
    grid->setFocus();
    // Rows 0 and 2 are chosen with a gap, so that copying the span between them would show up as
    // an extra line. ClearAndSelect first drops any earlier selection, while the second call must
    // only add to it.
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Without this, text left on the clipboard by something else could hide a copy that did
    // nothing.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);

    const QString expected = RowTexts(grid, -1).join(u'\t') + u'\n' +
                             SpreadsheetTexts(grid, 0).join(u'\t') + u'\n' +
                             SpreadsheetTexts(grid, 2).join(u'\t') + u'\n';
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // The expected text is built with the application's own SpreadsheetText, so these two checks
    // compare it with literal text as well; a mistake shared by both sides would otherwise go
    // unnoticed.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Ngày\tThứ\tGĐB\tG 1\tG 2.1\t")));
    EXPECT_TRUE(expected.contains(QStringLiteral("\n03/03/2025\tT2\t\"=\"\"00027\"\"\"\t")));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    // Nothing selected: said so, the clipboard untouched.
    grid->clearSelection();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không có dữ liệu để copy!")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(KQXSWindowTest, RightClickSavesTheWholeTableAsCsvOrWorkbook) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2), 2)};
    TfrmKQXS window{messages};
    AnsweringDialog dialog;
    window.setSaveFileDialog(&dialog);
    window.LoadFromMemory(days);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView* grid = window.DBGrid1();
    QTemporaryDir dir;

    QMenu* menu = RightClick(grid);
    ASSERT_NE(menu, nullptr);
    // Separators are left out of this list but still count in actions(): the separator sits at
    // index 1, so the CSV entry is triggered as 2 and the workbook entry as 3.
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Copy các dòng đã chọn"),
                                  QStringLiteral("Lưu cả bảng ra file CSV..."),
                                  QStringLiteral("Lưu cả bảng ra file Excel (.xlsx)...")}));
    // The answer has to be set before the action is triggered, because the dialog returns it
    // immediately.
    dialog.answer = dir.filePath(QStringLiteral("ketqua.csv"));
    menu->actions()[2]->trigger();
    menu->close();
    ASSERT_EQ(dialog.asked.size(), 1);
    EXPECT_EQ(dialog.asked[0][0], QStringLiteral("Lưu bảng ra file CSV"));
    EXPECT_TRUE(dialog.asked[0][1].endsWith(QStringLiteral("/KQXS.csv")));
    EXPECT_EQ(dialog.asked[0][2], QStringLiteral("File CSV (*.csv)"));
    // Cells apart by ";" where the decimal mark is ","; a formula's quotes
    // doubled inside the quotes around it.
    const QChar separator = QLocale().decimalPoint() == QStringLiteral(",") ? u';' : u',';
    // Titles are joined as they are, while day rows go through the spreadsheet form. Every line,
    // the last one too, ends with CR LF.
    auto line = [&](int row) {
        return (row < 0 ? RowTexts(grid, row) : SpreadsheetTexts(grid, row)).join(separator) +
               QStringLiteral("\r\n");
    };
    // The file starts with the UTF-8 byte order mark, then the titles, then the days from newest
    // to oldest.
    const QByteArray csv =
        QByteArrayLiteral("\xEF\xBB\xBF") + (line(-1) + line(0) + line(1)).toUtf8();
    EXPECT_EQ(ReadFile(dialog.answer), csv);

    // A name without its extension gets one; the workbook is a zip archive.
    menu = RightClick(grid);
    ASSERT_NE(menu, nullptr);
    dialog.answer = dir.filePath(QStringLiteral("ketqua"));
    menu->actions()[3]->trigger();
    menu->close();
    EXPECT_TRUE(ReadFile(dialog.answer + QStringLiteral(".xlsx")).startsWith("PK"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    // Cancelling the dialog saves nothing and says nothing.
    dialog.answer.clear();
    window.gridExport()->saveAsCsv();
    // The two files are ketqua.csv and ketqua.xlsx from the saves above; a third would mean that
    // the cancelled save wrote something.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(KQXSWindowTest, AFailedSaveShowsItsMessageAndLeavesNoFile) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1))};
    TfrmKQXS window{messages};
    AnsweringDialog dialog;
    window.setSaveFileDialog(&dialog);
    window.LoadFromMemory(days);
    QTemporaryDir dir;
    // The folder "missing" is never created, so opening the target file fails.
    dialog.answer = dir.filePath(QStringLiteral("missing/KQXS.xlsx"));
    window.gridExport()->saveAsXlsx();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(
        messages.messages[0].startsWith(QStringLiteral("Lỗi lưu file: không mở được file ")))
        << messages.messages[0].toStdString();
    // Folders are listed as well as files, so this also shows that the save did not create the
    // missing folder.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // An empty table is not saved.
    window.close();
    // Closing has emptied the table even though the window was never shown, as Qt delivers the
    // close event to hidden widgets too. The earlier failure message is cleared so that the next
    // check sees only the new one.
    messages.messages.clear();
    window.gridExport()->saveAsCsv();
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không có dữ liệu để lưu!")});
    // The count is still 1 from the failed save: an empty table is refused before any dialog
    // opens.
    EXPECT_EQ(dialog.asked.size(), 1);
}

TEST_F(KQXSWindowTest, TabDoesNotWalkTheCellsAndEscapeCloses) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2))};
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    window.show();
    QTableView* grid = window.DBGrid1();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    // If Tab walked the cells, the current column would now be 1.
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // Escape from the grid closes the window.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(KQXSWindowTest, LeavesOutDaysWithoutDateOrSpecialPrize) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(0), MakeDay(Day(2025, 3, 3)),
                                  MakeDay(Day(2025, 3, 4))};
    // Prizes[0] is the special prize, shown in column 2. Together with the record made from day
    // number 0, this leaves two of the four records to be listed and counted in the caption.
    days[2].Prizes[0].clear();
    days[3].Prizes[5].clear(); // another prize missing: still listed
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 2 ngày"));
    ASSERT_EQ(window.DBGrid1()->model()->rowCount(), 2);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("04/03/2025"));
    EXPECT_EQ(Cell(window, 0, 7), QString());
    EXPECT_EQ(Cell(window, 1, 0), QStringLiteral("01/03/2025"));
}

TEST_F(KQXSWindowTest, CaptionGroupsTheCountWithTheLocaleSeparator) {
    std::vector<TKQXSRecord> days;
    // Day numbers count single days, so adding i gives 12000 different consecutive dates.
    for (int i = 0; i < 12000; ++i)
        days.push_back(MakeDay(Day(1990, 1, 1) + i));
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 12.000 ngày"));
}

TEST_F(KQXSWindowTest, ReopeningRebuildsFromTheCurrentList) {
    std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1)), MakeDay(Day(2025, 3, 2))};
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    window.show();

    // "Xem KQXS" while open: rebuilt, still open.
    days.push_back(MakeDay(Day(2025, 3, 3)));
    // Loading replaces the rows rather than adding to them: three days are expected, not the two
    // old ones plus three.
    window.LoadFromMemory(days);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 0, 0), QStringLiteral("03/03/2025"));

    // Closing frees the table, hides the window and keeps the caption.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 0);
    // The caption still counts 3 days although the model is now empty, so it cannot be used to
    // tell whether a table is loaded.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kết Quả Xổ Số - Tổng: 3 ngày"));

    // Showing the window again is not enough after a close, since its rows are gone; the list has
    // to be loaded first.
    window.LoadFromMemory(days);
    window.show();
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(Cell(window, 2, 0), QStringLiteral("01/03/2025"));
}

TEST_F(KQXSWindowTest, EscapeAlsoFreesTheTable) {
    const std::vector<TKQXSRecord> days{MakeDay(Day(2025, 3, 1))};
    TfrmKQXS window{messages};
    window.LoadFromMemory(days);
    window.show();
    // The key goes to the window itself here, not to the grid, and must free the rows just as
    // close() does.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 0);
}

} // namespace
