#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/TKQXSFetcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace TestPages;
using Response = TestHttpServer::Response;
using Request = TestHttpServer::Request;

namespace {

struct Progress {
    DayNumber date;
    int processed;
    int total;
    QString message;
    bool operator==(const Progress&) const = default;
};

struct Completion {
    bool success;
    int count;
    QString message;
    bool operator==(const Completion&) const = default;
};

void PrintTo(const Completion& c, std::ostream* os) {
    *os << "{" << c.success << ", " << c.count << ", " << c.message.toStdString() << "}";
}
void PrintTo(const Progress& p, std::ostream* os) {
    *os << "{" << p.date << ", " << p.processed << "/" << p.total << ", " << p.message.toStdString()
        << "}";
}

Response PageResponse(const Request& request) {
    return {200, "OK", PageFor(DayOfPath(request.path))};
}

QDateTime At(DayNumber day, int hour, int minute, int second = 0) {
    return QDateTime(DateFromDayNumber(day), QTime(hour, minute, second));
}

class CoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("KQXS.db"));
        configPath = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
        logPath = dir.filePath(QStringLiteral("KQXSUpdater.log"));
        CreateDatabase(dbPath);
        LogCapture::clear();
    }

    void TearDown() override {
        updater.reset();
        server.reset();
    }

    void StartServer(TestHttpServer::Handler handler = PageResponse) {
        server = std::make_unique<TestHttpServer>(std::move(handler));
    }

    // Sources on the test server, one quick attempt per source.
    void WriteConfig(const QList<std::pair<QString, QVariant>>& extra = {}) {
        QSettings ini(configPath, QSettings::IniFormat);
        const QString base = server ? server->base() : QStringLiteral("http://127.0.0.1:9");
        ini.setValue(QStringLiteral("Sources/Source1"), base);
        ini.setValue(QStringLiteral("Sources/Source2"), base);
        ini.setValue(QStringLiteral("Sources/Source3"), base);
        ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
        ini.setValue(QStringLiteral("HTTP/RetryDelayMs"), 1);
        ini.setValue(QStringLiteral("HTTP/TimeoutMs"), 10000);
        // Asking stored days again has tests of its own; here it would only add requests.
        ini.setValue(QStringLiteral("Sources/RecheckDays"), 0);
        for (const auto& [key, value] : extra)
            ini.setValue(key, value);
    }

    void CreateUpdater(int cancelWaitMs = 5000) {
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = configPath;
        environment.clock = [this] { return now; };
        environment.retrySleep = retrySleep;
        environment.cancelWaitMs = cancelWaitMs;
        updater = std::make_unique<TKQXSAutoUpdater>(dbPath, environment);
        updater->setOnProgress(
            [this](DayNumber date, int processed, int total, const QString& message) {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                progress.append({date, processed, total, message});
                if (onProgress)
                    onProgress(progress.last());
            });
        updater->setOnComplete([this](bool success, int count, const QString& message) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            completions.append({success, count, message});
        });
    }

    // Serves the main thread until the completion arrives (or a generous
    // limit passes, which only turns a hang into a failure).
    bool WaitForCompletion(int count = 1) {
        QDeadlineTimer limit(60000);
        while (completions.size() < count && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(2);
        }
        return completions.size() >= count;
    }

    QList<DayNumber> DaysAsked() const {
        QList<DayNumber> days;
        for (const QByteArray& path : server->paths())
            days.append(DayOfPath(path));
        return days;
    }

    // Each day asked for once, in the order of its first request.
    QList<DayNumber> DistinctDaysAsked() const {
        QList<DayNumber> days;
        for (DayNumber day : DaysAsked())
            if (!days.contains(day))
                days.append(day);
        return days;
    }

    QStringList LogFileLines() const {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last line break
        return lines;
    }

    QTemporaryDir dir;
    QString dbPath, configPath, logPath;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<TKQXSAutoUpdater> updater;
    QDateTime now = At(Day(2024, 3, 20), 10, 0);
    QList<Progress> progress;
    QList<Completion> completions;
    std::function<void(const Progress&)> onProgress;
    std::function<void(int ms)> retrySleep = [](int) {};
};

const DayNumber kToday = Day(2024, 3, 20);

} // namespace

// Every day from `first` to `last`, both included.
QList<DayNumber> DaysFromTo(DayNumber first, DayNumber last) {
    QList<DayNumber> days;
    for (DayNumber d = first; d <= last; ++d)
        days.append(d);
    return days;
}

// The newest stored day and the days the update looks back over before it.
QList<DayNumber> DaysUpTo(DayNumber newest) {
    return DaysFromTo(newest - TKQXSAutoUpdater::kLookBackDays, newest);
}

TEST_F(CoordinatorTest, NothingMissingCompletesBeforeUpdateMissingDatesReturns) {
    StoreDays(dbPath, DaysUpTo(kToday - 1));
    WriteConfig();
    CreateUpdater();
    updater->UpdateMissingDates();
    EXPECT_EQ(completions, (QList<Completion>{{true, 0, "No missing dates found"}}));
    EXPECT_FALSE(updater->IsUpdateRunning());
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(CoordinatorTest, TodayCountsFromTheConfiguredMinute) {
    WriteConfig();
    CreateUpdater();
    struct Case {
        int hour, minute;
        DayNumber end;
    };
    for (const Case c : {Case{18, 44, kToday - 1}, Case{18, 45, kToday}, Case{19, 0, kToday},
                         Case{0, 0, kToday - 1}, Case{23, 59, kToday}}) {
        now = At(kToday, c.hour, c.minute);
        EXPECT_EQ(updater->GetUpdateEndDate(), c.end) << c.hour << ":" << c.minute;
    }
    updater->setAutoUpdateHour(20);
    updater->setAutoUpdateMinute(0);
    now = At(kToday, 19, 59);
    EXPECT_EQ(updater->GetUpdateEndDate(), kToday - 1);
}

TEST_F(CoordinatorTest, At1845TheRangeIsTodayAlone) {
    StoreDays(dbPath, DaysUpTo(kToday - 1));
    StartServer();
    WriteConfig();
    now = At(kToday, 18, 45);
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 1, "Date range update completed. Processed 1 dates"}));
    // A normal daily update: two requests, sources 1 and 2 together, which agree.
    ASSERT_EQ(server->paths().size(), 2);
    EXPECT_EQ(DaysAsked(), (QList<DayNumber>{kToday, kToday}));
    EXPECT_EQ(SourceOfPath(server->paths()[0]) + SourceOfPath(server->paths()[1]), 1 + 2);
    EXPECT_EQ(StoredDays(dbPath).mid(StoredDays(dbPath).size() - 2),
              (QStringList{"2024-03-19", "2024-03-20"}));
}

