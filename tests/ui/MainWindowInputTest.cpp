// Start-up, the layout the user meets, the input checks and the inputs' own handlers.
#include "tests/ui/MainWindowFixture.h"
#include "ui/viewers/WindowFit.h"

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

TEST_F(MainWindowTest, StartsWithTheDefaultsAndTheDataSummary) {
    window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Phần Mềm Quenmor"));
    // The default size where the screen has room, and a window that grows and
    // shrinks: its smallest size fits a 1366 × 768 screen at 125 % (1093 × 614
    // less a task bar and the frame).
    const QRect room = window->screen()->availableGeometry();
    // The default size goes through the same placement rule with this screen's free area, so the
    // check also holds on a screen too small for 1036 × 725.
    EXPECT_EQ(window->size(), WindowFit::Placement({1036, 725}, window->minimumSize(), room,
                                                   WindowFit::AssumedFrame())
                                  .size());
    EXPECT_LE(window->minimumSize().width(), 1093 - 8);
    // That is 540 at most, and 1085 for the width above.
    EXPECT_LE(window->minimumSize().height(), 614 - 40 - 34);
    // QWIDGETSIZE_MAX is Qt's value for a widget with no upper limit.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(control<QDateEdit>("dtpNgayThongKe")->date(), QDate::currentDate());
    EXPECT_EQ(control<QLineEdit>("edtSoNgayThongKe")->text(), QStringLiteral("30"));
    EXPECT_EQ(control<QLineEdit>("edtSoLoTren1Bo")->text(), QStringLiteral("4"));
    EXPECT_EQ(control<QLineEdit>("edtSoNhayXacDinhTrung")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLineEdit>("edtSoKetQuaHienThi")->text(), QStringLiteral("500"));
    EXPECT_EQ(control<QLineEdit>("edtSoConLoCanLoc")->text(), QStringLiteral("10"));
    EXPECT_EQ(control<QComboBox>("cbbKieuThongKe")->currentText(), QStringLiteral("Số nháy ra"));
    EXPECT_EQ(control<QComboBox>("cbbSapXep")->currentText(), QStringLiteral("Giảm dần"));
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
    EXPECT_TRUE(control<QPushButton>("btnThongKe")->font().bold());
    // The number of ways to choose 4 lô out of 100, the default set size, grouped with the
    // locale's dots.
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/3.921.225"));
    EXPECT_EQ(text("lblThoiGianChay"), QStringLiteral("0 Giây"));
    EXPECT_EQ(text("lblSoNhayTrung"), QStringLiteral("Số Nháy Trúng: 0"));
    // The 60 test days start on 1 January, and 31 + 29 days of the leap year 2024 end on 29
    // February.
    EXPECT_EQ(text("StatusBar1Summary"), QStringLiteral("KQXS có: 60 Ngày (đến 29/02/2024)"));
    // At the default size the inputs and the grid have about their own room;
    // a larger window gives the grid the rest.
    window->resize(1036, 725);
    // Lets the pending resize and layout events run, so that the widths below are the new ones.
    QTest::qWait(0);
    for (const char* input :
         {"dtpNgayThongKe", "edtSoNgayThongKe", "cbbKieuThongKe", "edtSoKetQuaHienThi"})
        EXPECT_GE(control<QWidget>(input)->width(), 180) << input;
    const QRect grid = control<QTableView>("DBGrid1")->geometry();
    // 14 less than the window's 1036, the same margin that is left at 1200 below.
    EXPECT_EQ(grid.width(), 1022);
    EXPECT_GE(grid.height(), 430);
    window->resize(1200, 780);
    QTest::qWait(0);
    EXPECT_EQ(control<QTableView>("DBGrid1")->width(), 1200 - 14);
    // The window grew from 725 to 780, and the grid must take all 55 of it.
    EXPECT_EQ(control<QTableView>("DBGrid1")->height(), grid.height() + 55);
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The path lies in a folder that does not exist, so there is nothing to open. Comparing whole
// lists proves that each problem is reported exactly once.
TEST_F(MainWindowTest, MissingDatabaseIsReportedAndTheWindowStillOpens) {
    window = openWindow(dir.filePath(QStringLiteral("absent/KQXS.db")));
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không tìm thấy file KQXS.db")});
    // With no days there is no last date, so the summary leaves out the part in brackets.
    EXPECT_EQ(text("StatusBar1Summary"), QStringLiteral("KQXS có: 0 Ngày"));
    // Cleared so that the next comparison sees only what the button reports.
    messages.messages.clear();
    click("btnXemKQXS");
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không có dữ liệu KQXS để hiển thị!")});
}

// The total follows each edit without a run being started. 11 lies above the limit of 10 and is
// called invalid, an empty edit counts as 0/0, and 3 gives the 161.700 ways to choose 3 lô out of
// 100.
TEST_F(MainWindowTest, SetSizeEditShowsTheTotalOfSets) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("11"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("Không hợp lệ"));
    typeInto("edtSoLoTren1Bo", QString());
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/0"));
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/161.700"));
    // Only digits reach a numeric edit from the keyboard.
    typeInto("edtSoNgayThongKe", QStringLiteral("-1a2 "));
    // The minus sign, the letter and the space are dropped one key at a time, while the digits on
    // either side of them stay.
    EXPECT_EQ(control<QLineEdit>("edtSoNgayThongKe")->text(), QStringLiteral("12"));
}

