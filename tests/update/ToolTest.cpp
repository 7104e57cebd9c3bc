#include "TestHttpServer.h"
#include "TestPages.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    }
    int Run(const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        output = QString::fromUtf8(process.readAllStandardOutput());
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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
                      "Completed: Date range update completed. Processed 2 dates (2 dates)\n");
    EXPECT_EQ(StoredDays(dbPath), (QStringList{"2024-03-01", "2024-03-02", "2024-03-03"}));
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("] Starting date range update: "));
}

TEST_F(ToolTest, ExitsNonZeroWhenTheUpdateFailsOrTheCallIsWrong) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        return TestHttpServer::Response{200, "OK", "<html>too small</html>"};
    });
    PointAt(server);
    // The last stored day is far in the future, so nothing is missing: success.
    StoreDays(dbPath, {Day(2999, 1, 1)});
    EXPECT_EQ(Run({"--db", dbPath}), 0);
    EXPECT_EQ(output, "Completed: No missing dates found (0 dates)\n");
    // A single day that fails everywhere.
    QSettings(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Sources/Source1"),
                  QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort()));
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-01"}), 0)
        << "every date failing still completes the range";
    // No source reachable at all.
    {
        QSettings ini(dir.filePath(QStringLiteral("KQXSUpdater.ini")), QSettings::IniFormat);
        const QString closed =
            QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort());
        for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
            ini.setValue(QLatin1String(key), closed);
    }
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01", "--to", "2024-03-02"}), 1);
    EXPECT_TRUE(output.endsWith(
        "Failed: Update stopped: no results source reachable. Processed 2/2 dates (2 dates)\n"))
        << output.toStdString();
    EXPECT_EQ(Run({"--db", dir.filePath(QStringLiteral("absent.db"))}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-01"}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "2024-03-05", "--to", "2024-03-01"}), 2);
    EXPECT_EQ(Run({"--db", dbPath, "--from", "05/03/2024", "--to", "2024-03-06"}), 2);
}