TEST_F(CoordinatorTest, ThreeMissingDaysAreOneBatch) {
    StoreDays(dbPath, DaysUpTo(kToday - 3));
    StartServer();
    WriteConfig();
    now = At(kToday, 19, 0);
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions,
              (QList<Completion>{{true, 3, "Date range update completed. Processed 3 dates"}}));
    EXPECT_EQ(progress, (QList<Progress>{{0, 0, 3, "Found 3 missing dates to process"},
                                         {0, 3, 3, "Flushing to database..."}}));
    EXPECT_EQ(StoredDays(dbPath).mid(StoredDays(dbPath).size() - 4),
              (QStringList{"2024-03-17", "2024-03-18", "2024-03-19", "2024-03-20"}));
    EXPECT_FALSE(updater->IsUpdateRunning());
}

TEST_F(CoordinatorTest, TwelveDaysRunInBatchesOfFourWithProgressAfterTheFifthAndTenth) {
    StartServer();
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 4}});
    CreateUpdater();
    const DayNumber from = Day(2024, 3, 1);
    updater->UpdateDateRange(from, from + 11);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions,
              (QList<Completion>{{true, 12, "Date range update completed. Processed 12 dates"}}));
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(progress[0], (Progress{0, 0, 12, "Found 12 missing dates to process"}));
    EXPECT_EQ(progress[1].processed, 5);
    EXPECT_EQ(progress[1].message, "Processed 5/12 dates");
    EXPECT_EQ(progress[2].processed, 10);
    EXPECT_EQ(progress[2].message, "Processed 10/12 dates");
    EXPECT_EQ(progress[3], (Progress{0, 12, 12, "Flushing to database..."}));
    // The fifth date processed lies in the second batch, the tenth in the third.
    EXPECT_TRUE(progress[1].date >= from + 4 && progress[1].date <= from + 7);
    EXPECT_TRUE(progress[2].date >= from + 8 && progress[2].date <= from + 11);
    // Each batch is asked for before the next one starts (in any order within
    // it), each day from two sources.
    const QList<DayNumber> asked = DaysAsked();
    ASSERT_EQ(asked.size(), 24);
    for (int batch = 0; batch < 3; ++batch) {
        QList<DayNumber> part;
        for (DayNumber day : asked.mid(batch * 8, 8))
            if (!part.contains(day))
                part.append(day);
        std::sort(part.begin(), part.end());
        EXPECT_EQ(part, (QList<DayNumber>{from + batch * 4, from + batch * 4 + 1,
                                          from + batch * 4 + 2, from + batch * 4 + 3}));
    }
    EXPECT_EQ(StoredDays(dbPath).size(), 12);
}

TEST_F(CoordinatorTest, ABatchSizeBelowOneCountsAsOne) {
    StartServer();
    // From the file, a value below 1 is out of range and gives the default.
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 0}});
    CreateUpdater();
    EXPECT_EQ(updater->MaxParallelFetches(), 4);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral(
        "[TKQXSAutoUpdater] Setting Performance/MaxParallelFetches=0 is out of range (1 to 16), "
        "using 4")));
    updater->setMaxParallelFetches(0);
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 3));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 3, "Date range update completed. Processed 3 dates"}));
    EXPECT_EQ(DistinctDaysAsked(),
              (QList<DayNumber>{Day(2024, 3, 1), Day(2024, 3, 2), Day(2024, 3, 3)}));
}

TEST_F(CoordinatorTest, ASecondRequestWhileRunningIsIgnoredWithoutACompletion) {
    QSemaphore gate;
    StartServer([&](const Request& request) {
        gate.acquire();
        return PageResponse(request);
    });
    WriteConfig();
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 2));
    EXPECT_TRUE(updater->IsUpdateRunning());
    updater->UpdateDateRange(Day(2024, 3, 5), Day(2024, 3, 6));
    updater->UpdateSingleDate(Day(2024, 3, 7));
    updater->UpdateMissingDates();
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Update already running, ignoring date range request")));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Update already running, ignoring single date request")));
    gate.release(100);
    ASSERT_TRUE(WaitForCompletion());
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(completions,
              (QList<Completion>{{true, 2, "Date range update completed. Processed 2 dates"}}));
    EXPECT_EQ(StoredDays(dbPath), (QStringList{"2024-03-01", "2024-03-02"}));
}

// The task never waits for the main thread: it runs to its end while this
// thread serves no event, and what it reported arrives afterwards, in order,
// the completion last.
TEST_F(CoordinatorTest, TheTaskEndsWithoutTheMainThreadAndItsReportsFollowInOrder) {
    StartServer();
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 4}});
    CreateUpdater();
    const DayNumber from = Day(2024, 3, 1);
    updater->UpdateDateRange(from, from + 11);
    QDeadlineTimer limit(60000);
    while (updater->IsUpdateRunning() && !limit.hasExpired())
        QThread::msleep(2);
    ASSERT_FALSE(updater->IsUpdateRunning());
    EXPECT_EQ(StoredDays(dbPath).size(), 12);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(completions.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(completions,
              (QList<Completion>{{true, 12, "Date range update completed. Processed 12 dates"}}));
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(progress.first(), (Progress{0, 0, 12, "Found 12 missing dates to process"}));
    EXPECT_EQ(progress[1].processed, 5);
    EXPECT_EQ(progress[2].processed, 10);
    EXPECT_EQ(progress.last(), (Progress{0, 12, 12, "Flushing to database..."}));
}

