// The update against results sources that answer badly on purpose: whatever
// they send, no wrong or incomplete day is stored, the day stays missing and
// the next update that gets a good answer stores it.
#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/TKQXSFetcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>

using namespace TestPages;
using Response = TestHttpServer::Response;
using Request = TestHttpServer::Request;
using Break = Response::Break;

namespace {

const DayNumber kToday = Day(2024, 3, 20);
const DayNumber kNewestStored = Day(2024, 3, 9);
const DayNumber kBadDay = Day(2024, 3, 10);

// Peak resident memory of this process so far, in KiB.
long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<TKQXSRecord> LoadAll(const QString& path) {
    std::vector<TKQXSRecord> days;
    KQXSDatabase(path).loadAll(days);
    return days;
}

QByteArray WithPrizes(DayNumber day, const std::function<void(std::array<QString, 27>&)>& edit) {
    std::array<QString, kPrizeCount> prizes = PrizesOf(day);
    edit(prizes);
    return PageFor(prizes);
}

struct BadAnswer {
    const char* name;
    QList<DayNumber> badDays;
    // The bad answer for one of the bad days.
    std::function<Response(DayNumber day)> answer;
};

QList<BadAnswer> BadAnswers() {
    // Made before any update starts: compressing it while sources wait for
    // the server would make them time out, and two time-outs stop a source.
    const QByteArray bomb = TestHttpServer::gzip(PageFor(kBadDay) + QByteArray(16 << 20, ' '));
    const auto ok = [](const QByteArray& body) { return Response{200, "OK", body}; };
    const auto broken = [ok](Break how, std::function<int(const QByteArray&)> cutAt) {
        return [=](DayNumber day) {
            Response r = ok(PageFor(day));
            r.breakAs = how;
            r.cutAt = cutAt(r.body);
            return r;
        };
    };
    // Right after the first digit of the last prize: what is left looks whole.
    const auto afterLastPrizesFirstDigit = [](DayNumber day) {
        return [day](const QByteArray& page) {
            return static_cast<int>(page.lastIndexOf(PrizesOf(day)[kPrizeCount - 1].toUtf8())) + 1;
        };
    };
    const auto half = [](const QByteArray& page) { return static_cast<int>(page.size() / 2); };
    return {
        // First, so that no earlier row has raised the peak it is measured by.
        {"endless body",
         {kBadDay},
         [ok](DayNumber day) {
             Response r = ok(PageFor(day));
             r.breakAs = Break::Endless;
             return r;
         }},
        {"cut mid-body", {kBadDay}, broken(Break::CutShort, half)},
        {"cut after the last prize's first digit",
         {kBadDay},
         [=](DayNumber day) {
             return broken(Break::CutShort, afterLastPrizesFirstDigit(day))(day);
         }},
        {"cut after the last prize's first digit, no length declared",
         {kBadDay},
         [=](DayNumber day) {
             return broken(Break::CutNoLength, afterLastPrizesFirstDigit(day))(day);
         }},
        {"reset",
         {kBadDay},
         [=](DayNumber day) { return broken(Break::Reset, afterLastPrizesFirstDigit(day))(day); }},
        {"chunked stop",
         {kBadDay},
         [=](DayNumber day) {
             return broken(Break::ChunkedStop, afterLastPrizesFirstDigit(day))(day);
         }},
        {"gzip bomb",
         {kBadDay},
         [ok, bomb](DayNumber) {
             Response r = ok(bomb);
             r.rawContentEncoding = "gzip";
             return r;
         }},
        {"broken gzip",
         {kBadDay},
         [ok](DayNumber day) {
             Response r = ok(TestHttpServer::gzip(PageFor(day)).left(300) + "garbage");
             r.rawContentEncoding = "gzip";
             return r;
         }},
        {"1 byte per 20 ms body",
         {kBadDay},
         [ok](DayNumber day) {
             Response r = ok(PageFor(day));
             r.breakAs = Break::Trickle;
             r.trickleMs = 20;
             return r;
         }},
        {"draw in progress",
         {kBadDay},
         [ok](DayNumber day) {
             return ok(WithPrizes(day, [](auto& prizes) {
                 for (int p = 15; p < kPrizeCount; ++p)
                     prizes[p] = QStringLiteral("<img src=\"dang-quay.gif\">");
             }));
         }},
        {"no start marker",
         {kBadDay},
         [ok](DayNumber day) {
             QByteArray page = PageFor(day);
             page.replace("<td class=\"giaidb\">", "<td class='giaidb'>");
             return ok(page);
         }},
        {"wrong digit counts",
         {kBadDay},
         [ok](DayNumber day) {
             return ok(WithPrizes(day, [](auto& prizes) { prizes[0] = QStringLiteral("5134"); }));
         }},
        {"shifted prizes",
         {kBadDay},
         [ok](DayNumber day) {
             QByteArray page = PageFor(day);
             page.replace("<td class=\"giaidb\">", "<td class=\"giaidb\"><div>12345</div>");
             return ok(page);
         }},
        {"the same page for every date",
         {kBadDay, kBadDay + 1, kBadDay + 2},
         [ok](DayNumber) { return ok(PageFor(Day(2023, 6, 1))); }},
        {"a stored day's page",
         {kBadDay},
         [ok](DayNumber) { return ok(PageFor(kNewestStored - 3)); }},
        {"HTTP 500",
         {kBadDay},
         [](DayNumber) {
             return Response{500, "Internal Server Error", "<html>oops</html>"};
         }},
    };
}

// A results file whose newest day lies ten days before the end of the update,
// with the days before it stored as far as the update looks back.
class UpdateRig {
public:
    UpdateRig() {
        EXPECT_TRUE(dir.isValid());
        dbPath = dir.filePath(QStringLiteral("KQXS.db"));
        CreateDatabase(dbPath);
        QList<DayNumber> stored;
        for (DayNumber d = kNewestStored - TKQXSAutoUpdater::kLookBackDays; d <= kNewestStored; ++d)
            stored.append(d);
        StoreDays(dbPath, stored);
    }

