// Runs driven through the window: start, progress, stop, close, and the result grid.
#include "tests/ui/MainWindowFixture.h"

#include "tests/support/ModelCheck.h"

#include "core/NgayText.h"
#include "engine/StatisticRun.h"
#include "engine/WorkerThreads.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {
// The rows the engine itself gives for the window's day table.
std::vector<ResultRow> EngineRows(const TfrmThongKe& window, int k, ResultSlot slot, int direction,
                                  int count) {
    RunSettings settings;
    settings.k = k;
    settings.sortSlot = slot;
    settings.sortDirection = direction;
    settings.decimalSeparator = u',';
    StatisticRun run(window.drawStore().FLookupTable(), settings);
    run.start();
    run.wait();
    return run.collect(slot, direction, count);
}
} // namespace

TEST_F(MainWindowTest, FullRunShowsTheEnginesRows) {
    window = openWindow();
    ModelCheck modelCheck(control<QTableView>("DBGrid1")->model());
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/4.950"));
    click("btnThongKe");
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(control<QPushButton>("btnThongKe")->font().bold());
    EXPECT_FALSE(control<QPushButton>("btnCopyBoLo")->isEnabled());
    // The total label belongs to the progress display during a run.
    const QString duringRun = text("lblProgressDetail");
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    if (window->isProcessing()) {
        EXPECT_EQ(text("lblProgressDetail"), duringRun);
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    // One caption for the idle button, in the one weight of both captions.
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
    EXPECT_TRUE(control<QPushButton>("btnThongKe")->font().bold());
    EXPECT_TRUE(control<QPushButton>("btnCopyBoLo")->isEnabled());
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("4.950/4.950"));
    EXPECT_EQ(control<QProgressBar>("ProgressBar")->value(), 100);
    EXPECT_TRUE(text("lblThoiGianChay").endsWith(QStringLiteral("giây")));

    // The run's window: the 30 days before today, that is the last 30 stored.
    const DayTable& table = window->drawStore().FLookupTable();
    ASSERT_EQ(table.days(), 30);
    const std::vector<ResultRow> expected = EngineRows(*window, 2, ResultSlot::TongSoNhay, -1, 500);
    ASSERT_EQ(gridRows(), 500);
    ASSERT_EQ(window->resultData().size(), 500u);
    for (int row = 0; row < gridRows(); ++row)
        ASSERT_EQ(gridRow(row), CellsOf(expected[row], row + 1)) << row;
    EXPECT_TRUE(expected[0].TyLeVeDeu.contains(u','));
    // The first row is current and the filter and hit check ran on the new rows.
    EXPECT_EQ(control<QTableView>("DBGrid1")->currentIndex().row(), 0);
    EXPECT_FALSE(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText().isEmpty());
    EXPECT_TRUE(text("lblSoNhayTrung").startsWith(QStringLiteral("Chưa Có Kết Quả, Số Lượng:")));

    // The row indicator follows the current row.
    QTableView* grid = control<QTableView>("DBGrid1");
    auto indicator = [grid](int row) {
        return grid->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    };
    EXPECT_EQ(indicator(0), QStringLiteral("▸"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(3, 1)).center());
    EXPECT_EQ(indicator(3), QStringLiteral("▸"));
    EXPECT_EQ(indicator(0), QString());
    EXPECT_EQ(modelCheck.faults(), QStringList());
}

TEST_F(MainWindowTest, OrderAndCountAreReadAgainWhenTheRowsAreCollected) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    click("btnThongKe");
    control<QComboBox>("cbbKieuThongKe")->setCurrentIndex(3); // "Đang Gan"
    control<QComboBox>("cbbSapXep")->setCurrentIndex(1);      // "Tăng dần"
    typeInto("edtSoKetQuaHienThi", QStringLiteral("40"));
    ASSERT_TRUE(waitIdle());
    const std::vector<ResultRow> expected = EngineRows(*window, 2, ResultSlot::DangGan, +1, 40);
    ASSERT_EQ(gridRows(), 40);
    for (int row = 0; row < 40; ++row)
        ASSERT_EQ(gridRow(row), CellsOf(expected[row], row + 1)) << row;
}