// What a task reported before its coordinator went, but this thread had not
// run yet, is dropped with the coordinator.
TEST_F(CoordinatorTest, ReportsNotRunBeforeTheCoordinatorGoesAreDropped) {
    StartServer();
    WriteConfig();
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 3));
    QDeadlineTimer limit(60000);
    while (updater->IsUpdateRunning() && !limit.hasExpired())
        QThread::msleep(2);
    ASSERT_FALSE(updater->IsUpdateRunning());
    updater.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_EQ(StoredDays(dbPath).size(), 3);
}

TEST_F(CoordinatorTest, CancelWhileIdleDoesNothing) {
    WriteConfig();
    CreateUpdater();
    LogCapture::clear();
    updater->CancelUpdate();
    EXPECT_TRUE(LogCapture::lines().isEmpty());
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(CoordinatorTest, CancelInTheSecondBatchSkipsTheThird) {
    const DayNumber from = Day(2024, 3, 1);
    DayNumber firstOfSecondBatch = 0; // used on the server's thread only
    StartServer([&](const Request& request) {
        // The days of a batch are asked together. Past the first date of the
        // second batch (both of its sources), answers wait until the cancel
        // has been asked for, so that it lands inside that batch.
        const DayNumber day = DayOfPath(request.path);
        if (day >= from + 4 && firstOfSecondBatch == 0)
            firstOfSecondBatch = day;
        Response response = PageResponse(request);
        if (day >= from + 4 && day != firstOfSecondBatch &&
            !LogCapture::contains(
                QStringLiteral("[TKQXSAutoUpdater] Cancelling update operation...")))
            response.delayMs = 1000;
        return response;
    });
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 4}});
    CreateUpdater();
    // The fifth processed date belongs to the second batch; cancel right after
    // its progress delivery has returned.
    onProgress = [this](const Progress& p) {
        if (p.processed == 5)
            QTimer::singleShot(0, [this] { updater->CancelUpdate(); });
    };
    updater->UpdateDateRange(from, from + 11);
    ASSERT_TRUE(WaitForCompletion());
    const Completion done = completions.first();
    EXPECT_FALSE(done.success);
    EXPECT_GE(done.count, 5);
    EXPECT_LE(done.count, 8);
    EXPECT_EQ(done.message,
              QStringLiteral("Update cancelled. Processed %1/12 dates").arg(done.count));
    // Only dates actually processed were asked for and stored: the whole
    // second batch, which was asked together, and none of the third.
    EXPECT_EQ(server->paths().size(), 2 * done.count);
    for (DayNumber day : DaysAsked())
        EXPECT_LT(day, from + 8);
    EXPECT_EQ(StoredDays(dbPath).size(), done.count);
    EXPECT_EQ(progress.last(), (Progress{0, done.count, 12, "Flushing to database..."}));
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSAutoUpdater] Cancelling update operation...")));
    EXPECT_FALSE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Warning: Task did not complete within timeout")));
    EXPECT_FALSE(updater->IsUpdateRunning());
}

// Every date is walked, but a run that stored none of them has failed.
TEST_F(CoordinatorTest, EveryDownloadFailingWalksEveryDateAndFails) {
    StartServer([](const Request&) { return Response{404, "Not Found", "gone"}; });
    WriteConfig();
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 6));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{false, 6,
                          "Date range update incomplete: 6 of 6 days not stored. Processed 6 "
                          "dates"}));
    EXPECT_EQ(server->paths().size(), 6 * 3);
    EXPECT_TRUE(StoredDays(dbPath).isEmpty());
    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSAutoUpdater] Error processing date "))
                  .size(),
              6);
}

TEST_F(CoordinatorTest, WithNoSourceReachableTheUpdateStopsAfterOneBatch) {
    WriteConfig({{QStringLiteral("Sources/Source1"),
                  QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort())},
                 {QStringLiteral("Sources/Source2"),
                  QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort())},
                 {QStringLiteral("Sources/Source3"),
                  QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort())},
                 {QStringLiteral("HTTP/RetryCount"), 3},
                 {QStringLiteral("HTTP/RetryDelayMs"), 2000}});
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 10));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{false, 4,
                          "Update stopped: no results source reachable. Processed 4/10 dates"}));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] No results source reachable, stopping update")));
}

TEST_F(CoordinatorTest, AnEmptyFileStartsOnTheSecondOfJanuary2005) {
    StartServer();
    WriteConfig();
    now = At(Day(2005, 1, 4), 19, 0);
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 3, "Date range update completed. Processed 3 dates"}));
    EXPECT_EQ(StoredDays(dbPath), (QStringList{"2005-01-02", "2005-01-03", "2005-01-04"}));
    EXPECT_TRUE(
        LogCapture::contains("[TKQXSAutoUpdater] Update range: " + LogDateText(Day(2005, 1, 2)) +
                             " to " + LogDateText(Day(2005, 1, 4))));
}

TEST_F(CoordinatorTest, ASingleDateIsFetchedStoredOrNot) {
    StoreDays(dbPath, {Day(2024, 3, 1)});
    StartServer([](const Request& request) {
        if (DayOfPath(request.path) == Day(2024, 3, 2))
            return Response{404, "Not Found", "gone"};
        return PageResponse(request);
    });
    WriteConfig();
    CreateUpdater();
    updater->UpdateSingleDate(Day(2024, 3, 1));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.last(),
              (Completion{true, 1, "Single date update completed successfully"}));
    EXPECT_EQ(progress, (QList<Progress>{{Day(2024, 3, 1), 0, 1, "Starting update..."},
                                         {Day(2024, 3, 1), 1, 1, "Flushing to database..."}}));
    updater->UpdateSingleDate(Day(2024, 3, 2));
    ASSERT_TRUE(WaitForCompletion(2));
    EXPECT_EQ(
        completions.last(),
        (Completion{false, 0,
                    "Single date update failed: Error: source 1: Download failed after 1 "
                    "attempts. Last error: HTTP 404: Not Found; source 2: Download failed after 1 "
                    "attempts. Last error: HTTP 404: Not Found; source 3: Download failed after 1 "
                    "attempts. Last error: HTTP 404: Not Found"}));
}

