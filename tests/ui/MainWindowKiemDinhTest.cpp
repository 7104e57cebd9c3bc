// The main window's way to the backtest window.
#include "tests/ui/MainWindowFixture.h"

#include "engine/WorkerThreads.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/KiemDinhTableModel.h"
#include "ui/viewers/TfrmKiemDinh.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

TEST_F(MainWindowTest, GridMenuOpensTheBacktestOnTheCurrentInputs) {
    window = openWindow();
    QTableView* grid = control<QTableView>("DBGrid1");
    auto* action = window->findChild<QAction*>(QStringLiteral("actKiemDinh"));
    ASSERT_NE(action, nullptr);
    // The grid's right-click menu offers it after the export items.
    std::unique_ptr<QMenu> menu(grid->findChild<GridExport*>()->createContextMenu(grid));
    EXPECT_EQ(menu->actions().last(), action);
    EXPECT_EQ(action->text(), QStringLiteral("Kiểm định thiết lập này với ngẫu nhiên..."));

    control<QDateEdit>("dtpNgayThongKe")->setDate(QDate(2024, 2, 20));
    typeInto("edtSoNgayThongKe", QStringLiteral("20"));
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    typeInto("edtSoNhayXacDinhTrung", QStringLiteral("2"));
    control<QComboBox>("cbbKieuThongKe")->setCurrentIndex(1);
    control<QComboBox>("cbbSapXep")->setCurrentIndex(1);
    action->trigger();
    TfrmKiemDinh* backtest = window->frmKiemDinh();
    ASSERT_NE(backtest, nullptr);
    EXPECT_TRUE(backtest->isVisible());
    EXPECT_FALSE(backtest->isModal());
    // The range ends at the chosen day and starts at the first stored day
    // (fewer than 365 are stored before it).
    EXPECT_EQ(backtest->dtpTuNgay()->date(), firstDay());
    EXPECT_EQ(backtest->dtpDenNgay()->date(), QDate(2024, 2, 20));
    EXPECT_EQ(backtest->edtSoNgayThongKe()->text(), QStringLiteral("20"));
    EXPECT_EQ(backtest->edtSoLoTren1Bo()->text(), QStringLiteral("2"));
    EXPECT_EQ(backtest->edtSoNhayXacDinhTrung()->text(), QStringLiteral("2"));
    EXPECT_EQ(backtest->cbbKieuThongKe()->currentIndex(), 1);
    EXPECT_EQ(backtest->cbbSapXep()->currentIndex(), 1);

    // It runs on the days the main window loaded.
    QTest::mouseClick(backtest->btnKiemDinh(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backtest->isRunning(); }, 60000));
    BacktestSettings settings;
    settings.from = DayNumberFromDate(firstDay());
    settings.to = DayNumberFromDate(QDate(2024, 2, 20));
    settings.days = 20;
    settings.run.k = 2;
    settings.run.threshold = 2;
    settings.run.sortSlot = ResultSlot::Win;
    settings.run.sortDirection = 1;
    Backtest engine(DrawHistory::FromStore(window->drawStore()), settings);
    engine.start();
    engine.wait();
    const std::vector<BacktestDay> expected = engine.days();
    ASSERT_EQ(expected.size(), 31u); // 2024-01-21 .. 2024-02-20
    const std::vector<BacktestDay>& shown = backtest->model()->days();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].date, expected[i].date);
        EXPECT_EQ(shown[i].hits, expected[i].hits);
        EXPECT_EQ(shown[i].hitSets, expected[i].hitSets);
        EXPECT_EQ(shown[i].hittingSets, expected[i].hittingSets);
    }

    // Opened again while idle, it takes the inputs afresh; the main window's
    // own state is untouched by all this.
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    action->trigger();
    EXPECT_EQ(window->frmKiemDinh(), backtest);
    EXPECT_EQ(backtest->edtSoLoTren1Bo()->text(), QStringLiteral("3"));
    // The k = 2 results stay, marked as those of the earlier inputs.
    EXPECT_EQ(backtest->model()->days().size(), expected.size());
    EXPECT_TRUE(backtest->lblKetQuaCu()->isVisible());
    EXPECT_TRUE(backtest->lblKetQuaCu()->text().contains(QStringLiteral("2 lô/bộ")));
    EXPECT_FALSE(window->isProcessing());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(MainWindowTest, ClosingTheMainWindowStopsABacktestUnderWay) {
    fullWalk = true; // k = 5 visiting every set: still running when the window goes
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("5"));
    control<QDateEdit>("dtpNgayThongKe")->setDate(firstDay().addDays(kDays));
    window->findChild<QAction*>(QStringLiteral("actKiemDinh"))->trigger();
    TfrmKiemDinh* backtest = window->frmKiemDinh();
    ASSERT_NE(backtest, nullptr);
    QTest::mouseClick(backtest->btnKiemDinh(), Qt::LeftButton);
    ASSERT_TRUE(backtest->isRunning());
    ASSERT_GT(WorkerThreads::liveThreads(), 0); // the day threads
    window.reset();
    EXPECT_EQ(WorkerThreads::liveThreads(), 0);
}