// The engine evaluates all 75 million sets of k = 5 in well under a second,
// and skipping ruled-out subtrees ends most k = 7 runs quickly too, so the
// runs to stop or abandon visit all 16 billion sets of k = 7: they are sure
// to be running when stopped.
TEST_F(MainWindowTest, StopShowsTheRowsFoundSoFarAndReturnsToIdle) {
    fullWalk = true;
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("7"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("200"));
    click("btnThongKe");
    ASSERT_TRUE(window->isProcessing());
    // Wait for a progress tick, so the stop lands in the middle of the run.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !text("lblProgressDetail").startsWith(QStringLiteral("0/")); }, 20000));
    ASSERT_TRUE(window->isProcessing());
    const QString lastTick = text("lblProgressDetail");
    const int lastBar = control<QProgressBar>("ProgressBar")->value();
    click("btnThongKe");

    EXPECT_FALSE(window->isProcessing());
    EXPECT_FALSE(window->hasWorkers());
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
    EXPECT_EQ(text("lblProgressDetail"), lastTick);
    EXPECT_LT(control<QProgressBar>("ProgressBar")->value(), 100);
    EXPECT_EQ(control<QProgressBar>("ProgressBar")->value(), lastBar);
    // The rows come from part of the sets, and the window says so until the next run.
    EXPECT_TRUE(text("lblThoiGianChay").startsWith(QStringLiteral("Đã dừng — ")))
        << text("lblThoiGianChay").toStdString();
    EXPECT_TRUE(window->runStatusText().contains(QStringLiteral(" — Đã dừng: đã xét ")))
        << window->runStatusText().toStdString();
    ASSERT_EQ(gridRows(), 200);
    // Ordered as after a full run: TongSoNhay descending, numbered from 1.
    for (int row = 1; row < gridRows(); ++row)
        EXPECT_GE(gridRow(row - 1)[5].toLongLong(), gridRow(row)[5].toLongLong());
    EXPECT_EQ(gridRow(199)[0], QStringLiteral("200"));

    // The queued end of the stopped run arrives later and changes nothing.
    const QStringList firstRow = gridRow(0);
    const QString memo = control<QPlainTextEdit>("edtLoCanLoc")->toPlainText();
    DeliverPostedEvents();
    EXPECT_EQ(gridRow(0), firstRow);
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(), memo);
    EXPECT_EQ(text("lblProgressDetail"), lastTick);
    EXPECT_TRUE(messages.messages.isEmpty());

    // A new k starts the counter and the bar again, together.
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/161.700"));
    EXPECT_EQ(control<QProgressBar>("ProgressBar")->value(), 0);
    // The next run clears the mark.
    typeInto("edtSoKetQuaHienThi", QStringLiteral("20"));
    fullWalk = false;
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(window->runStatusText().contains(QStringLiteral("Đã dừng")));
    EXPECT_FALSE(text("lblThoiGianChay").contains(QStringLiteral("Đã dừng")));
}

TEST_F(MainWindowTest, LateEndOfAStoppedRunDoesNotEndTheNextOne) {
    fullWalk = true;
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("7"));
    click("btnThongKe");
    ASSERT_TRUE(window->hasWorkers());
    // Stop and start again at once: the stopped run's end is still queued.
    window->btnThongKeClick();
    ASSERT_FALSE(window->isProcessing());
    window->btnThongKeClick();
    ASSERT_TRUE(window->isProcessing());
    DeliverPostedEvents(); // the stopped run's end among them
    EXPECT_TRUE(window->isProcessing());
    EXPECT_TRUE(window->hasWorkers());
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("STOP"));
    click("btnThongKe");
    EXPECT_FALSE(window->hasWorkers());
}

TEST_F(MainWindowTest, ClickDuringTheStartCancelsItWithoutWorkers) {
    window = openWindow();
    // Delivered while the start processes pending events: the stop branch.
    QTimer::singleShot(0, window.get(), [this] { click("btnThongKe"); });
    click("btnThongKe");
    EXPECT_FALSE(window->isProcessing());
    EXPECT_FALSE(window->hasWorkers());
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
    DeliverPostedEvents();
    EXPECT_FALSE(window->hasWorkers());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(MainWindowTest, ClosingDuringARunLeavesNothingRunning) {
    fullWalk = true;
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("7"));
    click("btnThongKe");
    ASSERT_TRUE(window->isProcessing());
    // A progress tick: the workers are under way.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !text("lblProgressDetail").startsWith(QStringLiteral("0/")); }, 20000));
    ASSERT_TRUE(window->hasWorkers());
    ASSERT_GT(WorkerThreads::liveThreads(), 0);
    window->close();
    window.reset();
    EXPECT_EQ(WorkerThreads::liveThreads(), 0);
    // Anything still queued for the window is dropped with it.
    DeliverPostedEvents();
}