TEST_F(CoordinatorTest, ADestroyedCoordinatorIsNeverCalledBackAndItsTaskEnds) {
    QSemaphore gate;
    StartServer([&](const Request& request) {
        gate.tryAcquire(1, 20000);
        return PageResponse(request);
    });
    WriteConfig();
    CreateUpdater(200);
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 8));
    // Destroy while the first download hangs on the server.
    QDeadlineTimer asked(30000);
    while (server->paths().isEmpty() && !asked.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    ASSERT_EQ(server->paths().size(), 1);
    // The window cancels, then releases the coordinator, whose destruction
    // cancels twice more: the hanging task is waited out only once.
    updater->CancelUpdate();
    updater.reset();
    EXPECT_EQ(LogCapture::count(QStringLiteral(
                  "[TKQXSAutoUpdater] Warning: Task did not complete within timeout")),
              1);
    // The task aborts its download, stops, and releases the writer on its own.
    QDeadlineTimer limit(30000);
    while (!LogCapture::contains(QStringLiteral("[TKQXSDao] TKQXSDao destroyed")) &&
           !limit.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    gate.release(100);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] TKQXSDao destroyed")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(completions.isEmpty());
    // Nothing after the first batch's requests, which went out together.
    EXPECT_LE(server->paths().size(), 8);
    // The server's handler refers to the gate: the server goes first.
    server.reset();
}

TEST_F(CoordinatorTest, DestructionWaitsForATaskThatEndsInTime) {
    StartServer([](const Request& request) {
        Response r = PageResponse(request);
        r.delayMs = 50;
        return r;
    });
    WriteConfig();
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 2));
    bool otherEventRan = false;
    // Tied to this test: the event is dropped with it if it never runs here.
    QObject thisTest;
    QTimer::singleShot(0, &thisTest, [&] { otherEventRan = true; });
    updater.reset();
    // The wait ran the task's deliveries only.
    EXPECT_FALSE(otherEventRan);
    // Cancelled: the running date ends, the rest is skipped; the completion
    // reached the handler during the wait.
    ASSERT_EQ(completions.size(), 1);
    EXPECT_FALSE(completions.first().success);
    EXPECT_EQ(StoredDays(dbPath).size(), completions.first().count);
    EXPECT_EQ(LogCapture::lines().last(), "[TKQXSAutoUpdater] TKQXSAutoUpdater destroyed");
}

// A task hanging where the abort does not reach (here a pause that does not
// heed it) does not hold its coordinator's destruction: it goes on after it,
// and releases the writer itself when it ends.
TEST_F(CoordinatorTest, DestructionDoesNotWaitForATaskTheCancelGaveUpOn) {
    StartServer([](const Request&) { return Response{503, "Service Unavailable", "busy"}; });
    WriteConfig({{QStringLiteral("HTTP/RetryCount"), 2}});
    QSemaphore pausing;
    QSemaphore gate;
    retrySleep = [&](int) {
        pausing.release();
        gate.tryAcquire(1, 20000);
    };
    CreateUpdater(100);
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 2));
    // Deliveries reach the main thread until the task pauses.
    QDeadlineTimer paused(20000);
    while (!pausing.tryAcquire() && !paused.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    ASSERT_FALSE(paused.hasExpired());
    // The wait ran what earlier tests left posted, which may have released
    // their own writers: only what follows counts.
    LogCapture::clear();
    updater.reset();
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Warning: Task did not complete within timeout")));
    EXPECT_FALSE(LogCapture::contains(QStringLiteral("[TKQXSDao] TKQXSDao destroyed")));
    // Both days and both of their sources pause at once.
    gate.release(100);
    QDeadlineTimer limit(20000);
    while (!LogCapture::contains(QStringLiteral("[TKQXSDao] TKQXSDao destroyed")) &&
           !limit.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSDao] TKQXSDao destroyed")));
    EXPECT_TRUE(completions.isEmpty());
}

// A task the cancel gave up on goes on after its coordinator, but never past
// the start of the application object's destruction: once that object has
// torn down its parts, Qt's SQL connections crash on other threads.
TEST_F(CoordinatorTest, ATaskLeftRunningEndsBeforeTheApplicationObjectGoes) {
    StartServer([](const Request&) { return Response{503, "Service Unavailable", "busy"}; });
    WriteConfig({{QStringLiteral("HTTP/RetryCount"), 2}});
    QProcess program;
    program.start(QStringLiteral(KQXS_ABANDONED_TASK_PROGRAM), {dbPath, configPath});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    // The task released the writer itself, after its coordinator went and
    // before the application object had gone.
    const qsizetype coordinatorGone = errors.indexOf(QStringLiteral("coordinator gone"));
    const qsizetype daoGone = errors.indexOf(QStringLiteral("[TKQXSDao] TKQXSDao destroyed"));
    const qsizetype applicationGone = errors.indexOf(QStringLiteral("application gone"));
    ASSERT_GE(coordinatorGone, 0) << errors.toStdString();
    EXPECT_GT(daoGone, coordinatorGone) << errors.toStdString();
    EXPECT_GT(applicationGone, daoGone) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("pause ended, application object whole")))
        << errors.toStdString();
}

