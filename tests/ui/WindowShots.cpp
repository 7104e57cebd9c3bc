// Not a check, and not in the test run: renders the windows before and after
// a run on a real history, for a person to look at (scripts/window-shots.sh).
// Runs only when KQXS_SHOT_DB (a results file) and KQXS_SHOT_DIR (where the
// PNGs go) are set.
#include "tests/ui/MainWindowFixture.h"

#include "ui/main/BoxMessageSink.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmKiemDinh.h"
#include "ui/viewers/TfrmTanSuat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// The window's options for a shot: the given results file, settings beside
// the pictures. No update runs at start.
ThongKeOptions ShotOptions(const QString& database, const QString& outDir) {
    ThongKeOptions options;
    options.databasePath = database;
    options.settingsPath = QDir(outDir).filePath(QStringLiteral("KQXSUpdater.ini"));
    return options;
}

// Where a shot on a display reads and writes: empty unless KQXS_SHOT_DB and
// KQXS_SHOT_DIR are set and the platform is a real display (popups and boxes
// are windows of their own, taken from the screen).
struct ShotPlaces {
    QString database;
    QString outDir;
    bool wanted() const { return !database.isEmpty() && !outDir.isEmpty(); }
};
ShotPlaces ShotPlacesOnADisplay() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    return {qEnvironmentVariable("KQXS_SHOT_DB"), qEnvironmentVariable("KQXS_SHOT_DIR")};
}

// The frequency window of a set over the days before the day after the
// newest stored one, as a row of the grid opens it.
void PrepareFrequency(TfrmTanSuat& frequency, const TfrmThongKe& window, const QString& set,
                      int dayCount, int threshold) {
    const std::vector<TKQXSRecord>& days = window.drawStore().draws();
    TanSuatRequest request;
    request.row.BoLo = set;
    request.chosenDay = days.back().NgayDate + 1;
    request.dayCount = dayCount;
    request.threshold = threshold;
    frequency.prepare(request, days);
}

} // namespace

TEST(MainWindowShot, BeforeAndAfterARun) {
    const QString database = qEnvironmentVariable("KQXS_SHOT_DB");
    const QString outDir = qEnvironmentVariable("KQXS_SHOT_DIR");
    if (database.isEmpty() || outDir.isEmpty())
        GTEST_SKIP() << "KQXS_SHOT_DB and KQXS_SHOT_DIR are not set";
    QDir().mkpath(outDir);
    RecordingMessageSink messages;
    ThongKeOptions options = ShotOptions(database, outDir);
    // Skipping ruled-out subtrees ends even k = 7 within a second or two on a
    // real history: the full walk keeps the long run below going for the shot.
    options.fullWalk = true;
    TfrmThongKe window(messages, options);
    window.loadDays();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    window.grab().save(QDir(outDir).filePath(QStringLiteral("main-before.png")));
    auto save = [&](const char* name) {
        window.grab().save(QDir(outDir).filePath(QLatin1String(name)));
    };
    window.btnThongKeClick(); // the defaults: k = 4 over 30 days
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
    QTest::qWait(200);
    save("main-after.png");

    // A long run (k = 7), seen while it runs and after a stop.
    window.findChild<QLineEdit*>(QStringLiteral("edtSoLoTren1Bo"))->setText(QStringLiteral("7"));
    window.btnThongKeClick();
    QTest::qWait(2300);
    save("main-during.png");
    window.btnThongKeClick();
    QTest::qWait(200);
    save("main-stopped.png");
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// Not a check either: the viewers, the sorted grid, a message box, the grid's
// menu and the date picker's calendar, on a real display (an X server such as
// Xvfb: popups and boxes are their own windows, so the whole screen is taken).
TEST(MainWindowShot, ViewersBoxesAndCalendar) {
    const ShotPlaces places = ShotPlacesOnADisplay();
    if (!places.wanted())
        GTEST_SKIP() << "KQXS_SHOT_DB, KQXS_SHOT_DIR and a display are needed";
    const QString& database = places.database;
    const QString& outDir = places.outDir;
    QDir().mkpath(outDir);
    // The screen, or the part of it a window covers.
    auto screen = [&](const char* name, const QWidget* only = nullptr) {
        QTest::qWait(300);
        const QRect area = only ? only->frameGeometry() : QRect(0, 0, -1, -1);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(outDir).filePath(QLatin1String(name)));
    };
    RecordingMessageSink messages;
    ThongKeOptions options = ShotOptions(database, outDir);
    TfrmThongKe window(messages, options);
    window.loadDays();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();

    // The date picker's calendar, opened by its arrow.
    auto* picker = window.findChild<QDateEdit*>(QStringLiteral("dtpNgayThongKe"));
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 8, picker->height() / 2));
    screen("calendar.png");
    if (QWidget* calendar = QApplication::activePopupWidget())
        calendar->close();

    // A run, then the grid sorted by "Tỷ Lệ Về Đều".
    window.btnThongKeClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
    auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    window.DBGrid1TitleClick(6);
    grid->setFocus();
    screen("sorted.png", &window);

    // The start button with the keyboard's focus.
    window.findChild<QPushButton*>(QStringLiteral("btnThongKe"))->setFocus(Qt::TabFocusReason);
    screen("focus.png", &window);
    grid->setFocus();

    // The grid's right-click menu.
    const QPoint at = grid->visualRect(grid->model()->index(2, 1)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &menuEvent);
    screen("menu.png");
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();

    // A message box over the window.
    BoxMessageSink sink(&window);
    const std::unique_ptr<QMessageBox> box = sink.createBox(
        QStringLiteral("Lỗi lưu file: không mở được file /khong/co/ThongKe.csv (No such file "
                       "or directory)"));
    box->show();
    screen("message-box.png");
    box->close();

    // The draw results window.
    TfrmKQXS draws(messages, &window);
    window.setViewers(&draws, nullptr);
    window.btnXemKQXSClick();
    draws.move(0, 0);
    screen("draw-results.png", &draws);
    draws.close();

    // The frequency window of a ten-lô set over 3000 days, recomputed.
    TfrmTanSuat frequency(messages, &window);
    PrepareFrequency(frequency, window, QStringLiteral("27,45,83,09,18,36,54,72,90,08"), 3000, 2);
    frequency.show();
    frequency.move(0, 0);
    frequency.btnXemTanSuatClick();
    screen("frequency.png", &frequency);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// Not a check: a window run of eight lô that used to take minutes, on the real
