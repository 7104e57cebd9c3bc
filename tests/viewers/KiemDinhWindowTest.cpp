// The backtest window, driven offscreen over a small results file.
#include "core/DrawStore.h"
#include "core/NumberText.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/GridExport.h"
#include "ui/viewers/KiemDinhTableModel.h"
#include "ui/viewers/SaveFileDialog.h"
#include "ui/viewers/TfrmKiemDinh.h"

#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

namespace {

// Drives the backtest window as a user would, with clicks and keys, and compares what it shows
// with the engine's own results. The fixture writes a small results file, loads it into history
// and hands that to the window; a test then sets the controls, clicks the start button and waits
// until the run ends. Expected values come from a second Backtest over the same history, or from
// the text and curve functions the other tests check. Messages go to a recording sink, so a test
// can demand that none came, or exactly one.
const QLocale kVietnamese(QLocale::Vietnamese, QLocale::Vietnam);

// 70 calendar days from 2024-01-01: day 50 never stored, day 60 stored with a
// prize missing, and lô 07 ending the special prize of every day, so that a
// setting ordered by appearances ranks the sets holding it first.
class KiemDinhWindowTest : public ::testing::Test {
protected:
    static constexpr int kCalendarDays = 70;
    static DayNumber first() { return viewertest::Day(2024, 1, 1); }
    // Day 69 counted from 0, which is 10/03/2024, as 2024 is a leap year.
    static DayNumber last() { return first() + kCalendarDays - 1; }
    // Usable days with 30 usable days before them: 70 - 1 - 1 - 30.
    static constexpr int kRunnableDays = 38;