namespace {
// Takes every thread of Qt's global thread pool while it lives.
class GlobalPoolTaken {
public:
    GlobalPoolTaken() : m_pool(QThreadPool::globalInstance()), m_threads(m_pool->maxThreadCount()) {
        m_pool->setMaxThreadCount(1);
        // The pool's thread holds the semaphores too: it may still be leaving
        // acquire() when this object has gone.
        m_pool->start([taken = m_taken, release = m_release] {
            taken->release();
            release->acquire();
        });
        m_taken->acquire(); // the one thread is ours from here on
    }
    ~GlobalPoolTaken() {
        m_release->release();
        m_pool->setMaxThreadCount(m_threads);
    }
    GlobalPoolTaken(const GlobalPoolTaken&) = delete;
    GlobalPoolTaken& operator=(const GlobalPoolTaken&) = delete;

private:
    QThreadPool* m_pool;
    int m_threads;
    std::shared_ptr<QSemaphore> m_taken = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
};
} // namespace

// Qt's raster painting hands work to its global thread pool and waits for it,
// while the update's threads wait on the network, on the fetcher's lock and on
// the main thread: the update holds no thread of that pool, and a batch runs
// as wide as it is on threads of its own.
TEST_F(CoordinatorTest, AnUpdateHoldsNoThreadOfQtsGlobalPool) {
    QSemaphore gate;
    StartServer([&](const Request& request) {
        gate.tryAcquire(1, 20000);
        return PageResponse(request);
    });
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 4}});
    CreateUpdater();
    const DayNumber from = Day(2024, 3, 1);
    updater->UpdateDateRange(from, from + 7);
    // Wait until the whole first batch is under way: one day step waits on
    // the server, the three others on the fetcher's lock.
    const QString processing = QStringLiteral("[TKQXSAutoUpdater] Processing date: ");
    int globalActive = 0;
    QDeadlineTimer limit(20000);
    while ((LogCapture::startingWith(processing).size() < 4 || server->paths().isEmpty()) &&
           !limit.hasExpired()) {
        globalActive = std::max(globalActive, QThreadPool::globalInstance()->activeThreadCount());
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_EQ(LogCapture::startingWith(processing).size(), 4);
    EXPECT_EQ(server->paths().size(), 1);
    EXPECT_EQ(globalActive, 0);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    gate.release(100);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 8, "Date range update completed. Processed 8 dates"}));
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
}

// Nor does it need one: with every thread of the global pool taken, a range
// and a single day still run to their end.
TEST_F(CoordinatorTest, AnUpdateRunsWhileEveryThreadOfQtsGlobalPoolIsTaken) {
    const GlobalPoolTaken taken;
    StartServer();
    WriteConfig({{QStringLiteral("Performance/MaxParallelFetches"), 4}});
    CreateUpdater();
    updater->UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 6));
    ASSERT_TRUE(WaitForCompletion());
    updater->UpdateSingleDate(Day(2024, 3, 7));
    ASSERT_TRUE(WaitForCompletion(2));
    EXPECT_EQ(completions,
              (QList<Completion>{{true, 6, "Date range update completed. Processed 6 dates"},
                                 {true, 1, "Single date update completed successfully"}}));
    EXPECT_EQ(StoredDays(dbPath).size(), 7);
}

TEST_F(CoordinatorTest, SettingsRoundTripAndDefaults) {
    CreateUpdater();
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Config file not found, using defaults")));
    EXPECT_FALSE(updater->AutoUpdateEnabled());
    EXPECT_TRUE(updater->UpdateAtStart());
    EXPECT_EQ(updater->AutoUpdateHour(), 18);
    EXPECT_EQ(updater->AutoUpdateMinute(), 45);
    EXPECT_EQ(updater->MaxParallelFetches(), 4);
    EXPECT_TRUE(updater->LogToFile());
    EXPECT_EQ(updater->Fetcher().TimeoutMs(), 30000);
    EXPECT_EQ(updater->Fetcher().RetryCount(), 3);
    EXPECT_EQ(updater->Fetcher().RetryDelayMs(), 2000);
    for (int i = 0; i < TKQXSFetcher::kSourceCount; ++i)
        EXPECT_EQ(updater->Fetcher().SourceBase(i), TKQXSFetcher::DefaultSources()[i]);
    updater.reset();
    {
        QSettings ini(configPath, QSettings::IniFormat);
        EXPECT_EQ(ini.allKeys().size(), 14);
        EXPECT_EQ(ini.value(QStringLiteral("Sources/Agree")).toString(), "2");
        EXPECT_EQ(ini.value(QStringLiteral("Sources/RecheckDays")).toString(), "7");
        EXPECT_EQ(ini.value(QStringLiteral("AutoUpdate/Enabled")).toString(), "0");
        EXPECT_EQ(ini.value(QStringLiteral("AutoUpdate/AtStart")).toString(), "1");
        EXPECT_EQ(ini.value(QStringLiteral("Logging/Enabled")).toString(), "1");
        EXPECT_EQ(ini.value(QStringLiteral("HTTP/TimeoutMs")).toString(), "30000");
        EXPECT_EQ(ini.value(QStringLiteral("Sources/Source1")).toString(),
                  "https://www.minhngoc.net.vn");
        // Values as another program may write them.
        ini.setValue(QStringLiteral("AutoUpdate/Enabled"), QStringLiteral("5"));
        ini.setValue(QStringLiteral("AutoUpdate/AtStart"), QStringLiteral("off"));
        ini.setValue(QStringLiteral("AutoUpdate/Hour"), QStringLiteral("0x14"));
        ini.setValue(QStringLiteral("AutoUpdate/Minute"), QStringLiteral("half"));
        ini.setValue(QStringLiteral("Performance/MaxParallelFetches"), 7);
        ini.setValue(QStringLiteral("HTTP/RetryCount"), 0);
        ini.setValue(QStringLiteral("Sources/Source2"),
                     QStringLiteral("http://mirror.example:8080/"));
        ini.setValue(QStringLiteral("ThongKe/LoCanLoc"), QStringLiteral("01,02"));
    }
    CreateUpdater();
    EXPECT_TRUE(updater->AutoUpdateEnabled());
    EXPECT_FALSE(updater->UpdateAtStart());
    EXPECT_EQ(updater->AutoUpdateHour(), 20);
    EXPECT_EQ(updater->AutoUpdateMinute(), 45);
    EXPECT_EQ(updater->MaxParallelFetches(), 7);
    EXPECT_EQ(updater->Fetcher().RetryCount(), 0);
    EXPECT_EQ(updater->Fetcher().SourceBase(1), "http://mirror.example:8080");
    updater.reset();
    QSettings ini(configPath, QSettings::IniFormat);
    // Values the run did not change stay as they were written.
    EXPECT_EQ(ini.value(QStringLiteral("AutoUpdate/Hour")).toString(), "0x14");
    EXPECT_EQ(ini.value(QStringLiteral("AutoUpdate/Enabled")).toString(), "5");
    EXPECT_EQ(ini.value(QStringLiteral("ThongKe/LoCanLoc")).toString(),
              "01,02"); // the other owner's key stays
}