// One faulty input and what the window must do about it. `name` only labels a failure, `focused`
// is the object name of the control that must end up with the focus, and the texts are UTF-8.
struct InputCase {
    const char* name;
    // Takes the base fixture, so each action casts it back to the class that opens up the helpers.
    std::function<void(MainWindowTest&)> setUp; // ignored members keep valid defaults
    const char* focused;
    const char* message;
};

// Makes two protected helpers public. The case actions get a reference to the base fixture,
// through which a derived test may not call protected members, so they go through this class
// instead.
class MainWindowInputCheckTest : public MainWindowTest {
public:
    using MainWindowTest::control;
    using MainWindowTest::typeInto;
};

// Puts one fault at a time into a fresh window and presses the start button. Every case must give
// exactly one message, move the focus to the control at fault and start no work.
TEST_F(MainWindowInputCheckTest, ChecksInOrderAndFocusesTheFaultyControl) {
    // Writes the text directly, which lets in values the keyboard filter would refuse, such as
    // "3x" or "4 ".
    auto set = [](const char* edit, const char* value) {
        return [=](MainWindowTest& t) {
            // The cast is valid because the loop below passes only this test itself, which derives
            // from MainWindowInputCheckTest.
            static_cast<MainWindowInputCheckTest&>(t).control<QLineEdit>(edit)->setText(
                QString::fromUtf8(value));
        };
    };
    // Goes through the keyboard, for faults a user can really type: an empty edit or a number out
    // of range.
    auto type = [](const char* edit, const char* value) {
        return [=](MainWindowTest& t) {
            static_cast<MainWindowInputCheckTest&>(t).typeInto(edit, QString::fromUtf8(value));
        };
    };
    // Types into the combo box's own line edit, so that its text matches none of the items. The
    // values are item texts without their accents.
    auto typeCombo = [](const char* combo, const char* value) {
        return [=](MainWindowTest& t) {
            QComboBox* box = static_cast<MainWindowInputCheckTest&>(t).control<QComboBox>(combo);
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QString::fromUtf8(value));
        };
    };
    // Applies two faults in one case, to show which of them is reported.
    auto both = [](auto first, auto second) {
        return [=](MainWindowTest& t) {
            first(t);
            second(t);
        };
    };
    // The first case leaves both the days and the set size empty, and the message about the set
    // size must win. A trailing space makes "4 " not a number, while blanks alone count as empty.
    // 99999999999 is all digits but does not fit a 32-bit integer, so it is also refused as not a
    // number.
    const std::vector<InputCase> cases = {
        {"k empty beats later faults",
         both(type("edtSoNgayThongKe", ""), type("edtSoLoTren1Bo", "")), "edtSoLoTren1Bo",
         "Vui lòng nhập số lô trên 1 bộ!"},
        {"k not a number", set("edtSoLoTren1Bo", "4 "), "edtSoLoTren1Bo",
         "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {"k zero", type("edtSoLoTren1Bo", "0"), "edtSoLoTren1Bo",
         "Số lô trên 1 bộ phải từ 1 đến 10!"},
        {"k eleven", type("edtSoLoTren1Bo", "11"), "edtSoLoTren1Bo",
         "Số lô trên 1 bộ phải từ 1 đến 10!"},
        {"days empty", type("edtSoNgayThongKe", ""), "edtSoNgayThongKe",
         "Vui lòng nhập số ngày thống kê!"},
        {"days not a number", set("edtSoNgayThongKe", "3x"), "edtSoNgayThongKe",
         "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {"days zero", type("edtSoNgayThongKe", "0"), "edtSoNgayThongKe",
         "Số ngày thống kê phải lớn hơn 0!"},
        {"threshold empty", type("edtSoNhayXacDinhTrung", ""), "edtSoNhayXacDinhTrung",
         "Vui lòng nhập số nháy xác định trúng!"},
        {"threshold not a number", set("edtSoNhayXacDinhTrung", "99999999999"),
         "edtSoNhayXacDinhTrung", "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {"results empty", type("edtSoKetQuaHienThi", ""), "edtSoKetQuaHienThi",
         "Vui lòng nhập số kết quả hiển thị!"},
        {"results not a number", set("edtSoKetQuaHienThi", "5 0"), "edtSoKetQuaHienThi",
         "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {"filter count empty", set("edtSoConLoCanLoc", " \t"), "edtSoConLoCanLoc",
         "Vui lòng nhập số con lô cần lọc!"},
        {"filter count not a number", set("edtSoConLoCanLoc", "ten"), "edtSoConLoCanLoc",
         "Vui lòng kiểm tra lại các thông số nhập vào!"},
        {"measure typed", typeCombo("cbbKieuThongKe", "So nhay ra"), "cbbKieuThongKe",
         "Vui lòng chọn kiểu thống kê!"},
        {"order typed", typeCombo("cbbSapXep", "Ngau nhien"), "cbbSapXep",
         "Vui lòng chọn kiểu sắp xếp!"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        window = openWindow();
        messages.messages.clear();
        c.setUp(*this);
        // Typing has left the focus on the faulty edit. Moving it away first means that only the
        // check can bring it back.
        control<QPushButton>("btnCopyBoLo")->setFocus();
        click("btnThongKe");
        EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>(c.focused));
        EXPECT_FALSE(window->isProcessing());
        // Without workers nothing goes on in the background, so the case can end here without
        // waiting.
        EXPECT_FALSE(window->hasWorkers());
        EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
        // Closed before the settings file is removed, because closing can write that file again.
        window.reset();
        QFile::remove(settingsPath); // the next case starts from the defaults
    }
}