    // Writes the days to a database, reads them back through the store and keeps the result in
    // history. The Vietnamese default locale must be in place before a window is made, as the
    // texts expected of it are in that locale. A fatal failure in here makes the test framework
    // skip the test body.
    void SetUp() override {
        QLocale::setDefault(kVietnamese);
        std::mt19937 rng(5);
        std::vector<TKQXSRecord> records;
        for (int d = 0; d < kCalendarDays; ++d) {
            std::vector<int> lo(kPrizeCount);
            for (int& x : lo)
                x = static_cast<int>(rng() % 100);
            lo[0] = 7;
            // The skip comes after the day's numbers were drawn, so the missing day uses up its
            // share of the random sequence and the days after it stay the same as without the gap.
            if (d == 50)
                continue;
            TKQXSRecord record = MakeDay(FormatNgayText(first() + d), lo);
            // One emptied prize makes the day unusable but leaves it stored. It therefore counts
            // among the 69 dates below, while day 50 does not.
            if (d == 60)
                record.Prizes[5].clear();
            records.push_back(record);
        }
        database.write(records);
        DrawStore store(messages, database.path());
        store.ConnectDatabase();
        store.LoadKQXSData();
        history = DrawHistory::FromStore(store);
        ASSERT_EQ(history.dates.size(), 69u);
        // Tests compare the whole list of messages, so loading must not have left any.
        ASSERT_TRUE(messages.messages.isEmpty());
    }
    // The default locale belongs to the whole process, so it goes back to C for the tests that
    // follow. The window is destroyed before that, still under the locale it was made with.
    void TearDown() override {
        window.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Makes a new window, replacing an earlier one, and waits until it is on screen, because
    // clicks and focus need it there. Tests that must catch a run midway pass {1, true} to make it
    // slow. A failed wait ends only this helper; the test itself goes on.
    void open(const KiemDinhInputs& inputs, KiemDinhOptions options = {2, false}) {
        window = std::make_unique<TfrmKiemDinh>(messages, nullptr, options);
        window->showBacktest(inputs, history);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Sets the chosen day and k alone and leaves the rest at their defaults. With those a run has
    // 30 days, hits from 1 appearance and the order by appearances, descending, as the note on
    // earlier results spells out below. The last day as chosen day opens the range over the whole
    // file.
    static KiemDinhInputs inputs(const char* k) {
        KiemDinhInputs in;
        in.chosenDay = last();
        in.k = QString::fromLatin1(k);
        return in;
    }
    // One button both starts and stops: while a run is on it reads STOP, and a second call ends
    // the run.
    void clickStart() { QTest::mouseClick(window->btnKiemDinh(), Qt::LeftButton); }
    bool waitIdle() {
        // Keeps the event loop turning while it waits, so the window can go on updating itself.
        // The result is false if the run is still going after two minutes, and callers must check
        // it.
        return QTest::qWaitFor([this] { return !window->isRunning(); }, 120000);
    }
    QString cell(int row, int column) const {
        // Reads the model set on the grid, so the text is the one the table shows.
        const QAbstractItemModel* model = window->grid()->model();
        return model->data(model->index(row, column)).toString();
    }
    // The engine's own backtest of a setting over the same days.
    std::unique_ptr<Backtest> engineRun(BacktestSettings settings) const {
        // The settings are a copy, so the caller's stay as they were. The wait below blocks until
        // the run is over, so callers get complete days and a complete summary.
        settings.threads = 2;
        auto backtest = std::make_unique<Backtest>(history, settings);
        backtest->start();
        backtest->wait();
        return backtest;
    }
    // Finds a chart series by the name it carries. An unknown name is reported here; a series of
    // another type gives null without a report, which is why callers check the pointer or pass it
    // to ExpectPoints.
    template <class T> T* series(const char* name) const {
        for (QAbstractSeries* s : window->chart()->series())
            if (s->name() == QString::fromUtf8(name))
                return qobject_cast<T*>(s);
        ADD_FAILURE() << "no series " << name;
        return nullptr;
    }

    TestDatabase database;
    RecordingMessageSink messages;
    DrawHistory history;
    // Declared last, so it would be destroyed first even without TearDown. It reports to messages,
    // which must outlive it.
    std::unique_ptr<TfrmKiemDinh> window;
};

// Checks a series point by point: x is the local start of the day in milliseconds since 1970, y
// the value. The null and size checks are fatal, because the loop would otherwise read through a
// null pointer or past the end.
void ExpectPoints(const QXYSeries* series, const std::vector<DayNumber>& dates,
                  const std::vector<double>& values, const char* what) {
    ASSERT_NE(series, nullptr) << what;
    const QList<QPointF> points = series->points();
    ASSERT_EQ(points.size(), static_cast<qsizetype>(dates.size())) << what;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const QDate date = DateFromDayNumber(dates[i]);
        EXPECT_EQ(static_cast<qint64>(points[i].x()), date.startOfDay().toMSecsSinceEpoch())
            << what << " " << i;
        EXPECT_DOUBLE_EQ(points[i].y(), values[i]) << what << " " << i;
    }
}

} // namespace

// The start date is not given; it follows from the chosen day. Only 41 days are stored up to day
// 40, fewer than the 365 of a full range, so the range starts at the first day. The count of sets
// per day is not given either and must open as 10. Nothing is shown as a result until a run is
// started.
TEST_F(KiemDinhWindowTest, OpensWithTheInputsItIsGiven) {
    KiemDinhInputs in;
    in.chosenDay = first() + 40;
    in.days = QStringLiteral("20");
    in.k = QStringLiteral("3");
    in.threshold = QStringLiteral("2");
    in.measure = 3;
    in.order = 1;
    open(in);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kiểm Định Thiết Lập Với Ngẫu Nhiên"));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(DayNumberFromDate(window->dtpTuNgay()->date()), first());
    EXPECT_EQ(DayNumberFromDate(window->dtpDenNgay()->date()), first() + 40);
    EXPECT_EQ(window->edtSoNgayThongKe()->text(), QStringLiteral("20"));
    EXPECT_EQ(window->edtSoLoTren1Bo()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->edtSoNhayXacDinhTrung()->text(), QStringLiteral("2"));
    EXPECT_EQ(window->cbbKieuThongKe()->currentText(), QStringLiteral("Đang Gan"));
    EXPECT_EQ(window->cbbSapXep()->currentText(), QStringLiteral("Tăng dần"));
    EXPECT_EQ(window->edtSoBoMoiNgay()->text(), QStringLiteral("10"));
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("Bắt đầu Kiểm định"));
    EXPECT_EQ(window->model()->rowCount(), 0);
    EXPECT_TRUE(window->summaryLines().empty());

    // No stored day: nothing to open.
    TfrmKiemDinh empty(messages);
    empty.showBacktest(in, DrawHistory{});
    EXPECT_FALSE(empty.isVisible());
    // The whole list is compared, so this also shows that opening the first window gave no
    // message.
    EXPECT_EQ(messages.messages,
              QStringList{QStringLiteral("Không có dữ liệu KQXS để kiểm định!")});
}