TEST_F(CoordinatorTest, LogFileGetsCoordinatorLinesOnlyInTheFixedFormat) {
    now = At(Day(2024, 3, 5), 18, 45, 9);
    StartServer();
    WriteConfig();
    CreateUpdater();
    updater->UpdateSingleDate(Day(2024, 3, 4));
    ASSERT_TRUE(WaitForCompletion());
    updater.reset();
    const QStringList lines = LogFileLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "[2024-03-05 18:45:09] Settings loaded from config file");
    EXPECT_TRUE(lines.contains(QStringLiteral("[2024-03-05 18:45:09] Processing date: ") +
                               LogDateText(Day(2024, 3, 4))));
    EXPECT_EQ(lines.last(), "[2024-03-05 18:45:09] TKQXSAutoUpdater destroyed");
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("[2024-03-05 18:45:09] ")))
            << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("[TKQXS"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("Attempt 1/1")))
            << line.toStdString(); // a fetcher line
    }
    QFile raw(logPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("destroyed\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

TEST_F(CoordinatorTest, NoFileYetAndLoggingSwitchedOff) {
    // Without a settings file the first line creates the log file.
    CreateUpdater();
    EXPECT_EQ(LogFileLines().value(0).mid(22), "Config file not found, using defaults");
    updater.reset();
    QFile::remove(logPath);
    {
        QSettings ini(configPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Logging/Enabled"), 0);
    }
    LogCapture::clear();
    CreateUpdater();
    updater.reset();
    EXPECT_FALSE(QFile::exists(logPath));
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("[TKQXSAutoUpdater] Settings loaded from config file")));
    EXPECT_TRUE(
        LogCapture::contains(QStringLiteral("[TKQXSAutoUpdater] Settings saved to config file")));
}

// Days left out by an earlier update lie before the newest stored day: the
// next update looks back for them. A day stored after the end hides nothing.
TEST_F(CoordinatorTest, MissingDaysBeforeTheNewestStoredDayAreFetchedAgain) {
    QList<DayNumber> stored = DaysUpTo(kToday - 1);
    stored.removeAll(kToday - 10);
    stored.removeAll(kToday - 60);
    stored.append(Day(2099, 1, 1)); // a wrong date in the file
    StoreDays(dbPath, stored);
    StartServer();
    WriteConfig();
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 2, "Date range update completed. Processed 2 dates"}));
    QList<DayNumber> asked = DistinctDaysAsked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<DayNumber>{kToday - 60, kToday - 10}));
    EXPECT_TRUE(updater->DaysNotStored().empty());
    EXPECT_TRUE(LogCapture::contains("[TKQXSAutoUpdater] Update range: " +
                                     LogDateText(kToday - 60) + " to " + LogDateText(kToday - 1)));
}

// A day every source answers "not found" for, while the same sources
// deliver a later day, has no draw: remembered beside the KQXS table, it
// costs no request at the next start. A day that only just passed may not be
// published yet and stays missing.
TEST_F(CoordinatorTest, DaysWithoutADrawAreRememberedOnceTheyAreOld) {
    QList<DayNumber> stored = DaysUpTo(kToday - 1);
    stored.removeAll(kToday - 10);
    stored.removeAll(kToday - 9);
    stored.removeAll(kToday - 1);
    StoreDays(dbPath, stored);
    StartServer([](const Request& request) {
        const DayNumber day = DayOfPath(request.path);
        if (day == kToday - 10 || day == kToday - 1)
            return Response{404, "Not Found", "no draw"};
        return PageResponse(request);
    });
    WriteConfig();
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(updater->DaysNotStored(), std::vector<DayNumber>{kToday - 1});
    EXPECT_TRUE(LogCapture::contains("[TKQXSAutoUpdater] No draw on " + LogDateText(kToday - 10) +
                                     ": every source answered not found"));
    // Three sources for each day without a page, two for the day between.
    const int askedBefore = static_cast<int>(server->paths().size());
    EXPECT_EQ(askedBefore, 8);

    // The next start asks only for the recent day.
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion(2));
    QList<DayNumber> asked = DaysAsked().mid(askedBefore);
    EXPECT_EQ(asked, (QList<DayNumber>{kToday - 1, kToday - 1, kToday - 1}));
    // Two days later, with later days delivered, it is remembered too, and
    // the start has nothing to do.
    now = At(kToday + 2, 10, 0);
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion(3));
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion(4));
    EXPECT_EQ(completions.last(), (Completion{true, 0, "No missing dates found"}));
    EXPECT_TRUE(updater->DaysNotStored().empty());
    // The KQXS table keeps its layout and gains no row.
    EXPECT_FALSE(StoredDays(dbPath).contains(FormatNgayText(kToday - 10)));
}