// A threshold of 0 and a limit of 0 results are both accepted. The run still visits all 100 sets
// of one lô and the progress ends full, but no row is shown and the filter box says that nothing
// was found.
TEST_F(MainWindowTest, NoRangeCheckOnThresholdResultsAndFilterCount) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    typeInto("edtSoNhayXacDinhTrung", QStringLiteral("0"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("0"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(),
              QStringLiteral("Không tìm thấy kết quả nào phù hợp"));
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("100/100"));
    EXPECT_EQ(control<QProgressBar>("ProgressBar")->value(), 100);
}

// The window opens at the size it was closed at; a window closed at the size
// it opened at writes nothing.
TEST_F(MainWindowTest, OpensAtTheSizeItWasClosedAt) {
    window = openWindow();
    const QSize minimum = window->minimumSize();
    // A little above the smallest size, so the resize is not held back by the minimum and the
    // result differs from it.
    const QSize given = minimum + QSize(20, 10);
    window->resize(given);
    // The size is written when the window closes, so this must come before the settings are read.
    window.reset();
    QSettings ini(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Window/ThongKeWidth")).toInt(), given.width());
    EXPECT_EQ(ini.value(QStringLiteral("Window/ThongKeHeight")).toInt(), given.height());

    window = openWindow();
    const QRect room = window->screen()->availableGeometry();
    // The saved size passes through the placement rule as well, which may cut it to the screen.
    EXPECT_EQ(window->size(),
              WindowFit::Placement(given, minimum, room, WindowFit::AssumedFrame()).size());
    // If the screen were too low, the placement could change the height and the exact comparison
    // below would say nothing about the saved value.
    ASSERT_LT(given.height(), room.height() - 34); // the test screen has room for it
    EXPECT_EQ(window->height(), given.height());
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken while the second window is open and untouched, as the state that closing it must leave
    // as it was.
    const QByteArray written = file.readAll();
    // Closed so that the window does not meet an open handle on its settings file, and so that the
    // later open reads from the start.
    file.close();
    window.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
}

// At the window's smallest size every button shows its caption whole.
TEST_F(MainWindowTest, NoButtonCaptionIsCutAtTheSmallestSize) {
    window = openWindow();
    window->resize(window->minimumSize());
    // A window system may apply a resize later, so the widths are read only once the size has
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->size() == window->minimumSize(); }, 5000));
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // Asks whether the button would show along with the window. Hidden buttons may have no
        // proper layout and are passed over.
        if (!button->isVisibleTo(window.get()))
            continue;
        // The width of the caption alone. The button must reach its size hint, which includes the
        // style's padding, and its inner area must be wider than the text.
        const int needs = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_GT(button->contentsRect().width(), needs) << button->text().toStdString();
    }
}