TEST_F(KiemDinhWindowTest, RunShowsTheEngineOutcomeInTableSummaryAndChart) {
    open(inputs("2"));
    window->edtSoBoMoiNgay()->setText(QStringLiteral("5"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    // The fields not set here keep the engine's defaults. They have to match what the window
    // passes for its own defaults, or the comparisons below would fail.
    BacktestSettings settings;
    settings.from = first();
    settings.to = last();
    settings.top = 5;
    settings.run.k = 2;
    const auto engine = engineRun(settings);
    const std::vector<BacktestDay> days = engine->days();
    const BacktestSummary summary = engine->summary();
    // Fatal, since the loop below reads days by row for all 38 rows.
    ASSERT_EQ(static_cast<int>(days.size()), kRunnableDays);
    EXPECT_EQ(summary.notStored, 1);
    EXPECT_EQ(summary.unusable, 1);
    EXPECT_EQ(summary.shortHistory, 30);
    // Every pair holding 07 hits every day.
    EXPECT_EQ(summary.hits, 5 * kRunnableDays);

    ASSERT_EQ(window->grid()->model()->rowCount(), kRunnableDays);
    for (int row = 0; row < kRunnableDays; ++row) {
        const BacktestDay& day = days[static_cast<std::size_t>(row)];
        EXPECT_EQ(cell(row, 0), FormatDayDmy(day.date));
        EXPECT_EQ(cell(row, 1), QString::number(day.hits));
        EXPECT_EQ(cell(row, 2), GroupedTwoDecimals(day.expected, kVietnamese));
        QStringList sets;
        for (const BacktestHit& hit : day.hitSets)
            sets << QStringLiteral("%1(%2)").arg(hit.BoLo).arg(hit.appearances);
        EXPECT_EQ(cell(row, 3), sets.join(u' '));
        EXPECT_TRUE(cell(row, 3).contains(QStringLiteral("07"))) << row;
    }
    EXPECT_EQ(cell(0, 0), QStringLiteral("31/01/2024")); // the 31st usable day

    // Lines made from the engine's summary must equal the window's exactly. This covers wording
    // and figures together, without repeating the texts here.
    EXPECT_EQ(window->summaryLines(), KiemDinhSummary(summary, engine->settings(), kVietnamese));
    const auto& lines = window->summaryLines();
    // The conclusion first.
    EXPECT_EQ(lines.front().caption, QStringLiteral("Kết luận:"));
    EXPECT_EQ(lines.front().value, QStringLiteral("các bộ được chọn trúng nhiều hơn chọn ngẫu "
                                                  "nhiên, và không phải do may rủi"));
    // The summary shows these lines as labels, in words.
    for (const char* shown :
         {"Số lần trúng:", "Các bộ được chọn trúng 190 lần;", "Ngày không có kết quả:"}) {
        bool found = false;
        // A label counts by how it starts, so only the opening words of the long sentences are
        // needed. The 190 hits are 5 sets on each of 38 days.
        for (const QLabel* label : window->findChildren<QLabel*>())
            found = found || label->text().startsWith(QString::fromUtf8(shown));
        EXPECT_TRUE(found) << shown;
    }

    const KiemDinhCurves curves = CumulativeCurves(days);
    ExpectPoints(series<QLineSeries>("Trúng thực tế"), curves.dates, curves.observed, "observed");
    ExpectPoints(series<QLineSeries>("Kỳ vọng ngẫu nhiên"), curves.dates, curves.expected,
                 "expected");
    // The band is one area series that holds two lines. Its upper and lower lines are not found by
    // name, so they are reached through it.
    const QAreaSeries* band = series<QAreaSeries>("Vùng 95% quanh kỳ vọng");
    ASSERT_NE(band, nullptr);
    ExpectPoints(band->upperSeries(), curves.dates, curves.high, "band high");
    ExpectPoints(band->lowerSeries(), curves.dates, curves.low, "band low");
    EXPECT_DOUBLE_EQ(curves.observed.back(), 190);
    // The line has left the band: far more hits than chance.
    EXPECT_GT(curves.observed.back(), curves.high.back());

    // Seen as the difference from the expected hits, the band straddles 0.
    window->chkChenhLech()->setChecked(true);
    // Subtracts the expected total from a curve, day by day, which is what the difference view
    // should show. The expected curve itself becomes a flat 0.
    auto less = [&curves](const std::vector<double>& values) {
        std::vector<double> difference;
        for (std::size_t i = 0; i < values.size(); ++i)
            difference.push_back(values[i] - curves.expected[i]);
        return difference;
    };
    ExpectPoints(series<QLineSeries>("Trúng thực tế"), curves.dates, less(curves.observed),
                 "observed less expected");
    ExpectPoints(series<QLineSeries>("Kỳ vọng ngẫu nhiên"), curves.dates,
                 std::vector<double>(curves.dates.size(), 0.0), "expected less expected");
    // The band was fetched before the box was ticked. Using the same pointer here relies on the
    // chart moving its points and not making new series.
    ExpectPoints(band->upperSeries(), curves.dates, less(curves.high), "band high less expected");
    // The lower edge was cut to 0 before the subtraction, so where it was cut, the view shows
    // minus the expected total and not the full width of the band.
    ExpectPoints(band->lowerSeries(), curves.dates, less(curves.low), "band low less expected");
    // Unticking must bring back the running totals, without a new run.
    window->chkChenhLech()->setChecked(false);
    ExpectPoints(series<QLineSeries>("Trúng thực tế"), curves.dates, curves.observed, "again");

    EXPECT_EQ(window->progressBar()->value(), 100);
    // The progress counts the days that can run, 38, and not the 70 days of the range.
    EXPECT_EQ(window->lblProgressDetail()->text(), QStringLiteral("Đã xét: 38/38 ngày"));
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("Bắt đầu Kiểm định"));
}

TEST_F(KiemDinhWindowTest, ResultsOfEarlierInputsSayWhichInputsTheyCameFrom) {
    open(inputs("2"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    QLabel* note = window->lblKetQuaCu();
    EXPECT_FALSE(note->isVisible());
    // The rows, summary and chart points of the first run. Later changes to the inputs must not
    // touch them.
    const int rows = window->model()->rowCount();
    const std::vector<SummaryLine> summary = window->summaryLines();
    const qsizetype points = series<QLineSeries>("Trúng thực tế")->count();
    ASSERT_EQ(rows, kRunnableDays);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Each case changes one input in the way named. Opening the window again with another k must
    // count as a change too. The k case types a key, so it also covers editing by keyboard;
    // whatever the field then holds, it is no longer "2".
    const Case cases[] = {
        {"opened again with k = 4", [this] { window->showBacktest(inputs("4"), history); }},
        {"from", [this] { window->dtpTuNgay()->setDate(DateFromDayNumber(first() + 1)); }},
        {"to", [this] { window->dtpDenNgay()->setDate(DateFromDayNumber(last() - 1)); }},
        {"R", [this] { window->edtSoBoMoiNgay()->setText(QStringLiteral("5")); }},
        {"N", [this] { window->edtSoNgayThongKe()->setText(QStringLiteral("20")); }},
        {"k", [this] { QTest::keyClick(window->edtSoLoTren1Bo(), Qt::Key_3); }},
        {"threshold", [this] { window->edtSoNhayXacDinhTrung()->setText(QStringLiteral("2")); }},
        {"measure", [this] { window->cbbKieuThongKe()->setCurrentIndex(2); }},
        {"order", [this] { window->cbbSapXep()->setCurrentIndex(1); }},
    };
    for (const Case& c : cases) {
        // The inputs of the results shown: no note.
        window->showBacktest(inputs("2"), history);
        // Sets R back to the 10 of the run, so that the 5 of the R case cannot linger and keep the
        // note up for the cases after it.
        window->edtSoBoMoiNgay()->setText(QStringLiteral("10"));
        // Going back to the inputs of the run has to hide the note again: it depends on whether
        // the inputs differ now, not on whether they were ever touched.
        EXPECT_FALSE(note->isVisible()) << c.what;
        c.change();
        EXPECT_TRUE(note->isVisible()) << c.what;
        // The note must name the settings of the run, not the ones just typed in. Only its start
        // is compared; the full sentence is checked in the text tests.
        EXPECT_TRUE(note->text().startsWith(
            QStringLiteral("Kết quả bên dưới là của lần kiểm định trước (01/01/2024 - 10/03/2024; "
                           "30 ngày, 2 lô/bộ, trúng từ 1 nháy, Số nháy ra giảm dần, 10 bộ mỗi "
                           "ngày)")))
            << c.what << ": " << note->text().toStdString();
        // The results themselves stay as they were.
        EXPECT_EQ(window->model()->rowCount(), rows) << c.what;
        EXPECT_EQ(window->summaryLines(), summary) << c.what;
        EXPECT_EQ(series<QLineSeries>("Trúng thực tế")->count(), points) << c.what;
    }

    // A run of the new inputs has results of its own again.
    window->edtSoLoTren1Bo()->setText(QStringLiteral("1"));
    clickStart();
    // Checked right after the click, before the run is over: starting is enough to take the note
    // away.
    EXPECT_FALSE(note->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// At the window's smallest size the chart's date ticks fall on distinct whole
// days and each text has room before the next; the legend and the axis titles
// are whole.
TEST_F(KiemDinhWindowTest, TheChartReadsWholeAtTheSmallestSize) {
    open(inputs("1"));
    window->resize(window->minimumSize());
    struct Case {
        DayNumber from, to;
        QStringList ticks;
        const char* title;
    };
    // Ticks cover the days that ran, not the range asked for. The second case asks for 01/01 but
    // starts at 31/01, the first day with enough history. With a step of 7 the tick after 06/03
    // would be 13/03, past the last day.
    const Case cases[] = {
        // Two days: one tick each, not five of the same date.
        {last() - 1, last(), {"09/03", "10/03"}, "Ngày (2024)"},
        // The usable days of the whole file, 31/01 to 10/03: a tick a week.
        {first(), last(), {"31/01", "07/02", "14/02", "21/02", "28/02", "06/03"}, "Ngày (2024)"},
    };
    for (const Case& c : cases) {
        window->dtpTuNgay()->setDate(DateFromDayNumber(c.from));
        window->dtpDenNgay()->setDate(DateFromDayNumber(c.to));
        clickStart();
        ASSERT_TRUE(waitIdle());
        QApplication::processEvents(); // the chart's pending layout
        // value(0) gives null when there is no such axis, and the cast gives null for an axis of
        // another kind. The check below catches both.
        auto* axis = qobject_cast<QCategoryAxis*>(window->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(axis, nullptr);
        const QStringList labels = axis->categoriesLabels();
        EXPECT_EQ(labels, c.ticks);
        EXPECT_EQ(axis->titleText(), QString::fromUtf8(c.title));
        const QFontMetricsF metrics(axis->labelsFont());
        const QRectF plot = window->chart()->plotArea();
        // The axis counts in milliseconds and texts are measured in pixels, so this ratio links
        // the two. For example, 39 days over a plot of 390 pixels make 10 pixels a day, and ticks
        // a week apart stand 70 pixels from each other.
        const double msPerPixel = (axis->max() - axis->min()) / plot.width();
        for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
            const double apart =
                (axis->endValue(labels[i + 1]) - axis->endValue(labels[i])) / msPerPixel;
            // Each text must be narrower than the distance to the next tick. A text as wide as
            // that would touch its neighbour.
            EXPECT_LT(metrics.horizontalAdvance(labels[i]), apart) << labels[i].toStdString();
        }
        EXPECT_LE(QFontMetricsF(axis->titleFont()).horizontalAdvance(axis->titleText()),
                  plot.width());
    }
    const QAbstractAxis* values = window->chart()->axes(Qt::Vertical).value(0);
    ASSERT_NE(values, nullptr);
    // Both views are measured, since the titles may change with the box.
    for (bool difference : {false, true}) {
        window->chkChenhLech()->setChecked(difference);
        QApplication::processEvents();
        // The title of the vertical axis runs upwards, so its length is held against the height of
        // the plot and not the width.
        EXPECT_LE(QFontMetricsF(values->titleFont()).horizontalAdvance(values->titleText()),
                  window->chart()->plotArea().height())
            << values->titleText().toStdString();
        EXPECT_LE(
            QFontMetricsF(window->chart()->titleFont()).horizontalAdvance(window->chart()->title()),
            window->chart()->size().width())
            << window->chart()->title().toStdString();
    }
    // The legend has the room its entries ask for.
    const QLegend* legend = window->chart()->legend();
    // A legend with less than its preferred width would cut its entries short.
    EXPECT_GE(legend->size().width(), legend->effectiveSizeHint(Qt::PreferredSize).width());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

// Stops a run midway and checks that what is left is consistent: the table, the progress text, the
// summary and the chart all speak of the same number of days, and those days are complete.
TEST_F(KiemDinhWindowTest, StopKeepsTheDaysDone) {
    // Whole-walk runs of k = 5, one day at a time: long enough to stop midway.
    open(inputs("5"), {1, true});
    clickStart();
    ASSERT_TRUE(window->isRunning());
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("STOP"));
    // Waits until the count of days done is no longer 0, so that the stop has something to keep.
    // The event loop has to run here, or the text would not change.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !window->lblProgressDetail()->text().startsWith(QStringLiteral("Đã xét: 0/"));
        },
        120000));
    // The second click stops the run. The window must be idle as soon as the click returns, with
    // no further waiting.
    clickStart();
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("Bắt đầu Kiểm định"));
    const int done = window->model()->rowCount();
    ASSERT_GE(done, 1);
    // A run that finished before the click would prove nothing about stopping, so having all 38
    // days is a failure here.
    ASSERT_LT(done, kRunnableDays);
    EXPECT_EQ(window->lblProgressDetail()->text(),
              QStringLiteral("Đã xét: %1/38 ngày (đã dừng)").arg(done));
    const auto& lines = window->summaryLines();
    auto value = [&lines](const char* caption) {
        for (const SummaryLine& line : lines)
            if (line.caption == QString::fromUtf8(caption))
                return line.value;
        return QString();
    };
    EXPECT_EQ(value("Số ngày đã xét:"), QString::number(done));
    // Days done and days not run must add up to the 38 that could run. If 5 were done, this line
    // reads 33.
    EXPECT_EQ(value("Ngày chưa xét (đã dừng):"), QString::number(kRunnableDays - done));
    // Every day kept is whole: the same as that day run alone.
    for (const BacktestDay& day : window->model()->days()) {
        // A range of one day gives the engine just that day to run. The other settings keep their
        // defaults, as the window's did, with k set to 5.
        BacktestSettings settings;
        settings.from = settings.to = day.date;
        settings.run.k = 5;
        const auto alone = engineRun(settings);
        ASSERT_EQ(alone->days().size(), 1u);
        EXPECT_EQ(day.hits, alone->days()[0].hits);
        EXPECT_EQ(day.hitSets, alone->days()[0].hitSets);
    }
    // Observed, expected and the band: the two edges of the band belong to one series and do not
    // count on their own.
    EXPECT_EQ(window->chart()->series().size(), 3);
    EXPECT_EQ(series<QLineSeries>("Trúng thực tế")->count(), done);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(KiemDinhWindowTest, ALongBacktestSaysItsTimeAndTheTimeLeft) {
    open(inputs("5"), {1, true});
    clickStart();
    ASSERT_TRUE(window->isRunning());
    const QLabel* time = window->lblThoiGianChay();
    // Once a day is done the pace is known: the time left as the main run says it.
    const QRegularExpression estimate(
        QStringLiteral("^(\\d+ (giờ|phút|giây) ?)+ — còn (khoảng (\\d+ (giờ|phút|giây) ?)+|rất "
                       "lâu \\(hơn 1 tuần\\))$"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return estimate.match(time->text()).hasMatch(); }, 120000))
        << time->text().toStdString();
    // The estimate must appear while the run goes on. Had the run ended by now, the stop below
    // would start a new one.
    EXPECT_TRUE(window->isRunning());
    clickStart();
    ASSERT_FALSE(window->isRunning());
    // Stopped: the time it took, nothing left to estimate.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d+ (giờ|phút|giây) ?)+$"))
                    .match(time->text())
                    .hasMatch())
        << time->text().toStdString();
}

