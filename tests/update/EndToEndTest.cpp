#include "core/DrawStore.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"
#include "engine/StatisticRun.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSAutoUpdater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using namespace TestPages;

// An empty results file, a server with a few days, the start-up update, then
// the days loaded by the core and used by a statistics run.
TEST(EndToEndTest, MissingDaysReachTheDayTablesOfARun) {
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("KQXS.db"));
    const QString configPath = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
    CreateDatabase(dbPath);
    TestHttpServer server([](const TestHttpServer::Request& request) {
        // Source 1 is down; source 2 serves the pages, gzip-encoded.
        if (SourceOfPath(request.path) == 1)
            return TestHttpServer::Response{503, "Service Unavailable", "busy"};
        TestHttpServer::Response r{200, "OK", PageFor(DayOfPath(request.path))};
        r.encoding = TestHttpServer::Response::Encoding::Gzip;
        return r;
    });
    {
        QSettings ini(configPath, QSettings::IniFormat);
        for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
            ini.setValue(QLatin1String(key), server.base());
        ini.setValue(QStringLiteral("HTTP/RetryDelayMs"), 1);
    }

    // The main window's start-up step: create, ask for the missing days, wait
    // up to 300 rounds of 100 ms while serving deliveries, cancel on time-out.
    TKQXSAutoUpdater::Environment environment;
    environment.configFile = configPath;
    environment.clock = [] { return QDateTime(QDate(2005, 1, 6), QTime(19, 0)); };
    auto updater = std::make_unique<TKQXSAutoUpdater>(dbPath, environment);
    bool completed = false;
    updater->setOnComplete([&](bool, int, const QString&) { completed = true; });
    updater->UpdateMissingDates();
    for (int round = 0; round < 300 && !completed; ++round) {
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    ASSERT_TRUE(completed);
    updater.reset();

    RecordingMessageSink messages;
    DrawStore store(messages, dbPath);
    store.ConnectDatabase();
    store.LoadKQXSData();
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    const QList<DayNumber> days = {Day(2005, 1, 2), Day(2005, 1, 3), Day(2005, 1, 4),
                                   Day(2005, 1, 5), Day(2005, 1, 6)};
    ASSERT_EQ(store.draws().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(store.draws()[i].NgayDate, days[i]);
        EXPECT_EQ(store.draws()[i].Prizes, PrizesOf(days[i]));
    }
    EXPECT_EQ(store.FFullLookupTable().days(), 5);

    // The run's window: the 4 usable days before 6 January 2005.
    ASSERT_TRUE(store.PrepareValidData(Day(2005, 1, 6), 4));
    const DayTable& table = store.FLookupTable();
    ASSERT_EQ(table.days(), 4);
    for (int d = 0; d < table.days(); ++d) {
        const TKQXSRecord& day = store.FValidData()[d];
        int expected[100] = {};
        for (const QString& prize : PrizesOf(day.NgayDate))
            ++expected[TKQXSRecord::LoOfPrize(prize)];
        for (int lo = 0; lo < 100; ++lo)
            EXPECT_EQ(table.at(d, lo), expected[lo])
                << FormatNgayText(day.NgayDate).toStdString() << " " << lo;
    }
    // A statistics run over that window: every one-lô set, ordered by hit days.
    // Each row's hit days and appearances agree with the fetched pages.
    RunSettings settings;
    settings.k = 1;
    settings.sortSlot = GetSortColumn(1);
    StatisticRun run(table, settings);
    run.start();
    run.wait();
    const std::vector<ResultRow> rows = run.collect(settings.sortSlot, -1, 100);
    ASSERT_EQ(rows.size(), 100u);
    for (const ResultRow& row : rows) {
        const int lo = row.BoLo.toInt();
        int win = 0;
        int appearances = 0;
        for (const TKQXSRecord& day : store.FValidData()) {
            const int n = static_cast<int>(
                std::count_if(day.Prizes.begin(), day.Prizes.end(),
                              [lo](const QString& p) { return TKQXSRecord::LoOfPrize(p) == lo; }));
            win += n >= 1 ? 1 : 0;
            appearances += n;
        }
        EXPECT_EQ(row.Win, win) << row.BoLo.toStdString();
        EXPECT_EQ(row.TongSoNhay, appearances) << row.BoLo.toStdString();
    }
    // The first day's special prize makes its lô hit at least once.
    const QString special = LoText(TKQXSRecord::LoOfPrize(store.FValidData()[0].GDB()));
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const ResultRow& r) { return r.BoLo == special; });
    ASSERT_NE(it, rows.end());
    EXPECT_GE(it->Win, 1);
}
