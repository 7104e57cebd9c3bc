/*
 * Drives the updater inside the test process. The constructor makes a temporary database and a
 * settings file whose three sources share one server address. Run then builds a new updater, pumps
 * the event loop until it reports completion and copies the outcome into the public fields. The
 * files, the server and the clock live as long as the rig, so a second Run starts from the days
 * the first one stored.
 */
#pragma once

// One update at a time against one local server that serves all three
// sources: what the update asked, stored and said.
#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSAutoUpdater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace UpdateRigs {

using namespace TestPages;
using Response = TestHttpServer::Response;
using Request = TestHttpServer::Request;

inline const DayNumber kToday = Day(2024, 3, 20);

inline Response Ok(const QByteArray& page) {
    return {200, "OK", page};
}
inline Response NotFound() {
    return {404, "Not Found", "gone"};
}

// One update against one local server that serves all three sources.
class Rig {
public:
    // How source 1..3 answers for a day.
    using Answer = std::function<Response(int source, DayNumber day)>;

    explicit Rig(Answer answer)
        : server([answer](const Request& request) {
              // All three sources have the same base address, so the request path alone tells
              // which source and which day is being asked.
              return answer(SourceOfPath(request.path), DayOfPath(request.path));
          }) {
        EXPECT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("KQXS.db"));
        configPath = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
        CreateDatabase(dbPath);
        QSettings ini(configPath, QSettings::IniFormat);
        for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
            ini.setValue(QLatin1String(key), server.base());
        ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
        // Asking stored days again has tests of its own; here it would only add requests.
        ini.setValue(QStringLiteral("Sources/RecheckDays"), 0);
        LogCapture::clear();
    }

    void Set(const QString& key, const QVariant& value) {
        QSettings(configPath, QSettings::IniFormat).setValue(key, value);
    }

    // Runs one update (`start` on a fresh coordinator) and waits for its completion.
    void Run(const std::function<void(TKQXSAutoUpdater&)>& start, int agree = 2) {
        // Agree is written on every run, from the argument or its default of 2, so a value given
        // earlier through Set does not last.
        QSettings(configPath, QSettings::IniFormat)
            .setValue(QStringLiteral("Sources/Agree"), agree);
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = configPath;
        // The clock reads the now field at each call, so a test can move the day between runs.
        environment.clock = [this] { return now; };
        environment.retrySleep = [](int) {};
        TKQXSAutoUpdater updater(dbPath, environment);
        completed = false;
        updater.setOnComplete([this](bool s, int, const QString& m) {
            completed = true;
            success = s;
            message = m;
        });
        // The server's request list grows over all runs; this mark lets Requests() count those of
        // the latest run only.
        requestsBefore = static_cast<int>(server.paths().size());
        start(updater);
        QDeadlineTimer limit(60000);
        // Completion arrives through the application's event queue, so the loop has to process
        // events; sleeping alone would use up the 60 seconds.
        while (!completed && !limit.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_TRUE(completed);
        // These are copied now because the updater is destroyed when Run returns.
        notStored = updater.DaysNotStored();
        mended = updater.MendedDays();
        reasons.clear();
        for (DayNumber day : notStored)
            reasons.append(updater.NotStoredReason(day));
    }
    int Requests() const { return static_cast<int>(server.paths().size()) - requestsBefore; }

    std::vector<TKQXSRecord> Stored() const {
        std::vector<TKQXSRecord> days;
        KQXSDatabase(dbPath).loadAll(days);
        return days;
    }

    QTemporaryDir dir;
    QString dbPath, configPath;
    TestHttpServer server;
    bool completed = false;
    bool success = false;
    QString message;
    std::vector<DayNumber> notStored;
    QStringList reasons;
    std::vector<QString> mended;
    int requestsBefore = 0;
    QDateTime now = QDateTime(DateFromDayNumber(kToday), QTime(10, 0));
};

} // namespace UpdateRigs