// history up to 2026-08-22 (7 days, threshold 3, Chớm Gan going down, 500
// rows), with the time it took. KQXS_SHOT_DB, KQXS_SHOT_DIR and a display as
// above; KQXS_SHOT_RUN may give the run as "k days threshold sort order".
TEST(MainWindowShot, EightLoRun) {
    const ShotPlaces places = ShotPlacesOnADisplay();
    if (!places.wanted())
        GTEST_SKIP() << "KQXS_SHOT_DB, KQXS_SHOT_DIR and a display are needed";
    const QString& database = places.database;
    const QString& outDir = places.outDir;
    QStringList run = qEnvironmentVariable("KQXS_SHOT_RUN").split(u' ', Qt::SkipEmptyParts);
    if (run.size() != 5)
        run = {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("4"),
               QStringLiteral("0")};
    QDir().mkpath(outDir);
    RecordingMessageSink messages;
    ThongKeOptions options = ShotOptions(database, outDir);
    TfrmThongKe window(messages, options);
    window.loadDays();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QDateEdit*>(QStringLiteral("dtpNgayThongKe"))->setDate(QDate(2026, 8, 23));
    window.findChild<QLineEdit*>(QStringLiteral("edtSoLoTren1Bo"))->setText(run[0]);
    window.findChild<QLineEdit*>(QStringLiteral("edtSoNgayThongKe"))->setText(run[1]);
    window.findChild<QLineEdit*>(QStringLiteral("edtSoNhayXacDinhTrung"))->setText(run[2]);
    window.findChild<QComboBox*>(QStringLiteral("cbbKieuThongKe"))->setCurrentIndex(run[3].toInt());
    window.findChild<QComboBox*>(QStringLiteral("cbbSapXep"))->setCurrentIndex(run[4].toInt());
    window.findChild<QLineEdit*>(QStringLiteral("edtSoKetQuaHienThi"))
        ->setText(QStringLiteral("500"));
    QElapsedTimer clock;
    clock.start();
    window.btnThongKeClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(300);
    const QString name = QStringLiteral("eight-lo-run-%1.png").arg(run.join(u'-'));
    QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, window.frameGeometry().width(), window.frameGeometry().height())
        .save(QDir(outDir).filePath(name));
    std::printf("%s: %lld ms\n", qPrintable(name), static_cast<long long>(elapsed));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// The default run (k = 4 over the 30 days before 2026-08-23) with 1000 chance
