#include "core/KQXSDatabase.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSDao.h"
#include "update/UpdateReview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>
#include <utility>
#include <vector>

using namespace TestPages;

namespace {

// The tool keeps its settings and log beside itself, so each test runs a copy
// in a folder of its own.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tool = dir.filePath(QStringLiteral("kqxs-update"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KQXS_UPDATE_TOOL), tool));
        dbPath = dir.filePath(QStringLiteral("KQXS.db"));
        CreateDatabase(dbPath);
    }
    void PointAt(const TestHttpServer& server) {
        QSettings ini(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat);
        for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
            ini.setValue(QLatin1String(key), server.base());
        ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
        // Asking stored days again has tests of its own; here it would only add requests.
        ini.setValue(QStringLiteral("Sources/RecheckDays"), 0);
    }
    // `debug`: with KQXS_DEBUG set, as a developer runs it.
    int Run(const QStringList& arguments, bool debug = false) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KQXS_DEBUG"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (debug)
            environment.insert(QStringLiteral("KQXS_DEBUG"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        output = QString::fromUtf8(process.readAllStandardOutput());
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The days of the "Chưa lưu: " lines (on stderr), each with its reason.
    QStringList NotStoredLines() const {
        QStringList days;
        for (const QString& line : errors.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Chưa lưu: ")))
                days.append(line.mid(10));
        return days;
    }
    QStringList NotStoredDays() const {
        QStringList days = NotStoredLines();
        for (QString& day : days)
            day = day.left(10);
        return days;
    }
    QTemporaryDir dir;
    QString tool, dbPath, output, errors;
};

} // namespace

TEST_F(ToolTest, FillsARangeAndPrintsEachDelivery) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Response{200, "OK", PageFor(DayOfPath(request.path))};
    });
    PointAt(server);
    StoreDays(dbPath, {Day(2024, 3, 2)});
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-03"}), 0)
        << errors.toStdString();
    EXPECT_EQ(output, "[0/2] Found 2 missing dates to process\n"
                      "[2/2] Flushing to database...\n"
                      "Xong: Date range update completed. Processed 2 dates (2 ngày)\n");
    // Only the tool's own lines: the update side's go to the log file.
    EXPECT_EQ(errors, QString());
    EXPECT_EQ(StoredDays(dbPath), (QStringList{"2024-03-01", "2024-03-02", "2024-03-03"}));
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("] Starting date range update: "));
    // A developer sees them with KQXS_DEBUG set.
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-04", "--to", "2024-03-04"}, true), 0);
    EXPECT_TRUE(errors.contains("[TKQXSFetcher] Attempt 1/1: Downloading "))
        << errors.toStdString();
    EXPECT_TRUE(output.startsWith("[0/1] Found 1 missing dates to process\n"))
        << output.toStdString();
}