TEST_F(CoordinatorTest, SettingsOutOfRangeFallBackToTheirDefaults) {
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[HTTP]\nTimeoutMs=0\nRetryCount=2147483647\nRetryDelayMs=-5\n"
               "[Performance]\nMaxParallelFetches=17\n"
               "[Sources]\nSource1=ftp://results.example\nSource2=results.example\n"
               "Source3=http://127.0.0.1:9/\n");
    file.close();
    CreateUpdater();
    EXPECT_EQ(updater->Fetcher().TimeoutMs(), 30000);
    EXPECT_EQ(updater->Fetcher().RetryCount(), 3);
    EXPECT_EQ(updater->Fetcher().RetryDelayMs(), 2000);
    EXPECT_EQ(updater->MaxParallelFetches(), 4);
    for (const char* line :
         {"Setting HTTP/TimeoutMs=0 is out of range (1000 to 120000), using 30000",
          "Setting HTTP/RetryCount=2147483647 is out of range (0 to 10), using 3",
          "Setting HTTP/RetryDelayMs=-5 is out of range (0 to 60000), using 2000",
          "Setting Performance/MaxParallelFetches=17 is out of range (1 to 16), using 4",
          "Setting Sources/Source1 is not an http:// or https:// address, source skipped: "
          "ftp://results.example",
          "Setting Sources/Source2 is not an http:// or https:// address, source skipped: "
          "results.example"})
        EXPECT_TRUE(
            LogCapture::contains(QStringLiteral("[TKQXSAutoUpdater] ") + QString::fromUtf8(line)))
            << line;
    EXPECT_FALSE(updater->Fetcher().SourceUsable(0));
    EXPECT_FALSE(updater->Fetcher().SourceUsable(1));
    EXPECT_TRUE(updater->Fetcher().SourceUsable(2));
    // Values at the ends of their ranges are taken as they are.
    updater.reset();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[HTTP]\nTimeoutMs=1000\nRetryCount=10\nRetryDelayMs=60000\n"
               "[Performance]\nMaxParallelFetches=16\n");
    file.close();
    CreateUpdater();
    EXPECT_EQ(updater->Fetcher().TimeoutMs(), 1000);
    EXPECT_EQ(updater->Fetcher().RetryCount(), 10);
    EXPECT_EQ(updater->Fetcher().RetryDelayMs(), 60000);
    EXPECT_EQ(updater->MaxParallelFetches(), 16);
}

// The time a draw is published is an hour of the day and a minute of the
// hour; anything else is said and gives the default, as for the other keys.
TEST_F(CoordinatorTest, ThePublicationTimeMustBeAnHourAndAMinute) {
    struct Case {
        const char* written;
        int hour;
        int minute;
        const char* logged; // nullptr: taken as written
    };
    const Case cases[] = {
        {"Hour=0\nMinute=0", 0, 0, nullptr},
        {"Hour=23\nMinute=59", 23, 59, nullptr},
        {"Hour=24", 18, 45, "Setting AutoUpdate/Hour=24 is out of range (0 to 23), using 18"},
        {"Hour=-1", 18, 45, "Setting AutoUpdate/Hour=-1 is out of range (0 to 23), using 18"},
        {"Minute=60", 18, 45, "Setting AutoUpdate/Minute=60 is out of range (0 to 59), using 45"},
        {"Minute=-30", 18, 45, "Setting AutoUpdate/Minute=-30 is out of range (0 to 59), using 45"},
        {"Hour=evening", 18, 45, "Setting AutoUpdate/Hour=evening is not a number, using 18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        LogCapture::clear();
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[AutoUpdate]\n") + c.written + "\n");
        file.close();
        CreateUpdater();
        EXPECT_EQ(updater->AutoUpdateHour(), c.hour);
        EXPECT_EQ(updater->AutoUpdateMinute(), c.minute);
        const QStringList said = LogCapture::lines().filter(QStringLiteral("Setting AutoUpdate/"));
        if (c.logged)
            EXPECT_EQ(said, QStringList{QStringLiteral("[TKQXSAutoUpdater] ") +
                                        QString::fromUtf8(c.logged)});
        else
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        updater.reset();
    }
}

// Only usable sources are asked; the skipped one keeps its text in the file.
TEST_F(CoordinatorTest, ASkippedSourceIsNeverAskedAndKeptAsWritten) {
    StartServer();
    WriteConfig({{QStringLiteral("Sources/Source1"), QStringLiteral("file:///etc/passwd")}});
    CreateUpdater();
    updater->UpdateSingleDate(Day(2024, 3, 1));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(completions.first(),
              (Completion{true, 1, "Single date update completed successfully"}));
    // Sources 2 and 3, asked together, agree.
    ASSERT_EQ(server->paths().size(), 2);
    EXPECT_EQ(SourceOfPath(server->paths()[0]) + SourceOfPath(server->paths()[1]), 2 + 3);
    updater.reset();
    EXPECT_EQ(QSettings(configPath, QSettings::IniFormat).value("Sources/Source1").toString(),
              "file:///etc/passwd");
}

// A day an earlier version stored from an incomplete page (empty prizes) is
// no stored draw: the update fetches it again and replaces it.
TEST_F(CoordinatorTest, AStoredDayWithEmptyPrizesIsFetchedAgain) {
    StoreDays(dbPath, DaysUpTo(kToday - 1));
    {
        TKQXSRecord incomplete = RecordFor(kToday - 5);
        for (int p = 20; p < kPrizeCount; ++p)
            incomplete.Prizes[p].clear();
        KQXSDatabase(dbPath).upsertAll({incomplete});
    }
    StartServer();
    WriteConfig();
    CreateUpdater();
    updater->UpdateMissingDates();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(DaysAsked(), (QList<DayNumber>{kToday - 5, kToday - 5}));
    std::vector<TKQXSRecord> stored;
    KQXSDatabase(dbPath).loadAll(stored);
    const auto day = std::find_if(stored.begin(), stored.end(),
                                  [](const TKQXSRecord& r) { return r.NgayDate == kToday - 5; });
    ASSERT_NE(day, stored.end());
    EXPECT_EQ(day->Prizes, PrizesOf(kToday - 5));
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                            [](const TKQXSRecord& r) { return r.NgayDate == kToday - 5; }),
              1);
}

