/*
 * Makes the draw data for the main window tests and drives the window as a user would. SetUp
 * writes the generated days, with one known day among them, to a database in a temporary folder,
 * and the windows report to one shared message sink. The helpers that type, click and read look
 * controls up by object name in `window`, so a test must assign that member first, as openAndRun
 * does. A run goes on after the click that starts it, so waitIdle has to come before its results
 * are read.
 */
#include "tests/ui/MainWindowFixture.h"

#include "core/KQXSDatabase.h"
#include "core/NgayText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTest>

std::vector<TKQXSRecord> MakeDays(QDate first, int count, unsigned seed) {
    // The same seed gives the same prizes each time, so a failing test can be repeated.
    QRandomGenerator random(seed);
    std::vector<TKQXSRecord> days;
    for (int i = 0; i < count; ++i) {
        TKQXSRecord day;
        day.NgayDate = DayNumberFromDate(first.addDays(i));
        day.Ngay = FormatNgayText(day.NgayDate);
        day.Thu = GetThuLabel(day.NgayDate);
        for (int p = 0; p < kPrizeCount; ++p) {
            const int digits = kPrizeDigits[p];
            // Becomes 10 to the power of `digits`, which bounded() excludes: two digits give a
            // limit of 100 and values 0 to 99, and 7 is padded to "07".
            int limit = 1;
            for (int d = 0; d < digits; ++d)
                limit *= 10;
            day.Prizes[p] =
                QStringLiteral("%1").arg(random.bounded(limit), digits, 10, QLatin1Char('0'));
        }
        days.push_back(day);
    }
    return days;
}

TKQXSRecord KnownDay(QDate date) {
    TKQXSRecord day;
    day.NgayDate = DayNumberFromDate(date);
    day.Ngay = FormatNgayText(day.NgayDate);
    day.Thu = GetThuLabel(day.NgayDate);
    // Fills each prize with ones and ends it in 99, so five digits give "11199". The four
    // assignments after the loop overwrite their places and must stay behind it.
    for (int p = 0; p < kPrizeCount; ++p)
        day.Prizes[p] =
            QString(kPrizeDigits[p], u'1').left(kPrizeDigits[p] - 2) + QStringLiteral("99");
    day.Prizes[0] = QStringLiteral("12327");
    day.Prizes[1] = QStringLiteral("00027");
    day.Prizes[23] = QStringLiteral("05");
    day.Prizes[26] = QStringLiteral("7");
    return day;
}

void WriteDatabase(const QString& path, const std::vector<TKQXSRecord>& days) {
    KQXSDatabase db(path, KQXSDatabase::OpenMode::CreateIfMissing);
    db.open();
    db.upsertAll(days);
    db.close();
}

void DeliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void MainWindowTest::SetUp() {
    // Set before any window exists, because a widget takes the default locale when it is created.
    QLocale::setDefault(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    ASSERT_TRUE(dir.isValid());
    databasePath = dir.filePath(QStringLiteral("KQXS.db"));
    settingsPath = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    days = MakeDays(firstDay(), kDays, 7);
    // The days are consecutive from firstDay, so the distance in days is also the index: 1 January
    // to 10 February 2024 is 40.
    const qint64 known = firstDay().daysTo(knownDay());
    days[static_cast<size_t>(known)] = KnownDay(knownDay());
    WriteDatabase(databasePath, days);
}

void MainWindowTest::TearDown() {
    // The window goes first, while the Vietnamese locale is still set and the folder holding its
    // settings still exists.
    window.reset();
    QLocale::setDefault(QLocale::c());
}

std::unique_ptr<TfrmThongKe> MainWindowTest::openWindow(QString path) {
    ThongKeOptions options;
    options.databasePath = path.isEmpty() ? databasePath : path;
    options.settingsPath = settingsPath;
    options.workers = 2;
    options.fullWalk = fullWalk;
    options.chanceHistories = chanceHistories;
    auto w = std::make_unique<TfrmThongKe>(messages, options);
    w->loadDays();
    w->show();
    // An EXPECT, since ASSERT can only be used in functions that return void. The window is
    // returned even when it was not exposed in time.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

std::unique_ptr<TfrmThongKe> MainWindowTest::startWindow(const ThongKeOptions& options,
                                                         int waitRounds) {
    auto w = std::make_unique<TfrmThongKe>(messages, options);
    auto update = std::make_unique<StartupUpdate>(options.databasePath, options.settingsPath);
    // The update runs to its end or its limit before loadDays, which then takes ownership of it.
    update->run(waitRounds);
    w->loadDays(std::move(update));
    return w;
}

void MainWindowTest::typeInto(const char* editName, const QString& typed) {
    QLineEdit* edit = control<QLineEdit>(editName);
    edit->setFocus();
    // Selecting and deleting first lets an empty `typed` leave the edit empty. The keys pass
    // through the edit's own input filter, which setText would go round.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
}

void MainWindowTest::click(const char* buttonName) {
    QTest::mouseClick(control<QAbstractButton>(buttonName), Qt::LeftButton);
}

void MainWindowTest::clickTitle(ResultSlot slot) {
    clickColumnTitle(SlotIndex(slot));
}

void MainWindowTest::clickColumnTitle(int column) {
    QHeaderView* header = control<QTableView>("DBGrid1")->horizontalHeader();
    // The middle of the section keeps the click away from the borders, where it would resize a
    // column. The viewport position already allows for horizontal scrolling.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

bool MainWindowTest::waitIdle(int timeoutMs) {
    // qWaitFor keeps handling events while it waits, so the run's end can reach the window.
    return QTest::qWaitFor([this] { return !window->isProcessing(); }, timeoutMs);
}

bool MainWindowTest::openAndRun(int setSize) {
    window = openWindow();
    typeInto("edtSoLoTren1Bo", QString::number(setSize));
    click("btnThongKe");
    return waitIdle();
}

QStringList MainWindowTest::gridRow(int row) const {
    QAbstractItemModel* model = control<QTableView>("DBGrid1")->model();
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells.append(model->index(row, column).data().toString());
    return cells;
}

int MainWindowTest::gridRows() const {
    return control<QTableView>("DBGrid1")->model()->rowCount();
}

QString MainWindowTest::gridTitle(ResultSlot slot) const {
    return control<QTableView>("DBGrid1")
        ->model()
        ->headerData(SlotIndex(slot), Qt::Horizontal, Qt::DisplayRole)
        .toString();
}

QStringList CellsOf(const ResultRow& row, int position) {
    // Works on a copy, because the number shown is the row's place in the grid and the caller's
    // row must keep its own.
    ResultRow shown = row;
    shown.STT = position;
    return SlotTexts(shown) << row.NgauNhien;
}