TEST_F(ToolTest, ExitsNonZeroWhenTheUpdateFailsOrTheCallIsWrong) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        return TestHttpServer::Response{200, "OK", "<html>too small</html>"};
    });
    PointAt(server);
    // Every day up to today and as far back as the update looks is stored, so
    // nothing is missing: success.
    QList<DayNumber> stored;
    for (DayNumber d = TodayDayNumber() - 70; d <= TodayDayNumber(); ++d)
        stored.append(d);
    StoreDays(dbPath, stored);
    EXPECT_EQ(Run({"--db", dbPath}), 0);
    EXPECT_EQ(output, "Xong: No missing dates found (0 ngày)\n");
    // A single day that fails everywhere completes the range, but the day is
    // not stored: that is not a success.
    QSettings(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Sources/Source1"),
                  QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort()));
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-01"}), 1);
    // The progress on stdout, the failure on stderr.
    EXPECT_EQ(output, "[0/1] Found 1 missing dates to process\n"
                      "[1/1] Flushing to database...\n");
    EXPECT_TRUE(errors.startsWith(
        "Thất bại: Date range update incomplete: 1 of 1 days not stored. Processed 1 dates (1 "
        "ngày)\nChưa lưu: 2024-03-01 ("))
        << errors.toStdString();
    // The day is listed with why each source failed.
    ASSERT_EQ(NotStoredLines().size(), 1);
    EXPECT_TRUE(NotStoredLines()[0].startsWith("2024-03-01 (source 1: Download failed after 1 "
                                               "attempts. Last error: Connection refused; source "
                                               "2: Download failed after 1 attempts. Last error: "
                                               "Response too small: "))
        << output.toStdString();
    // No source reachable at all.
    {
        QSettings ini(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat);
        const QString closed =
            QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort());
        for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
            ini.setValue(QLatin1String(key), closed);
    }
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-02"}), 1);
    EXPECT_TRUE(errors.contains(
        "Thất bại: Update stopped: no results source reachable. Processed 2/2 dates (2 ngày)\n"))
        << errors.toStdString();
    EXPECT_EQ(NotStoredDays(), (QStringList{"2024-03-01", "2024-03-02"}));
    EXPECT_EQ(Run({"--db", dir.filePath(QStringLiteral("absent.db"))}), 3);
    // Days after the latest published draw, or before 2005, are never asked for.
    const QString tomorrow = FormatNgayText(TodayDayNumber() + 1);
    for (const QStringList& range :
         {QStringList{"2024-03-01", tomorrow}, QStringList{"0001-01-01", "0001-01-02"},
          QStringList{"2004-12-31", "2005-01-02"}}) {
        EXPECT_EQ(Run({"--db", dbPath, "--from", range[0], "--to", range[1]}), 2)
            << range.join(' ').toStdString();
        EXPECT_TRUE(errors.contains("kqxs-update: khoảng ngày bị từ chối: "))
            << errors.toStdString();
    }
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01"}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-05", "--to", "2024-03-01"}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "05/03/2024", "--to", "2024-03-06"}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--busy-timeout", "soon"}), 2);
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_TRUE(output.contains("--busy-timeout")) << output.toStdString();
}

// A refused command line says why after the program's name, and where to read
// the usage, on stderr, and prints nothing else; a missing results file has a
// status of its own.
TEST_F(ToolTest, RefusedCommandLinesSayWhy) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{"--bogus"}, "tùy chọn không hợp lệ: \"bogus\""},
        {{"--db", dbPath, "surplus"}, "tham số thừa: surplus"},
        {{"--db", dbPath, "--to", "2024-03-01"}, "--from và --to phải đi cùng nhau"},
        {{"--db", dbPath, "--from", "2024-03-05", "--to", "2024-03-01"},
         "--from 2024-03-05 sau --to 2024-03-01"},
        {{"--db", dbPath, "--from", "5/3/2024", "--to", "2024-03-06"},
         "ngày viết dạng YYYY-MM-DD, không phải \"5/3/2024\""},
        {{"--db", dbPath, "--busy-timeout", "soon"},
         "--busy-timeout nhận số mili giây, không phải \"soon\""},
    };
    for (const auto& [arguments, why] : cases) {
        EXPECT_EQ(Run(arguments), 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(errors,
                  "kqxs-update: " + why + "\nXem \"kqxs-update --help\" để biết cách dùng.\n")
            << arguments.join(' ').toStdString();
        EXPECT_EQ(output, QString()) << arguments.join(' ').toStdString();
    }
    const QString absent = dir.filePath(QStringLiteral("absent.db"));
    EXPECT_EQ(Run({"--db", absent}), 3);
    EXPECT_EQ(errors, "kqxs-update: không tìm thấy file " + absent + "\n");
}

