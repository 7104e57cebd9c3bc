// The keyboard drives a whole run: Enter in an input or on the start button,
// F5 anywhere in the window, Enter on a result row, Tab out of the grid.
#include "tests/ui/MainWindowFixture.h"

#include "ui/main/EnterClicks.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Gives the control the focus as a user's click or Tab would, and returns the
// widget that then takes the keys (a list's or a picker's own line edit).
QWidget* Focus(QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget();
}
} // namespace

TEST_F(MainWindowTest, EnterInAnyRunInputOrOnTheStartButtonStartsARun) {
    window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    const char* controls[] = {"dtpNgayThongKe",        "edtSoNgayThongKe", "edtSoLoTren1Bo",
                              "edtSoNhayXacDinhTrung", "cbbKieuThongKe",   "cbbSapXep",
                              "edtSoKetQuaHienThi",    "edtSoConLoCanLoc", "btnThongKe"};
    for (const char* name : controls) {
        click("btnXoaKQTK");
        ASSERT_EQ(gridRows(), 0);
        QWidget* target = Focus(control<QWidget>(name));
        ASSERT_NE(target, nullptr) << name;
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_TRUE(waitIdle()) << name;
        EXPECT_EQ(gridRows(), 100) << name;
    }
    // The memo is the tools' working list, not an input of the run: Enter
    // there starts nothing and breaks no line.
    click("btnXoaKQTK");
    auto* memo = control<QPlainTextEdit>("edtLoCanLoc");
    memo->setPlainText(QStringLiteral("12, 13"));
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(Focus(memo), Qt::Key_Return);
    EXPECT_FALSE(window->isProcessing());
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("12, 13"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// Enter that picks an item of a combo box's open list only picks it, whether
// the list keeps the key or the press reaches the box after the list closed;
// a later Enter on the box starts the run.
TEST_F(MainWindowTest, EnterInAComboBoxListPicksTheItemWithoutStartingARun) {
    window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    auto* combo = control<QComboBox>("cbbKieuThongKe");
    Focus(combo);
    combo->showPopup();
    QWidget* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 1);
    // The press as the window system may deliver it after the list closed.
    QTest::keyClick(Focus(combo), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(window->isProcessing());
    EXPECT_EQ(gridRows(), 0);
    QTest::qWait(static_cast<int>(EnterClicks::kPickedMs));
    QTest::keyClick(Focus(combo), Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(gridRows(), 100);
}

TEST_F(MainWindowTest, EnterOnTheStartButtonOrF5StopsTheRun) {
    fullWalk = true;
    window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto("edtSoLoTren1Bo", QStringLiteral("7"));
    auto* start = control<QPushButton>("btnThongKe");

    // F5 from anywhere: here the memo.
    QTest::keyClick(Focus(control<QWidget>("edtLoCanLoc")), Qt::Key_F5);
    ASSERT_TRUE(window->isProcessing());
    QTest::keyClick(Focus(control<QWidget>("DBGrid1")), Qt::Key_F5);
    EXPECT_FALSE(window->isProcessing());
    EXPECT_EQ(start->text(), QStringLiteral("Bắt đầu Thống Kê"));

    // Enter in an input starts, Enter on the button stops.
    QTest::keyClick(Focus(control<QWidget>("edtSoNgayThongKe")), Qt::Key_Enter);
    ASSERT_TRUE(window->isProcessing());
    EXPECT_EQ(start->text(), QStringLiteral("STOP"));
    QTest::keyClick(Focus(start), Qt::Key_Return);
    EXPECT_FALSE(window->isProcessing());
    EXPECT_EQ(start->text(), QStringLiteral("Bắt đầu Thống Kê"));
}

TEST_F(MainWindowTest, EnterOnARowOpensItsFrequencyWindowAsADoubleClickDoes) {
    ASSERT_TRUE(openAndRun(2));
    auto* grid = control<QTableView>("DBGrid1");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(3, 0));
    const QStringList row = gridRow(3);
    QString shownSet;
    QTimer::singleShot(0, [&shownSet] {
        if (auto* shown = qobject_cast<TfrmTanSuat*>(QApplication::activeModalWidget())) {
            shownSet = shown->FCurrentBoLo();
            shown->reject();
        }
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(shownSet, row[1]);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(MainWindowTest, TabAndShiftTabLeaveTheResultGrid) {
    window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    auto* grid = control<QTableView>("DBGrid1");
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier}}) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, key, modifiers);
        EXPECT_NE(QApplication::focusWidget(), grid) << key;
        EXPECT_EQ(grid->currentIndex().column(), 0) << key;
    }
}