// Asks for 1234 days where the file has 60. The refusal comes within the click itself, so the
// checks follow without a wait.
TEST_F(MainWindowTest, TooFewDaysIsReportedOnceAndStartsNothing) {
    window = openWindow();
    typeInto("edtSoNgayThongKe", QStringLiteral("1234"));
    click("btnThongKe");
    // Counts grouped as the window's locale groups them.
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral(
                                     "Chỉ tìm được 60 ngày dữ liệu hợp lệ, yêu cầu 1.234 ngày!")});
    EXPECT_FALSE(window->isProcessing());
    EXPECT_FALSE(window->hasWorkers());
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
}

// Checks the names that a screen reader gets, first against exact texts for known controls, then
// for being present at all on the rest.
TEST_F(MainWindowTest, EveryControlIsNamedForAssistiveTechnology) {
    window = openWindow();
    // Object names paired with the names expected for them. An input takes the text of its label,
    // colon included, while a button or a label goes by its own caption.
    const std::pair<const char*, const char*> inputs[] = {
        {"dtpNgayThongKe", "Ngày cần thống kê:"},
        {"edtSoNgayThongKe", "Số ngày thống kê:"},
        {"edtSoLoTren1Bo", "Số lô trên 1 bộ:"},
        {"edtSoNhayXacDinhTrung", "Số nháy xác định trúng:"},
        {"cbbKieuThongKe", "Kiểu thống kê:"},
        {"cbbSapXep", "Sắp xếp:"},
        {"edtSoKetQuaHienThi", "Số kết quả hiển thị:"},
        {"edtSoConLoCanLoc", "Số con lô cần lọc:"},
        {"edtLoCanLoc", "Lô đã lọc"},
        {"btnThongKe", "Bắt đầu Thống Kê"},
        {"btnLocLo", "Lọc Lô"},
        {"btnTinhTrung", "Tính Trúng"},
        {"btnSortLo", "Sắp Xếp"},
        {"btnCopyBoLo", "Copy Lô"},
        {"btnXoaKQTK", "Xoá KQ Thống Kê"},
        {"btnXemKQXS", "Xem KQXS"},
        {"lblGhiChu1", "(Từ 1 đến 10 số lô/bộ)"},
        {"lblSoNhayTrung", "Số Nháy Trúng: 0"},
    };
    for (const auto& [name, expected] : inputs) {
        QWidget* widget = control<QWidget>(name);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(item, nullptr) << name;
        if (qobject_cast<QComboBox*>(widget)) {
            // On Linux a combo box reports its current item as its name and
            // its label through the "labelled by" relation.
            EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(expected)) << name;
            bool labelled = false;
            // One matching label among the relations is enough.
            for (const auto& [other, relation] : item->relations(QAccessible::Label))
                labelled |= other->text(QAccessible::Name) == QString::fromUtf8(expected);
            EXPECT_TRUE(labelled) << name;
            continue;
        }
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(expected)) << name;
    }
    // Every input, button and label of the window carries a name.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            !qobject_cast<QComboBox*>(widget) && !qobject_cast<QLabel*>(widget))
            continue;
        // Qt names its inner widgets with this prefix, and they have no caption to be read.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_"))
            continue; // Qt's own parts of compound widgets
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << widget->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, NamesFollowChangingCaptionsAndTheGridShowsItsCells) {
    window = openWindow();
    // Asks afresh on every call, so it returns the name of the moment. The parameter hides the
    // fixture's `control`, which is why that one is called through `this`.
    auto name = [this](const char* control) {
        return QAccessible::queryAccessibleInterface(this->control<QWidget>(control))
            ->text(QAccessible::Name);
    };
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    // The number of pairs out of 100 lô: 100 × 99 / 2 = 4950.
    EXPECT_EQ(name("lblProgressDetail"), QStringLiteral("0/4.950"));
    click("btnThongKe");
    // Read before waitIdle lets the run finish, while the start button serves as the stop button.
    EXPECT_EQ(name("btnThongKe"), QStringLiteral("STOP"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(name("btnThongKe"), QStringLiteral("Bắt đầu Thống Kê"));
    EXPECT_EQ(name("lblProgressDetail"), QStringLiteral("4.950/4.950"));

    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(control<QWidget>("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Kết quả thống kê"));
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The default limit on results, out of the 4950 sets visited.
    EXPECT_EQ(table->rowCount(), 500);
    EXPECT_EQ(table->columnCount(), 13);
    // Columns count from 0 here, so 6 is the seventh title.
    EXPECT_EQ(table->columnDescription(6), QStringLiteral("Tỷ Lệ Về Đều"));
    const QStringList firstRow = gridRow(0);
    // The accessible cells must give the same text as the model does for the first row, column by
    // column.
    for (int column = 0; column < 13; ++column)
        EXPECT_EQ(table->cellAt(0, column)->text(QAccessible::Name), firstRow[column]) << column;
}
