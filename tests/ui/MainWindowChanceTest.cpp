// Chance histories after a run, driven through the window: the column
// "Ngẫu nhiên", the sentence for row 1, their stop, and the setting M.
#include "engine/WorkerThreads.h"
#include "tests/ui/MainWindowFixture.h"

#include "engine/ChanceRun.h"
#include "tests/support/ModelCheck.h"
#include "ui/main/ResultTableModel.h"

#include "application/ResultGridText.h"

#include <QAccessible>
#include <QColor>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <algorithm>

namespace {
constexpr int kChance = ResultTableModel::kChanceColumn;

// The counts the engine gives for the window's rows: the same setting, the
// same seed, histories of the run's 30 days.
std::vector<int64_t> EngineCounts(const std::vector<ResultRow>& rows, int k, int histories) {
    ChanceSettings settings;
    settings.run.k = k;
    settings.run.resultCount = static_cast<int>(rows.size());
    settings.days = 30;
    settings.histories = histories;
    ChanceRun run(settings, RowMeasureValues(rows, settings.run.sortSlot));
    run.start();
    run.wait();
    return run.counts();
}
} // namespace

class MainWindowChanceTest : public MainWindowTest {
protected:
    QString cell(int row, int column) const {
        return control<QTableView>("DBGrid1")->model()->index(row, column).data().toString();
    }
    bool waitForSentence() {
        return QTest::qWaitFor(
            [this] { return text("lblNgauNhien").contains(QStringLiteral("lần thử ngẫu nhiên")); },
            60000);
    }
    // Runs k = 2 on the test's days with 50 histories and waits for their end.
    void runWithChance() {
        chanceHistories = 50;
        window = openWindow();
        typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
        typeInto("edtSoKetQuaHienThi", QStringLiteral("40"));
        click("btnThongKe");
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitForSentence()) << text("lblNgauNhien").toStdString();
    }
};

TEST_F(MainWindowChanceTest, EveryRowGetsTheEnginesShareAndRowOneItsSentence) {
    runWithChance();
    ASSERT_EQ(gridRows(), 40);
    EXPECT_EQ(control<QTableView>("DBGrid1")
                  ->model()
                  ->headerData(kChance, Qt::Horizontal, Qt::DisplayRole)
                  .toString(),
              QStringLiteral("Ngẫu nhiên"));
    const std::vector<int64_t> counts = EngineCounts(window->resultData(), 2, 50);
    ASSERT_EQ(counts.size(), 40u);
    for (int row = 0; row < 40; ++row)
        EXPECT_EQ(cell(row, kChance), ChanceShareText(counts[row], 50, u',')) << row;
    EXPECT_EQ(text("lblNgauNhien"),
              QStringLiteral("Bộ %1: %2 trong 50 lần thử ngẫu nhiên có bộ đứng đầu tốt bằng hoặc "
                             "hơn — %3.")
                  .arg(cell(0, 1), cell(0, kChance),
                       counts[0] * 20 < 50 ? QStringLiteral("hiếm khi ngẫu nhiên")
                                           : QStringLiteral("không khác ngẫu nhiên")));
    // A screen reader hears the sentence, not a fixed name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("lblNgauNhien"))
                  ->text(QAccessible::Name),
              text("lblNgauNhien"));
    EXPECT_FALSE(control<QPushButton>("btnDungNgauNhien")->isVisible());
    // Row 1's share is also a number for a spreadsheet.
    EXPECT_DOUBLE_EQ(
        control<QTableView>("DBGrid1")->model()->index(0, kChance).data(Qt::EditRole).toDouble(),
        static_cast<double>(counts[0]) / 50);
}

TEST_F(MainWindowChanceTest, TheColumnSortsLikeTheOtherTitlesAndTheSharesStayWithTheirRows) {
    runWithChance();
    ModelCheck modelCheck(control<QTableView>("DBGrid1")->model());
    std::map<QString, QString> shareOfSet;
    for (int row = 0; row < gridRows(); ++row)
        shareOfSet[cell(row, 1)] = cell(row, kChance);
    auto share = [this](int row) {
        return cell(row, kChance).chopped(1).replace(u',', u'.').toDouble();
    };
    for (const int direction : {-1, 1}) {
        clickColumnTitle(kChance);
        EXPECT_EQ(control<QTableView>("DBGrid1")
                      ->model()
                      ->headerData(kChance, Qt::Horizontal, Qt::DisplayRole)
                      .toString(),
                  direction < 0 ? QStringLiteral("Ngẫu nhiên↓") : QStringLiteral("Ngẫu nhiên↑"));
        for (int row = 1; row < gridRows(); ++row)
            ASSERT_LE(direction * share(row - 1), direction * share(row)) << row;
        EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    }
    // Another title takes the arrow; every set keeps its share.
    clickTitle(ResultSlot::Win);
    EXPECT_EQ(gridTitle(ResultSlot::Win), QStringLiteral("Win↓"));
    for (int row = 0; row < gridRows(); ++row)
        EXPECT_EQ(cell(row, kChance), shareOfSet[cell(row, 1)]) << row;
    EXPECT_EQ(modelCheck.faults(), QStringList());
}

