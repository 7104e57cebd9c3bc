// The main window's hand-over to the draw results and set frequency windows.
#include "tests/ui/MainWindowFixture.h"

#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QApplication>
#include <QDateEdit>
#include <QTest>
#include <QTimer>

namespace {
// Double-clicks a grid row; the modal window it opens is read by `inspect`
// and closed again, so the test goes on.
void DoubleClickRow(QTableView* grid, int row, std::function<void(TfrmTanSuat*)> inspect) {
    QTimer::singleShot(0, [inspect] {
        auto* shown = qobject_cast<TfrmTanSuat*>(QApplication::activeModalWidget());
        inspect(shown);
        if (shown)
            shown->reject();
    });
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
} // namespace

TEST_F(MainWindowTest, DoubleClickOpensTheFrequencyWindowOnTheRowsOwnDays) {
    ASSERT_TRUE(openAndRun(2));
    // The run's days: the 30 stored days before today's date.
    EXPECT_EQ(window->runStatusText(), QStringLiteral("Từ 31/01/2024 đến 29/02/2024"));
    // Inputs changed after the run do not move the row's days.
    typeInto("edtSoNgayThongKe", QStringLiteral("10"));
    typeInto("edtSoNhayXacDinhTrung", QStringLiteral("2"));
    const QStringList row = gridRow(2);
    bool inspected = false;
    DoubleClickRow(control<QTableView>("DBGrid1"), 2, [&](TfrmTanSuat* shown) {
        ASSERT_NE(shown, nullptr);
        inspected = true;
        EXPECT_EQ(shown->FCurrentBoLo(), row[1]);
        EXPECT_EQ(shown->FCurrentThreshold(), 1);
        EXPECT_EQ(shown->FStartDate(), DayNumberFromDate(QDate(2024, 1, 31)));
        EXPECT_EQ(shown->FEndDate(), DayNumberFromDate(QDate(2024, 2, 29)));
        EXPECT_EQ(shown->lblKhoangNgayThongKe()->text(),
                  QStringLiteral("Tần Suất 30 Ngày. Từ Ngày 31/01/2024 Đến Ngày 29/02/2024"));
        const QString rowValues = QStringLiteral("Win: %1 | Miss: %2 | %Win: %3 | Tổng Nháy: %4 | "
                                                 "Tỷ Lệ Về Đều: %5 | Max Thông: %6 | "
                                                 "Đang Thông: %7 | Max Gan: %8 | Đang Gan: %9 | "
                                                 "Chớm Gan: %10")
                                      .arg(row[2], row[3], row[4], row[5], row[6], row[7], row[8],
                                           row[9], row[10], row[11]);
        EXPECT_EQ(shown->lblThongTinChiTiet()->text(), rowValues);
        // Recomputed on the same days, the window agrees with the row.
        shown->btnXemTanSuatClick();
        EXPECT_EQ(shown->lblThongTinChiTiet()->text(), rowValues);
    });
    EXPECT_TRUE(inspected);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(MainWindowTest, DoubleClickChecksTheInputsItHandsOver) {
    ASSERT_TRUE(openAndRun(1));
    const std::pair<const char*, const char*> cases[] = {
        {"0", "Số ngày thống kê phải lớn hơn 0!"},
        {"x1", "Lỗi đọc dữ liệu: 'x1' không phải là số nguyên hợp lệ"},
    };
    for (const auto& [days, message] : cases) {
        messages.messages.clear();
        control<QLineEdit>("edtSoNgayThongKe")->setText(QString::fromUtf8(days));
        bool opened = false;
        DoubleClickRow(control<QTableView>("DBGrid1"), 0,
                       [&](TfrmTanSuat* shown) { opened = shown != nullptr; });
        QTest::qWait(10);
        EXPECT_FALSE(opened) << days;
        EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8(message)}) << days;
    }
}

TEST_F(MainWindowTest, ViewButtonShowsEveryLoadedDayModeless) {
    window = openWindow();
    auto* given = new TfrmKQXS(messages, window.get());
    window->setViewers(given, nullptr);
    click("btnXemKQXS");
    ASSERT_EQ(window->frmKQXS(), given);
    EXPECT_TRUE(given->isVisible());
    EXPECT_FALSE(given->isModal());
    EXPECT_EQ(given->DBGrid1()->model()->rowCount(), kDays);
    EXPECT_TRUE(messages.messages.isEmpty());
    // The main window stays usable while it is open.
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/161.700"));
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgramWithTheDrawWindowOpen) {
    window = openWindow();
    auto* frmKQXS = new TfrmKQXS(messages, window.get());
    window->setViewers(frmKQXS, nullptr);
    click("btnXemKQXS");
    ASSERT_TRUE(frmKQXS->isVisible());
    // The program's message loop ends when the main window closes, even with
    // the draw window still open (7: it was still running 5 s later).
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    fallback.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