TEST_F(MainWindowTest, TitleClicksSortTheRowsAndMoveTheArrow) {
    window = openWindow();
    ModelCheck modelCheck(control<QTableView>("DBGrid1")->model());
    clickTitle(ResultSlot::Win); // before any run: nothing happens
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win"));
    EXPECT_FALSE(window->currentSortColumn().has_value());

    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("300"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    std::vector<QStringList> before;
    for (int row = 0; row < gridRows(); ++row)
        before.push_back(gridRow(row));

    clickTitle(ResultSlot::Win);
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win↓"));
    // Win descending; equal values keep the previous order (stable).
    std::vector<QStringList> expected = before;
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const QStringList& a, const QStringList& b) { return a[2].toInt() > b[2].toInt(); });
    ASSERT_EQ(gridRows(), 300);
    for (int row = 0; row < 300; ++row) {
        QStringList shown = gridRow(row);
        EXPECT_EQ(shown[0], QString::number(row + 1));
        shown[0] = expected[row][0];
        ASSERT_EQ(shown, expected[row]) << row;
    }
    // Ties exist, so the stability above was really tested.
    int ties = 0;
    for (int row = 1; row < 300; ++row)
        ties += gridRow(row - 1)[2] == gridRow(row)[2];
    EXPECT_GT(ties, 100);

    clickTitle(ResultSlot::Win);
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win↑"));
    for (int row = 1; row < 300; ++row)
        ASSERT_LE(gridRow(row - 1)[2].toInt(), gridRow(row)[2].toInt());

    clickTitle(ResultSlot::MaxGan);
    EXPECT_EQ(gridTitle(ResultSlot::MaxGan), QStringLiteral("Max Gan↓"));
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win"));
    for (int row = 1; row < 300; ++row)
        ASSERT_GE(gridRow(row - 1)[9].toInt(), gridRow(row)[9].toInt());

    // STT descending reverses the current order; ascending then restores it.
    std::vector<QStringList> current;
    for (int row = 0; row < 300; ++row)
        current.push_back(gridRow(row).mid(1));
    clickTitle(ResultSlot::STT);
    EXPECT_EQ(gridTitle(ResultSlot::STT), QStringLiteral("STT↓"));
    for (int row = 0; row < 300; ++row)
        ASSERT_EQ(gridRow(row).mid(1), current[299 - row]);
    clickTitle(ResultSlot::STT);
    for (int row = 0; row < 300; ++row)
        ASSERT_EQ(gridRow(row).mid(1), current[299 - row]);

    // Fewer rows asked for: all collected rows are sorted, the first N shown.
    typeInto("edtSoKetQuaHienThi", QStringLiteral("10"));
    clickTitle(ResultSlot::TongSoNhay);
    EXPECT_EQ(gridRows(), 10);
    typeInto("edtSoKetQuaHienThi", QStringLiteral("1000"));
    clickTitle(ResultSlot::TongSoNhay);
    EXPECT_EQ(gridRows(), 300);
    EXPECT_EQ(gridTitle(ResultSlot::TongSoNhay), QStringLiteral("Tổng Nháy↑"));
    EXPECT_EQ(modelCheck.faults(), QStringList());
}

TEST_F(MainWindowTest, ClearingTheGridKeepsTheRowsForTheNextTitleClick) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("50"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    click("btnXoaKQTK");
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(control<QTableView>("DBGrid1")->model()->columnCount(), 13);
    click("btnLocLo");
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(),
              QStringLiteral("Không có dữ liệu để lọc con lô"));
    QTest::mouseDClick(control<QTableView>("DBGrid1")->viewport(), Qt::LeftButton);
    EXPECT_EQ(messages.messages.value(0), QStringLiteral("Không có dữ liệu để hiển thị tần suất!"));
    clickTitle(ResultSlot::Miss);
    EXPECT_EQ(gridRows(), 50);
    EXPECT_EQ(gridTitle(ResultSlot::Miss), QStringLiteral("Miss↓"));
}

// A title's arrow says the rows are in its order, and only then.
TEST_F(MainWindowTest, TheArrowGoesWhenTheRowsLeaveItsOrder) {
    ASSERT_TRUE(openAndRun(2));
    auto arrows = [this] {
        QStringList marked;
        for (int slot = 0; slot < control<QTableView>("DBGrid1")->model()->columnCount(); ++slot) {
            const QString title = gridTitle(static_cast<ResultSlot>(slot));
            if (title.contains(u'↓') || title.contains(u'↑'))
                marked << title;
        }
        return marked;
    };
    // A new run (F5) orders by its measure.
    clickTitle(ResultSlot::TyLeWin);
    EXPECT_EQ(arrows(), QStringList{QStringLiteral("%Win↓")});
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(arrows(), QStringList());
    EXPECT_EQ(window->currentSortColumn(), std::nullopt);
    // Clearing the grid.
    clickTitle(ResultSlot::Win);
    EXPECT_EQ(arrows(), QStringList{QStringLiteral("Win↓")});
    click("btnXoaKQTK");
    EXPECT_EQ(arrows(), QStringList());
    // A change of measure.
    clickTitle(ResultSlot::MaxGan);
    EXPECT_EQ(arrows(), QStringList{QStringLiteral("Max Gan↓")});
    control<QComboBox>("cbbKieuThongKe")->setCurrentIndex(3);
    EXPECT_EQ(arrows(), QStringList());
    // The first click after any of these sorts descending again.
    clickTitle(ResultSlot::MaxGan);
    EXPECT_EQ(arrows(), QStringList{QStringLiteral("Max Gan↓")});
}

TEST_F(MainWindowTest, RunWithNoRowKeepsThePreviousGrid) {
    ASSERT_TRUE(openAndRun(1));
    ASSERT_EQ(gridRows(), 100);
    const QStringList firstRow = gridRow(0);
    typeInto("edtSoKetQuaHienThi", QStringLiteral("0"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(gridRows(), 100);
    EXPECT_EQ(gridRow(0), firstRow);
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(),
              QStringLiteral("Không tìm thấy kết quả nào phù hợp"));
    // Nothing was collected, so a title click finds no rows to sort.
    clickTitle(ResultSlot::Win);
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win"));
}