TEST_F(KiemDinhWindowTest, RefusedInputsShowTheirMessageAndStartNothing) {
    open(inputs("2"));
    struct Case {
        // change spoils the inputs, message is the one text expected, and focused gives the
        // control the user should be taken to.
        std::function<void()> change;
        const char* message;
        std::function<QWidget*()> focused;
    };
    const Case cases[] = {
        {[this] { window->edtSoBoMoiNgay()->setText(QStringLiteral("501")); },
         "Số bộ lấy mỗi ngày phải từ 1 đến 500!", [this] { return window->edtSoBoMoiNgay(); }},
        {[this] { window->edtSoLoTren1Bo()->clear(); }, "Vui lòng nhập số lô trên 1 bộ!",
         [this] { return window->edtSoLoTren1Bo(); }},
        {[this] { window->edtSoNgayThongKe()->setText(QStringLiteral("0")); },
         "Số ngày thống kê phải lớn hơn 0!", [this] { return window->edtSoNgayThongKe(); }},
        {[this] { window->cbbSapXep()->setCurrentIndex(-1); }, "Vui lòng chọn kiểu sắp xếp!",
         [this] { return window->cbbSapXep(); }},
        {[this] {
             window->dtpTuNgay()->setDate(DateFromDayNumber(last()));
             window->dtpDenNgay()->setDate(DateFromDayNumber(last() - 1));
         },
         "Ngày bắt đầu không được sau ngày kết thúc!", [this] { return window->dtpTuNgay(); }},
    };
    for (const Case& c : cases) {
        window->showBacktest(inputs("2"), history); // back to valid inputs
        // The first case leaves 501 here. The sets per day are checked before the days and k, so
        // without this line the later cases could be refused for the wrong field.
        window->edtSoBoMoiNgay()->setText(QStringLiteral("10"));
        // Puts the focus on the button, so that finding it on the faulty control shows that the
        // refusal moved it there.
        window->btnKiemDinh()->setFocus();
        messages.messages.clear();
        c.change();
        clickStart();
        EXPECT_FALSE(window->isRunning()) << c.message;
        // Exactly one message: the first fault is reported and the rest are not.
        EXPECT_EQ(messages.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(window->focusWidget(), c.focused()) << c.message;
        // No run has been made in this window yet, so an empty summary shows that the refused
        // click started nothing.
        EXPECT_TRUE(window->summaryLines().empty()) << c.message;
    }

    // A range with no day to run: said so, with the skipped days in the summary.
    window->showBacktest(inputs("2"), history);
    // Ten days, none with 30 days before it. The inputs are valid, so the check passes and the
    // refusal comes from finding no day to run.
    window->dtpDenNgay()->setDate(DateFromDayNumber(first() + 9));
    messages.messages.clear();
    clickStart();
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(messages.messages,
              QStringList{QStringLiteral("Không có ngày nào trong khoảng có kết quả hợp lệ và đủ "
                                         "30 ngày dữ liệu trước đó!")});
    ASSERT_FALSE(window->summaryLines().empty());
    // Read by its place in the summary, so this depends on the order of the lines that the text
    // tests fix.
    EXPECT_EQ(window->summaryLines()[6].value, QStringLiteral("10")); // short history
    EXPECT_EQ(window->model()->rowCount(), 0);
}

TEST_F(KiemDinhWindowTest, AFailedDayIsReportedWithTheDaysDone) {
    // Day 45 counts more prizes than the engine holds: the runs whose window
    // takes it in fail, the days before it stand.
    history.table.row(history.usableRow(45))[5] = 300;
    open(inputs("1"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    // One message for the whole run, however many days fail.
    ASSERT_EQ(messages.messages.size(), 1);
    // The day's place in the first window that failed (the last or next to last).
    EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("Lỗi kiểm định: day ")));
    // Only the start and the end of the message are compared, since the number between them can
    // vary.
    EXPECT_TRUE(messages.messages[0].endsWith(QStringLiteral(" counts more than 255 prizes")));
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("Bắt đầu Kiểm định"));
    const auto& days = window->model()->days();
    ASSERT_FALSE(days.empty());
    EXPECT_LT(static_cast<int>(days.size()), kRunnableDays);
    // Day 45 itself may be among the days done, because its window holds only days before it. Any
    // later day here has day 45 in its 30 days of history and must not appear.
    for (const BacktestDay& day : days)
        EXPECT_LE(day.date, first() + 45) << FormatDayDmy(day.date).toStdString();
    EXPECT_FALSE(window->summaryLines().empty());
}