// After a title click the sentence speaks of the set now on top, with the
// rank it had in the run, whose chance histories it is set beside.
TEST_F(MainWindowChanceTest, TheSentenceFollowsTheFirstRowThroughTitleSorts) {
    runWithChance();
    const std::vector<ResultRow> runOrder = window->resultData();
    const std::vector<int64_t> counts = EngineCounts(runOrder, 2, 50);
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    int reRanked = 0;
    for (const ResultSlot slot : {ResultSlot::Win, ResultSlot::DangGan, ResultSlot::BoLo}) {
        for (int click = 0; click < 2; ++click) {
            clickTitle(slot);
            const QString set = cell(0, 1);
            const auto found = std::find_if(runOrder.begin(), runOrder.end(),
                                            [&](const ResultRow& row) { return row.BoLo == set; });
            ASSERT_NE(found, runOrder.end());
            const int rank = int(found - runOrder.begin()) + 1;
            reRanked += rank > 1;
            EXPECT_EQ(text("lblNgauNhien"),
                      ChanceRowSentence(set, rank, counts[std::size_t(rank - 1)], 50, vietnamese));
            EXPECT_TRUE(text("lblNgauNhien").startsWith(QStringLiteral("Bộ ") + set + u' ') ||
                        text("lblNgauNhien").startsWith(QStringLiteral("Bộ ") + set + u':'));
        }
    }
    EXPECT_GT(reRanked, 0); // some order put another set on top
}

// "Xoá KQ Thống Kê" takes away the rows and everything said about them.
TEST_F(MainWindowChanceTest, ClearingTheRowsClearsTheSentenceAndTheirDays) {
    runWithChance();
    ASSERT_TRUE(window->runStatusText().startsWith(QStringLiteral("Từ ")))
        << window->runStatusText().toStdString();
    QAccessibleInterface* status =
        QAccessible::queryAccessibleInterface(control<QWidget>("StatusBar1Run"));
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Tình trạng thống kê"));
    EXPECT_EQ(status->text(QAccessible::Description), window->runStatusText());
    click("btnXoaKQTK");
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(text("lblNgauNhien"), QString());
    EXPECT_EQ(window->runStatusText(), QString());
    EXPECT_EQ(status->text(QAccessible::Description), QString());
}

// While a new run goes the rows shown are the last run's, and say so.
TEST_F(MainWindowChanceTest, TheLastRunsRowsAreMarkedUntilTheNewOnesCome) {
    fullWalk = true; // k = 7 visits every set: long enough to look at
    runWithChance();
    QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
    EXPECT_FALSE(model->index(0, 1).data(Qt::ForegroundRole).isValid());
    typeInto("edtSoLoTren1Bo", QStringLiteral("7"));
    click("btnThongKe");
    ASSERT_TRUE(window->isProcessing());
    EXPECT_EQ(text("lblNgauNhien"), QStringLiteral("Kết quả của lần chạy trước"));
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    click("btnThongKe"); // STOP: the rows found so far replace them
    ASSERT_TRUE(waitIdle());
    ASSERT_GT(gridRows(), 0);
    EXPECT_FALSE(model->index(0, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_NE(text("lblNgauNhien"), QStringLiteral("Kết quả của lần chạy trước"));
}

TEST_F(MainWindowChanceTest, StopANewRunAndClosingEndTheHistoriesAndLeaveTheColumnEmpty) {
    // A hundred thousand histories of k = 3 last far longer than the test.
    chanceHistories = 100000;
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    typeInto("edtSoKetQuaHienThi", QStringLiteral("20"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    // The histories are searched after the run: "…" in every row, their
    // progress in the line, the stop button shown; the window is idle.
    EXPECT_EQ(cell(0, kChance), QStringLiteral("…"));
    EXPECT_EQ(cell(19, kChance), QStringLiteral("…"));
    auto* stop = control<QPushButton>("btnDungNgauNhien");
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(control<QPushButton>("btnThongKe")->text(), QStringLiteral("Bắt đầu Thống Kê"));
    // One count, then the time and, once the pace is known, the time left.
    const QRegularExpression progress(
        QStringLiteral("^Ngẫu nhiên: [\\d.]+/100\\.000 lịch sử — (\\d+ (giờ|phút|giây) ?)+"
                       "( — còn .+)?$"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return progress.match(text("lblNgauNhien")).hasMatch(); }, 10000))
        << text("lblNgauNhien").toStdString();
    EXPECT_GT(WorkerThreads::liveThreads(), 0);

    // The stop button: at once, the column empty, never partly filled.
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isVisible());
    EXPECT_EQ(text("lblNgauNhien"), QStringLiteral("Ngẫu nhiên: đã dừng."));
    for (int row = 0; row < gridRows(); ++row)
        ASSERT_EQ(cell(row, kChance), QString()) << row;
    EXPECT_TRUE(QTest::qWaitFor([] { return WorkerThreads::liveThreads() == 0; }, 10000));

    // A new run ends the histories of the last one and starts its own.
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(cell(0, kChance), QStringLiteral("…"));
    typeInto("edtSoLoTren1Bo", QStringLiteral("2"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cell(0, kChance), QStringLiteral("…"));
    EXPECT_EQ(gridRows(), 20);

    // Closing the window ends them too, without waiting for them.
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return WorkerThreads::liveThreads() == 0; }, 10000));
}

TEST_F(MainWindowChanceTest, NoHistoriesWhenTurnedOffAndTheSettingIsKept) {
    chanceHistories = -1; // the saved setting: none yet, the default
    window = openWindow();
    auto* count = control<QSpinBox>("edtSoLichSuNgauNhien");
    EXPECT_EQ(count->value(), 100);
    count->setValue(0);
    typeInto("edtSoLoTren1Bo", QStringLiteral("1"));
    click("btnThongKe");
    ASSERT_TRUE(waitIdle());
    ASSERT_GT(gridRows(), 0);
    EXPECT_EQ(cell(0, kChance), QString());
    EXPECT_EQ(text("lblNgauNhien"), QString());
    EXPECT_FALSE(control<QPushButton>("btnDungNgauNhien")->isVisible());

    count->setValue(250);
    window.reset();
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("SoLichSuNgauNhien=250"));
    window = openWindow();
    EXPECT_EQ(control<QSpinBox>("edtSoLichSuNgauNhien")->value(), 250);
}