// Ctrl+C cancels an update that waits on a silent source: status 4 at once,
// not after the source's time-out.
TEST_F(ToolTest, CtrlCCancelsTheUpdateWithStatusFour) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        TestHttpServer::Response r{200, "OK", PageFor(DayOfPath(request.path))};
        r.delayMs = 120000;
        return r;
    });
    PointAt(server);
    QProcess process;
    process.start(tool, {"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-02"});
    ASSERT_TRUE(process.waitForStarted());
    // Once the update waits on the source, it is interrupted.
    for (int i = 0; i < 3000 && server.requests().isEmpty(); ++i)
        QThread::msleep(10);
    ASSERT_FALSE(server.requests().isEmpty());
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 4);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("Đã dừng theo Ctrl+C"));
}

// A day the writer cannot store (the file locked by another program past the
// busy time-out) is not lost: the run says so, and the next run stores it.
TEST_F(ToolTest, ADayTheWriterCouldNotStoreIsStoredByTheNextRun) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Response{200, "OK", PageFor(DayOfPath(request.path))};
    });
    PointAt(server);
    const QStringList range = {"--db", dbPath,       "--from",         "2024-03-01",
                               "--to", "2024-03-02", "--busy-timeout", "200"};
    {
        // Another program writes and holds the file's write lock.
        KQXSDatabase other(dbPath);
        other.beginTransaction();
        other.upsert(RecordFor(Day(2020, 1, 1)));
        EXPECT_EQ(Run(range), 1);
        other.rollback();
    }
    EXPECT_EQ(NotStoredLines(), (QStringList{"2024-03-01 (not in the results file after writing)",
                                             "2024-03-02 (not in the results file after writing)"}))
        << output.toStdString();
    EXPECT_TRUE(StoredDays(dbPath).isEmpty());
    // The failed write is in the log file, not only on stderr.
    {
        QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("] Transaction error: "));
    }
    EXPECT_EQ(Run(range), 0) << output.toStdString();
    EXPECT_EQ(StoredDays(dbPath), (QStringList{"2024-03-01", "2024-03-02"}));
}

// Whatever a source sends, the tool ends normally and tells which days it
// could not store.
TEST_F(ToolTest, SurvivesAnEndlessAnswerAHeaderFloodAndAPageCutShort) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        const DayNumber day = DayOfPath(request.path);
        TestHttpServer::Response r{200, "OK", PageFor(day)};
        if (day == Day(2024, 3, 1)) {
            r.breakAs = TestHttpServer::Response::Break::Endless;
        } else if (day == Day(2024, 3, 3)) {
            r.breakAs = TestHttpServer::Response::Break::HeaderFlood;
        } else {
            r.breakAs = TestHttpServer::Response::Break::CutShort;
            r.cutAt = static_cast<int>(r.body.size()) - 200;
        }
        return r;
    });
    PointAt(server);
    QSettings(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("HTTP/TimeoutMs"), 1000);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-03"}), 1)
        << errors.toStdString();
    std::cout << "a run over an endless answer, a header flood and a page cut short: "
              << took.elapsed() << " ms\n";
    EXPECT_EQ(NotStoredDays(), (QStringList{"2024-03-01", "2024-03-02", "2024-03-03"}))
        << errors.toStdString();
    EXPECT_TRUE(StoredDays(dbPath).isEmpty());
}

// A hand-edited settings file: every line stays as it was written.
TEST_F(ToolTest, KeepsAHandWrittenSettingsFileByteForByte) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Response{200, "OK", PageFor(DayOfPath(request.path))};
    });
    const QByteArray handWritten =
        "; Settings of the results updater, edited by hand.\r\n"
        "[AutoUpdate]\r\nEnabled=0\r\nAtStart=1\r\nHour = 18\r\nMinute=45\r\n"
        "\r\n# parallel downloads\r\n[Performance]\r\nMaxParallelFetches=4\r\n"
        "[Logging]\r\nEnabled=1\r\n"
        "[HTTP]\r\nTimeoutMs=30000\r\nRetryCount=1\r\nRetryDelayMs=2000\r\n"
        "[Sources]\r\nSource1=" +
        server.base().toUtf8() + "\r\nSource2=" + server.base().toUtf8() +
        "\r\nSource3=" + server.base().toUtf8() +
        "\r\nAgree=2\r\nRecheckDays=7\r\n\r\n[Backup]\r\nPath=C:\\Users\\me\\file.txt\r\nNote=a;"
        "b\r\n"
        "key with spaces = kept ; as written\r\n";
    const QString config = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(handWritten);
    }
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-01"}), 0);
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), handWritten);
}