TEST_F(KiemDinhWindowTest, CtrlCCopiesTheSelectedRowsWithTheirTitles) {
    open(inputs("1"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    QTableView* grid = window->grid();
    ASSERT_GT(grid->model()->rowCount(), 3);
    grid->setFocus();
    grid->selectionModel()->clearSelection();
    // Selected from the bottom up on purpose: the copy below must still list row 0 before row 3,
    // in table order and not in the order of selection.
    for (int row : {3, 0})
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A known text, so that a copy that did nothing cannot pass on what an earlier test left in
    // the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    // Titles, two rows, and an empty piece after the line end that closes the last row.
    ASSERT_EQ(lines.size(), 4) << copied.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Ngày\tTrúng\tKỳ vọng\tBộ trúng"));
    EXPECT_EQ(lines[1], QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3)}).join(u'\t'));
    EXPECT_EQ(lines[2], QStringList({cell(3, 0), cell(3, 1), cell(3, 2), cell(3, 3)}).join(u'\t'));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();

    // Nothing selected: said so, the clipboard untouched.
    grid->selectionModel()->clearSelection();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The earlier copy has to survive: with nothing selected, the clipboard must not be emptied or
    // filled with titles alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không có dữ liệu để copy!")});
}

TEST_F(KiemDinhWindowTest, TabAndShiftTabLeaveTheDayTable) {
    open(inputs("1"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    // The application reports a focus widget only while one of its windows is active, so the
    // checks below need this one activated first.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView* grid = window->grid();
    ASSERT_GT(grid->model()->rowCount(), 0);
    // Qt reports Shift+Tab as its own key, Backtab, together with the Shift modifier, so both are
    // sent.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        grid->setFocus();
        // Column 1 has a neighbour on each side. If the table used the keys to move between cells,
        // Tab would go to column 2 and Shift+Tab to column 0, and either would show in the column
        // check below.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_NE(QApplication::focusWidget(), grid) << key;
        EXPECT_EQ(grid->currentIndex().column(), 1) << key;
    }
}

// Saving goes through the grids' shared export: the whole day table as CSV.
class CsvAnswer : public SaveFileDialog {
public:
    // Answers at once with the path the test has set and opens no dialog, which would wait for a
    // user. The suggested name and the other arguments are ignored.
    QString askSaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return path;
    }
    QString path;
};