    // One update as the start-up runs it, with short time-outs.
    std::vector<DayNumber> RunUpdate(TestHttpServer& server) {
        const QString configPath = dir.filePath(QStringLiteral("KQXSUpdater.ini"));
        {
            QSettings ini(configPath, QSettings::IniFormat);
            for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
                ini.setValue(QLatin1String(key), server.base());
            ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
            // Asking stored days again has tests of its own; here it would only add requests.
            ini.setValue(QStringLiteral("Sources/RecheckDays"), 0);
        }
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = configPath;
        environment.clock = [] { return QDateTime(DateFromDayNumber(kToday), QTime(10, 0)); };
        environment.retrySleep = [](int) {};
        TKQXSAutoUpdater updater(dbPath, environment);
        // Short enough to cut a trickle or an endless body soon, long enough
        // for a good page on a loaded machine (a sanitizer build, tests side by side).
        updater.Fetcher().setTimeoutMs(1000);
        bool completed = false;
        updater.setOnComplete([&](bool, int, const QString&) { completed = true; });
        updater.UpdateMissingDates();
        QDeadlineTimer limit(60000);
        while (!completed && !limit.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_TRUE(completed);
        return updater.DaysNotStored();
    }

    QTemporaryDir dir;
    QString dbPath;
};

} // namespace

TEST(BadAnswerTest, NoBadAnswerStoresADayAndTheNextGoodAnswerDoes) {
    for (const BadAnswer& row : BadAnswers()) {
        SCOPED_TRACE(row.name);
        UpdateRig rig;
        const QString& dbPath = rig.dbPath;
        std::atomic<bool> healed{false};
        TestHttpServer server([&](const Request& request) {
            const DayNumber day = DayOfPath(request.path);
            if (!healed && row.badDays.contains(day))
                return row.answer(day);
            return Response{200, "OK", PageFor(day)};
        });
        const std::vector<TKQXSRecord> before = LoadAll(dbPath);
        const long peakBefore = PeakMemoryKiB();
        LogCapture::clear();

        const std::vector<DayNumber> notStored = rig.RunUpdate(server);

        const long peakGrowth = PeakMemoryKiB() - peakBefore;
        if (QByteArray(row.name) == "endless body") {
            std::cout << "peak memory growth while a source sends an endless body: "
                      << peakGrowth / 1024 << " MiB (" << server.endlessBytesSent() / (1 << 20)
                      << " MiB sent)\n";
            // Unbounded reading grows by gigabytes before it fails.
            EXPECT_LT(peakGrowth, 128 * 1024);
            EXPECT_GT(server.endlessBytesSent(), 3 * TKQXSFetcher::kMaxBodyBytes);
        }
        // No bad day stored; the days stored before are untouched; the good
        // days of the same update are stored with their prizes.
        const std::vector<TKQXSRecord> after = LoadAll(dbPath);
        std::vector<DayNumber> expectedNotStored(row.badDays.begin(), row.badDays.end());
        EXPECT_EQ(notStored, expectedNotStored);
        ASSERT_EQ(after.size(), before.size() + 10 - row.badDays.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].Ngay, before[i].Ngay);
            EXPECT_EQ(after[i].Prizes, before[i].Prizes);
        }
        for (size_t i = before.size(); i < after.size(); ++i) {
            EXPECT_FALSE(row.badDays.contains(after[i].NgayDate)) << after[i].Ngay.toStdString();
            EXPECT_EQ(after[i].Prizes, PrizesOf(after[i].NgayDate));
        }
        // One line for each bad day: its sources failed, or the page they
        // agreed on was refused.
        QStringList refusedDays =
            LogCapture::startingWith(QStringLiteral("[TKQXSAutoUpdater] Refused page "));
        refusedDays.removeIf([](const QString& line) { return line.contains(" from source "); });
        EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[TKQXSAutoUpdater] Error processing "
                                                          "date "))
                          .size() +
                      refusedDays.size(),
                  row.badDays.size());

        // The next update gets good answers and fills the days in.
        healed = true;
        EXPECT_TRUE(rig.RunUpdate(server).empty());
        for (DayNumber day : row.badDays) {
            KQXSDatabase db(dbPath);
            EXPECT_EQ(db.storedDaysBetween(FormatNgayText(day), FormatNgayText(day)).size(), 1);
        }
        const std::vector<TKQXSRecord> healedDays = LoadAll(dbPath);
        for (const TKQXSRecord& day : healedDays)
            EXPECT_EQ(day.Prizes, PrizesOf(day.NgayDate)) << day.Ngay.toStdString();
    }
}
