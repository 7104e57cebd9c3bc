// The result rows to a spreadsheet: Ctrl+C and the grid's right-click menu.
#include "tests/ui/MainWindowFixture.h"

#include "application/ResultGridText.h"
#include "application/TableExport.h"
#include "ui/viewers/GridExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

namespace {
// Stands in for the save dialog. It returns the preset `answer` at once, so no modal window blocks
// the test, and keeps every path it was offered, so the test can check the suggestion apart from
// the choice.
class AnsweringDialog : public SaveFileDialog {
public:
    QString askSaveFileName(QWidget*, const QString&, const QString& suggestedPath,
                            const QString&) override {
        suggested.append(suggestedPath);
        return answer;
    }
    QString answer;
    QStringList suggested;
};

// A file that cannot be opened reads as empty, the same as an empty file, so the content checks
// fail on it instead of needing a check of their own.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The titles in column order and without a sort arrow. Cells are compared by position, so the
// order here must follow the grid's columns.
const QStringList kTitles = {
    QStringLiteral("STT"),          QStringLiteral("Bộ Lô"),     QStringLiteral("Win"),
    QStringLiteral("Miss"),         QStringLiteral("%Win"),      QStringLiteral("Tổng Nháy"),
    QStringLiteral("Tỷ Lệ Về Đều"), QStringLiteral("Max Thông"), QStringLiteral("Đang Thông"),
    QStringLiteral("Max Gan"),      QStringLiteral("Đang Gan"),  QStringLiteral("Chớm Gan"),
    QStringLiteral("Ngẫu nhiên")};
// A grid row as the text formats write it: the set's lô joined by "-", a set
// a spreadsheet would change written as the formula of its text.
QStringList SpreadsheetRow(QStringList cells) {
    // A reference into `cells`: the set in column 1 is rewritten in place and the other cells pass
    // through as shown.
    QString& set = cells[1];
    set = TableExport::SpreadsheetText({set, set, true});
    // A cell holding quotes is itself quoted, with its inner quotes doubled first: a"b becomes
    // "a""b". Wrapping first would double the outer quotes too.
    if (set.contains(u'"'))
        set = u'"' + set.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return cells;
}
} // namespace