// A results file that cannot be read ends the run with one line.
TEST_F(ToolTest, AnUnreadableResultsFileGivesOneLine) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Response{200, "OK", PageFor(DayOfPath(request.path))};
    });
    PointAt(server);
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QStringList& arguments :
         {QStringList{"--db", empty},
          QStringList{"--db", empty, "--from", "2024-03-01", "--to", "2024-03-02"}}) {
        EXPECT_EQ(Run(arguments), 1);
        EXPECT_EQ(errors, "Thất bại: The results file cannot be opened or read (0 ngày)\n");
        EXPECT_EQ(output, QString());
    }
    EXPECT_TRUE(server.paths().isEmpty());
}

// --verify asks every stored day of the range again, confirmed ones too, and
// lists what it mends.
TEST_F(ToolTest, VerifyMendsAStoredDayTheSourcesNowGiveOtherPrizesFor) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        return TestHttpServer::Response{200, "OK", PageFor(DayOfPath(request.path))};
    });
    PointAt(server);
    const DayNumber wrong = Day(2024, 3, 2);
    StoreDays(dbPath, {Day(2024, 3, 1), Day(2024, 3, 3)});
    TKQXSRecord record = RecordFor(wrong);
    record.Prizes = PrizesOf(wrong + 50);
    {
        KQXSDatabase db(dbPath);
        db.upsert(record);
        db.markConfirmed(record.Ngay);
    }
    // An ordinary range sees nothing missing and asks nothing.
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-03"}), 0);
    EXPECT_EQ(server.paths().size(), 0);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-03", "--verify"}), 0)
        << errors.toStdString();
    EXPECT_EQ(server.paths().size(), 6);
    QString oldPrizes = TKQXSDao::PrizeKey(record);
    oldPrizes.chop(1);
    EXPECT_TRUE(output.contains(QStringLiteral("Đã sửa: ") +
                                UpdateReview::MendedText(RecordFor(wrong), oldPrizes) + "\n"))
        << output.toStdString();
    std::vector<TKQXSRecord> stored;
    KQXSDatabase(dbPath).loadAll(stored);
    ASSERT_EQ(stored.size(), 3u);
    for (const TKQXSRecord& day : stored)
        EXPECT_EQ(day.Prizes, PrizesOf(day.NgayDate)) << day.Ngay.toStdString();
    EXPECT_EQ(Run({"--db", dbPath, "--verify"}), 2);
    EXPECT_TRUE(errors.contains("--verify cần --from và --to")) << errors.toStdString();
}

// A settings file that is there but cannot be read (here a folder of that
// name) is said on stderr; the run goes on with the defaults.
TEST_F(ToolTest, ASettingsFileThatCannotBeReadIsSaid) {
    const QString config = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    ASSERT_TRUE(QDir().mkdir(config));
    // Nothing is missing and every day is settled, so the defaults' sources
    // are never asked.
    QList<DayNumber> stored;
    for (DayNumber d = TodayDayNumber() - 70; d <= TodayDayNumber(); ++d)
        stored.append(d);
    StoreDays(dbPath, stored);
    {
        KQXSDatabase db(dbPath);
        for (DayNumber d : stored)
            db.markConfirmed(FormatNgayText(d));
    }
    EXPECT_EQ(Run({"--db", dbPath}), 0);
    EXPECT_TRUE(errors.startsWith("kqxs-update: Không đọc được file cài đặt " + config + ": "))
        << errors.toStdString();
    EXPECT_TRUE(errors.endsWith("; dùng giá trị mặc định\n")) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
    EXPECT_EQ(output, "Xong: No missing dates found (0 ngày)\n");
}