// histories: the column "Ngẫu nhiên" and the sentence for row 1, taken from
// the screen once they are shown.
TEST(MainWindowShot, ChanceColumnAndSentence) {
    const ShotPlaces places = ShotPlacesOnADisplay();
    if (!places.wanted())
        GTEST_SKIP() << "KQXS_SHOT_DB and KQXS_SHOT_DIR are not set, or no display";
    QDir().mkpath(places.outDir);
    RecordingMessageSink messages;
    ThongKeOptions options = ShotOptions(places.database, places.outDir);
    options.chanceHistories = 1000;
    TfrmThongKe window(messages, options);
    window.loadDays();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QDateEdit*>(QStringLiteral("dtpNgayThongKe"))->setDate(QDate(2026, 8, 23));
    auto shoot = [&](const char* name) {
        QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, window.frameGeometry().width(), window.frameGeometry().height())
            .save(QDir(places.outDir).filePath(QLatin1String(name)));
    };
    window.btnThongKeClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
    // While the histories are searched: "…" in the column, their progress.
    QTest::qWait(600);
    shoot("main-chance-running.png");
    auto* line = window.findChild<QLabel*>(QStringLiteral("lblNgauNhien"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return line->text().contains(QStringLiteral("lần thử ngẫu nhiên")); }, 600000));
    QTest::qWait(300);
    shoot("main-chance.png");
    std::printf("%s\n", qPrintable(line->text()));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// The main window at its first size on this screen, after a run of four and
// of eight lô with their chance column and sentence, then maximised; the
// backtest window during a long run and after it; the frequency window
// maximised. Run it at 1366x768 with QT_SCALE_FACTOR=1.25 and at 1920x1080.
TEST(MainWindowShot, RoomChanceAndLongJobs) {
    const ShotPlaces places = ShotPlacesOnADisplay();
    if (!places.wanted())
        GTEST_SKIP() << "KQXS_SHOT_DB, KQXS_SHOT_DIR and a display are needed";
    QDir().mkpath(places.outDir);
    const ThongKeOptions options = ShotOptions(places.database, places.outDir);
    QFile::remove(options.settingsPath); // the first size, not a remembered one
    RecordingMessageSink messages;
    TfrmThongKe window(messages, options);
    window.loadDays();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto shoot = [&](const QString& name, const QWidget* widget) {
        QTest::qWait(400);
        const QRect area = widget->frameGeometry();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(places.outDir).filePath(name));
    };
    auto* line = window.findChild<QLabel*>(QStringLiteral("lblNgauNhien"));
    auto run = [&](const QString& k) {
        window.findChild<QLineEdit*>(QStringLiteral("edtSoLoTren1Bo"))->setText(k);
        window.btnThongKeClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 600000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return line->text().contains(QStringLiteral("lần thử ngẫu nhiên")); }, 600000));
    };
    window.findChild<QDateEdit*>(QStringLiteral("dtpNgayThongKe"))->setDate(QDate(2026, 8, 23));
    run(QStringLiteral("4"));
    shoot(QStringLiteral("main-k4.png"), &window);
    run(QStringLiteral("8"));
    shoot(QStringLiteral("main-k8.png"), &window);
    window.showMaximized();
    QTest::qWait(600);
    shoot(QStringLiteral("main-k8-maximised.png"), &window);
    window.showNormal();

    // A backtest of eight lô ranked by the days they hit over 365 days each
    // day: long enough to be seen running.
    window.findChild<QAction*>(QStringLiteral("actKiemDinh"))->trigger();
    TfrmKiemDinh* backtest = window.frmKiemDinh();
    ASSERT_NE(backtest, nullptr);
    backtest->move(0, 0);
    backtest->edtSoNgayThongKe()->setText(QStringLiteral("365"));
    backtest->cbbKieuThongKe()->setCurrentIndex(1);
    QTest::mouseClick(backtest->btnKiemDinh(), Qt::LeftButton);
    // Taken once it says how long is left, or when it ended first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QLabel*> labels = backtest->findChildren<QLabel*>();
            return !backtest->isRunning() ||
                   std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
                       return label->text().contains(QStringLiteral("còn khoảng"));
                   });
        },
        600000));
    shoot(QStringLiteral("backtest-running.png"), backtest);
    // Stopped, then a short one to its end.
    if (backtest->isRunning())
        QTest::mouseClick(backtest->btnKiemDinh(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backtest->isRunning(); }, 600000));
    backtest->edtSoNgayThongKe()->setText(QStringLiteral("30"));
    backtest->cbbKieuThongKe()->setCurrentIndex(0);
    backtest->edtSoLoTren1Bo()->setText(QStringLiteral("4"));
    QTest::mouseClick(backtest->btnKiemDinh(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backtest->isRunning(); }, 600000));
    shoot(QStringLiteral("backtest-done.png"), backtest);
    backtest->close();

    TfrmTanSuat frequency(messages, &window);
    PrepareFrequency(frequency, window, QStringLiteral("27,45,83,09,18,36,54,72"), 365, 1);
    frequency.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frequency));
    frequency.btnXemTanSuatClick();
    shoot(QStringLiteral("frequency-maximised.png"), &frequency);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}