TEST_F(MainWindowTest, CtrlCCopiesTheSelectedRowsWithTitlesAsCells) {
    ASSERT_TRUE(openAndRun(2));
    clickTitle(ResultSlot::TyLeVeDeu); // sorted: the title carries an arrow, the copy does not
    ASSERT_EQ(gridTitle(ResultSlot::TyLeVeDeu), QStringLiteral("Tỷ Lệ Về Đều↓"));
    auto* grid = control<QTableView>("DBGrid1");
    grid->setFocus();
    QItemSelectionModel* selection = grid->selectionModel();
    // The first call drops whatever was selected before and the second adds to it, so rows 1 and 4
    // are selected with a gap between them. A copy that took the whole span would bring rows 2 and
    // 3 along and fail.
    selection->select(grid->model()->index(1, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(grid->model()->index(4, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Emptied first, so that text left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);

    // The rows are read from the model after the sort, so they are the rows as the user sees them.
    // Every line ends in a newline, the last one too.
    const QString expected = kTitles.join(u'\t') + u'\n' + SpreadsheetRow(gridRow(1)).join(u'\t') +
                             u'\n' + SpreadsheetRow(gridRow(4)).join(u'\t') + u'\n';
    // Checks the expected text itself: at least one of the two sets must stand as plain digits,
    // like 12-34 between tabs, so the comparison below also covers a set that needs no formula.
    EXPECT_TRUE(expected.contains(QRegularExpression(QStringLiteral("\t\\d\\d-\\d\\d\t"))))
        << expected.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// Saves three times through one dialog: CSV from the menu, XLSX by a direct call, then CSV into a
// folder that does not exist. The order matters, since the last check expects the first two files
// to be there still.
TEST_F(MainWindowTest, ResultRowsSaveThroughTheMenuAndAFailureLeavesNoFile) {
    window = openWindow();
    AnsweringDialog dialog;
    window->setSaveFileDialog(&dialog);
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("3"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(gridRows(), 3);
    auto* grid = control<QTableView>("DBGrid1");

    // The menu opens over the rows.
    const QPoint at = grid->visualRect(grid->model()->index(1, 1)).center();
    // The event needs the point twice, in the viewport's coordinates and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // sendEvent returns only when the handler has run, so the menu must be open by now. A menu
    // that ran its own event loop would hold the test at the line above.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTemporaryDir out;
    dialog.answer = out.filePath(QStringLiteral("thongke.csv"));
    // Picked by position, so an action inserted ahead of it in the menu changes what is triggered
    // here. The answer has to be set before, because the dialog is asked while the action runs.
    menu->actions().at(2)->trigger(); // "Lưu cả bảng ra file CSV..."
    menu->close();
    ASSERT_EQ(dialog.suggested.size(), 1);
    EXPECT_TRUE(dialog.suggested[0].endsWith(QStringLiteral("/ThongKe.csv")));
    // The ratios carry the locale's decimal comma: cells are separated by ";".
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    QString csv = kTitles.join(u';') + QStringLiteral("\r\n");
    for (int row = 0; row < 3; ++row)
        csv += SpreadsheetRow(gridRow(row)).join(u';') + QStringLiteral("\r\n");
    // Compares the whole file byte for byte: the UTF-8 byte order mark, the titles, then three
    // rows, each line ending in CR LF.
    EXPECT_EQ(ReadFile(dialog.answer), QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8());

    dialog.answer = out.filePath(QStringLiteral("thongke.xlsx"));
    window->resultExport()->saveAsXlsx();
    // An XLSX file is a ZIP package, and those begin with the letters PK.
    EXPECT_TRUE(ReadFile(dialog.answer).startsWith("PK"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    dialog.answer = out.filePath(QStringLiteral("no/such/folder/thongke.csv"));
    window->resultExport()->saveAsCsv();
    // No message had come before this save, so the single one is about the missing folder.
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("Lỗi lưu file: ")))
        << messages.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(dialog.answer));
    // Neither a partial nor a renamed file may be left beside the two good ones. QDir sorts by
    // name by default, which puts the CSV first.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("thongke.csv"), QStringLiteral("thongke.xlsx")}));
}

// The menu opens from the keyboard at the current row, and shows the copy's
// shortcut beside it.
TEST_F(MainWindowTest, TheMenuKeyAndShiftF10OpenTheGridsMenuAtTheCurrentRow) {
    ASSERT_TRUE(openAndRun(2));
    auto* grid = control<QTableView>("DBGrid1");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    };
    for (const Case& c :
         {Case{Qt::Key_Menu, Qt::NoModifier, 1}, Case{Qt::Key_F10, Qt::ShiftModifier, 2}}) {
        grid->setFocus();
        // Each case has its own row, so a menu that stayed at the first case's place would fail
        // the second.
        grid->setCurrentIndex(grid->model()->index(c.row, 1));
        QTest::keyClick(grid, c.key, c.modifiers);
        QMenu* menu = nullptr;
        // The condition also stores the popup it finds, so `menu` is set once the wait succeeds.
        // The assignment inside it is intended.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            5000));
        const QRect cell = grid->visualRect(grid->currentIndex());
        // The menu's top left corner belongs at the bottom left of the current cell, turned into
        // screen coordinates because a popup's geometry is given in those.
        const QPoint under = grid->viewport()->mapToGlobal(cell.bottomLeft());
        EXPECT_EQ(menu->geometry().topLeft(), under) << c.row;
        QAction* copy = menu->actions().at(0);
        EXPECT_EQ(copy->text(), QStringLiteral("Copy các dòng đã chọn"));
        EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
        EXPECT_TRUE(copy->isShortcutVisibleInContextMenu());
        EXPECT_EQ(menu->actions().last()->objectName(), QStringLiteral("actKiemDinh"));
        menu->close();
        // The popup must be gone before the next round, or that round's wait would find the old
        // menu at once.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// The save dialog opens where the last table went, in this window and the
// next; the status line says where the rows went.
TEST_F(MainWindowTest, SavingRemembersTheFolderAndSaysWhereTheRowsWent) {
    QTemporaryDir out;
    // Spaces, length and a letter outside ASCII all have to survive being remembered and shown.
    const QString folder = out.filePath(QStringLiteral("a folder with a rather long name/bảng"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The first round has no remembered folder and must suggest another one. The second has a new
    // window and a new dialog, so only what the first window left behind can lead it to `folder`.
    for (int open = 0; open < 2; ++open) {
        window = openWindow();
        AnsweringDialog dialog;
        window->setSaveFileDialog(&dialog);
        typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
        click("btnThongKe");
        ASSERT_TRUE(waitIdle());
        // Sets of one lô make 100 rows, below the default limit of 500, so the count in the status
        // line is the full result.
        ASSERT_EQ(gridRows(), 100);
        dialog.answer = QDir(folder).filePath(QStringLiteral("ketqua.csv"));
        window->resultExport()->saveAsCsv();
        ASSERT_EQ(dialog.suggested.size(), 1);
        if (open == 0)
            EXPECT_NE(QFileInfo(dialog.suggested[0]).absolutePath(), folder);
        else
            EXPECT_EQ(dialog.suggested[0], QDir(folder).filePath(QStringLiteral("ThongKe.csv")));
        EXPECT_TRUE(QFileInfo::exists(dialog.answer));
        EXPECT_TRUE(window->runStatusText().endsWith(QStringLiteral(" — ") +
                                                     SavedRowsText(100, dialog.answer, QLocale())))
            << window->runStatusText().toStdString();
        EXPECT_TRUE(window->runStatusText().contains(QStringLiteral("Đã lưu 100 dòng vào ")));
        // Closed before the local dialog it was given goes out of scope, and before the next
        // window is built. Assigning over it would create the new window while the old one was
        // still open.
        window.reset();
    }
}