// At closing the file is read again and only what the program changed is
// written: a value edited by hand while it ran stays, and so do an inline
// comment and a boolean written as a word.
TEST_F(CoordinatorTest, HandEditsMadeWhileRunningSurviveClosing) {
    const QByteArray atStart = "[HTTP]\nTimeoutMs=5000\n[AutoUpdate]\nHour=18 ; evening\n"
                               "[Logging]\nEnabled=false\n";
    const QByteArray editedMeanwhile = "[HTTP]\nTimeoutMs=7000\n[AutoUpdate]\nHour=18 ; evening\n"
                                       "[Logging]\nEnabled=false\n";
    auto write = [&](const QByteArray& bytes) {
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(atStart);
    CreateUpdater();
    EXPECT_FALSE(updater->LogToFile());
    EXPECT_EQ(updater->Fetcher().TimeoutMs(), 5000);
    write(editedMeanwhile);
    updater->setAutoUpdateHour(20);
    updater.reset();
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The keys the file lacked are added; the ones it had keep their lines.
    EXPECT_TRUE(saved.startsWith("[HTTP]\nTimeoutMs=7000\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\nHour=20 ; evening\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[Logging]\nEnabled=false\n")) << saved.toStdString();
    EXPECT_EQ(saved.count("TimeoutMs="), 1);
    EXPECT_FALSE(QFile::exists(logPath)); // logging stayed off
}

// What someone else does to the file while the program runs is theirs: a
// file that appears keeps its values, a key deleted stays deleted. Only what
// this run changed, and what the file lacked from the start and still lacks,
// is written.
TEST_F(CoordinatorTest, SettingsWrittenOrDeletedDuringARunSurviveClosing) {
    auto write = [&](const QByteArray& bytes) {
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    auto read = [&] {
        QFile file(configPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // No file at the start; one appears meanwhile.
    CreateUpdater();
    write("[AutoUpdate]\nHour=19\nMinute=50\n[HTTP]\nTimeoutMs=7000\n");
    updater->setAutoUpdateHour(20);
    updater.reset();
    QByteArray saved = read();
    EXPECT_TRUE(saved.startsWith("[AutoUpdate]\nHour=20\nMinute=50\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[HTTP]\nTimeoutMs=7000\n")) << saved.toStdString();
    // The keys nobody wrote get their defaults, as in a file the program made.
    EXPECT_TRUE(saved.contains("\nRetryDelayMs=2000\n")) << saved.toStdString();
    EXPECT_EQ(QSettings(configPath, QSettings::IniFormat).allKeys().size(), 14);

    // A whole file at the start; keys deleted meanwhile, one changed by the run.
    write("[AutoUpdate]\nEnabled=0\nHour=18\nMinute=45\n"
          "[HTTP]\nTimeoutMs=30000\nRetryCount=3\nRetryDelayMs=2000\n");
    CreateUpdater();
    write("[AutoUpdate]\nEnabled=0\n[HTTP]\nTimeoutMs=30000\nRetryCount=3\n");
    updater->setAutoUpdateMinute(30);
    updater.reset();
    saved = read();
    EXPECT_FALSE(saved.contains("Hour=")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("RetryDelayMs=")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\nMinute=30\n")) << saved.toStdString();
    // Absent at the start and still absent: filled in.
    EXPECT_TRUE(saved.contains("\nMaxParallelFetches=4\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\nAgree=2\n")) << saved.toStdString();
}

// A value the program cannot read is said with its key and the value used
// instead, and is left in the file as it was written.
TEST_F(CoordinatorTest, ValuesThatAreNotNumbersOrFlagsAreSaid) {
    struct Case {
        const char* file;
        const char* line; // empty: read without a word
        std::function<bool(TKQXSAutoUpdater&)> used;
    };
    const Case cases[] = {
        {"[Sources]\nAgree=garbage\n", "Setting Sources/Agree=garbage is not a number, using 2",
         [](TKQXSAutoUpdater& u) { return u.Agree() == 2; }},
        {"[HTTP]\nTimeoutMs=5s\n", "Setting HTTP/TimeoutMs=5s is not a number, using 30000",
         [](TKQXSAutoUpdater& u) { return u.Fetcher().TimeoutMs() == 30000; }},
        {"[HTTP]\nRetryCount=\n", "Setting HTTP/RetryCount= is not a number, using 3",
         [](TKQXSAutoUpdater& u) { return u.Fetcher().RetryCount() == 3; }},
        {"[AutoUpdate]\nMinute=1.5\n", "Setting AutoUpdate/Minute=1.5 is not a number, using 45",
         [](TKQXSAutoUpdater& u) { return u.AutoUpdateMinute() == 45; }},
        {"[AutoUpdate]\nEnabled=yes?\n", "Setting AutoUpdate/Enabled=yes? is not a flag, using 0",
         [](TKQXSAutoUpdater& u) { return !u.AutoUpdateEnabled(); }},
        {"[Logging]\nEnabled=nein\n", "Setting Logging/Enabled=nein is not a flag, using 1",
         [](TKQXSAutoUpdater& u) { return u.LogToFile(); }},
        {"[AutoUpdate]\nEnabled= Yes \nHour=0x14\n", "",
         [](TKQXSAutoUpdater& u) { return u.AutoUpdateEnabled() && u.AutoUpdateHour() == 20; }},
        {"[Logging]\nEnabled=off\n[HTTP]\nTimeoutMs= 1000 \n", "",
         [](TKQXSAutoUpdater& u) { return !u.LogToFile() && u.Fetcher().TimeoutMs() == 1000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        {
            QFile file(configPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        LogCapture::clear();
        CreateUpdater();
        EXPECT_TRUE(c.used(*updater));
        const QStringList said =
            LogCapture::startingWith(QStringLiteral("[TKQXSAutoUpdater] Setting "));
        if (*c.line)
            EXPECT_EQ(said, QStringList{QStringLiteral("[TKQXSAutoUpdater] ") + c.line});
        else
            EXPECT_EQ(said, QStringList());
        updater.reset();
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.file));
    }
}