TEST_F(KiemDinhWindowTest, TheDayTableSavesAsCsvLikeTheOtherGrids) {
    open(inputs("1"));
    clickStart();
    ASSERT_TRUE(waitIdle());
    QTableView* grid = window->grid();
    // The exporter is found as a child of the table, so the test saves through the object the
    // window itself attached.
    auto* exporter = grid->findChild<GridExport*>();
    ASSERT_NE(exporter, nullptr);
    QTemporaryDir dir;
    CsvAnswer answer;
    answer.path = dir.filePath(QStringLiteral("kiemdinh.csv"));
    // The answer is a local object handed over by pointer, so the save has to happen while this
    // test is still running.
    exporter->setSaveFileDialog(&answer);
    exporter->saveAsCsv();
    QFile file(answer.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // the byte-order mark spreadsheets look for
    // Lines end with a carriage return and a line feed. The split therefore leaves an empty piece
    // after the last row, which the count below includes.
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Cells apart by ";" where the decimal mark is ",", as the expected hits are.
    EXPECT_EQ(lines[0], QLocale().decimalPoint() == QStringLiteral(",")
                            ? QStringLiteral("Ngày;Trúng;Kỳ vọng;Bộ trúng")
                            : QStringLiteral("Ngày,Trúng,Kỳ vọng,Bộ trúng"));
    EXPECT_EQ(lines.size(), grid->model()->rowCount() + 2); // titles, rows, the last line end
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(KiemDinhWindowTest, EscapeClosesTheWindowAndStopsItsBacktest) {
    open(inputs("5"), {1, true});
    clickStart();
    ASSERT_TRUE(window->isRunning());
    // Escape goes to the window itself. Closing must stop the run at once: the checks below do not
    // wait, and the button already offers a new start.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(window->btnKiemDinh()->text(), QStringLiteral("Bắt đầu Kiểm định"));
    // Opening again keeps what was shown and takes the inputs afresh.
    const int kept = window->model()->rowCount();
    KiemDinhInputs in = inputs("3");
    // The window was only hidden, so the same object is shown again and must still hold its rows.
    window->showBacktest(in, history);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->edtSoLoTren1Bo()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->model()->rowCount(), kept);
    // The kept results belong to k = 5 and the inputs now say 3, so the note has to be up as soon
    // as the window opens.
    EXPECT_TRUE(window->lblKetQuaCu()->isVisible());
}
