// Stored days stay right when the sources fail together, slowly, or at the
// wrong moment: a page must show its own day, a wrong stored day is found and
// mended, a silent source costs one time-out, and a process that ends inside
// its write loses no day.
#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestPages.h"
#include "tests/update/UpdateRig.h"
#include "update/UpdateReview.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

using namespace TestPages;
using namespace UpdateRigs;

namespace {

QString Joined(const std::array<QString, kPrizeCount>& prizes) {
    return QStringList(prizes.begin(), prizes.end()).join(QLatin1Char(','));
}

// The days from..to, both included, except `leftOut`.
QList<DayNumber> DaysBetween(DayNumber from, DayNumber to, const QList<DayNumber>& leftOut = {}) {
    QList<DayNumber> days;
    for (DayNumber d = from; d <= to; ++d)
        if (!leftOut.contains(d))
            days.append(d);
    return days;
}

void Store(const QString& dbPath, DayNumber day, const std::array<QString, kPrizeCount>& prizes) {
    TKQXSRecord record = RecordFor(day);
    record.Prizes = prizes;
    KQXSDatabase(dbPath).upsert(record);
}

// The days a source was asked for.
QList<DayNumber> DaysAskedOf(const TestHttpServer& server, int source) {
    QList<DayNumber> days;
    for (const QByteArray& path : server.paths())
        if (SourceOfPath(path) == source)
            days.append(DayOfPath(path));
    return days;
}

} // namespace

// The two default sources are one publisher: one change of its layout hits
// both at once, and their pages then agree with each other.
TEST(StoredDayTest, TwoSourcesWithTheSameLayoutFaultStoreNoWrongDay) {
    const DayNumber from = kToday - 4;
    const DayNumber to = kToday - 1;
    struct Case {
        const char* name;
        std::function<QByteArray(DayNumber)> page; // of sources 1 and 2
        bool stored;
        int requests;
    };
    const Case cases[] = {
        {"the day before's table above the day's own",
         [](DayNumber day) {
             return PageWithTables({day - 1, day});
         },
         true, 8},
        {"a week earlier's table", [](DayNumber day) { return PageWithTables({day - 7}); }, false,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig([&](int source, DayNumber day) {
            return Ok(source == 3 ? PageFor(day) : c.page(day));
        });
        rig.Run([&](TKQXSAutoUpdater& u) { u.UpdateDateRange(from, to); });
        EXPECT_EQ(rig.Requests(), c.requests);
        const std::vector<TKQXSRecord> stored = rig.Stored();
        for (const TKQXSRecord& day : stored)
            EXPECT_EQ(day.Prizes, PrizesOf(day.NgayDate)) << day.Ngay.toStdString();
        if (c.stored) {
            EXPECT_TRUE(rig.success) << rig.message.toStdString();
            EXPECT_EQ(stored.size(), 4u);
            continue;
        }
        EXPECT_TRUE(stored.empty());
        ASSERT_EQ(rig.reasons.size(), 4);
        EXPECT_TRUE(rig.reasons[0].contains(
            QStringLiteral("source 1: refused page: the page "
                           "shows %1, not %2")
                .arg(DateFromDayNumber(from - 7).toString(QStringLiteral("dd/MM/yyyy")),
                     DateFromDayNumber(from).toString(QStringLiteral("dd/MM/yyyy")))))
            << rig.reasons[0].toStdString();
    }
}

// A day stored with the day before's prizes refuses the real day before ("its
// 27 prizes equal those of the stored day ...") on every run. The next update
// asks the wrong day again, mends it, keeps its old prizes, and the blocked
// day follows in the same run.
TEST(StoredDayTest, AWrongStoredDayIsMendedAndTheDayItBlockedFollows) {
    const DayNumber wrong = kToday - 2;
    const DayNumber blocked = wrong - 1;
    Rig rig([](int, DayNumber day) { return Ok(PageFor(day)); });
    StoreDays(rig.dbPath, DaysBetween(kToday - 70, kToday - 1, {wrong, blocked}));
    Store(rig.dbPath, wrong, PrizesOf(blocked));
    // Without asking stored days again, the real day before is refused.
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_EQ(rig.notStored, std::vector<DayNumber>{blocked});
    EXPECT_TRUE(rig.reasons.value(0).endsWith(
        QStringLiteral("its 27 prizes equal those of the stored day ") + FormatNgayText(wrong)))
        << rig.reasons.value(0).toStdString();

    rig.Set(QStringLiteral("Sources/RecheckDays"), 7);
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_TRUE(rig.notStored.empty());
    for (const TKQXSRecord& day : rig.Stored())
        EXPECT_EQ(day.Prizes, PrizesOf(day.NgayDate)) << day.Ngay.toStdString();
    TKQXSRecord mended = RecordFor(wrong);
    const QString text = UpdateReview::MendedText(mended, Joined(PrizesOf(blocked)));
    EXPECT_EQ(rig.mended, std::vector<QString>{text});
    EXPECT_TRUE(text.startsWith(FormatNgayText(wrong) + QStringLiteral(" (GDB ") +
                                PrizesOf(blocked)[0] + QStringLiteral(" → ") + PrizesOf(wrong)[0] +
                                QStringLiteral(", ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", …)"))) << text.toStdString();
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("[TKQXSAutoUpdater] Mended: ") + text));
    const QList<QStringList> replaced = KQXSDatabase(rig.dbPath).replacedDays();
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].mid(0, 3), (QStringList{FormatNgayText(wrong), Joined(PrizesOf(blocked)),
                                                  Joined(PrizesOf(wrong))}));
    EXPECT_FALSE(replaced[0][3].isEmpty());
}

// Each day is asked twice in all: when it is stored, and once by a later
// update, which settles it.
TEST(StoredDayTest, ADailyUpdateAsksTodayAndTheDayStoredBefore) {
    Rig rig([](int, DayNumber day) { return Ok(PageFor(day)); });
    rig.Set(QStringLiteral("Sources/RecheckDays"), 7);
    StoreDays(rig.dbPath, DaysBetween(kToday - 70, kToday - 1));
    {
        KQXSDatabase db(rig.dbPath);
        for (DayNumber day = kToday - 70; day < kToday - 1; ++day)
            db.markConfirmed(FormatNgayText(day));
    }
    struct Step {
        int hour;
        int requests;
        const char* message;
    };
    const Step steps[] = {
        {19, 4, "Date range update completed. Processed 2 dates"}, // today, and yesterday again
        {20, 2, "Date range update completed. Processed 1 dates"}, // today again, the same evening
        {21, 0, "No missing dates found"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hour);
        rig.now = QDateTime(DateFromDayNumber(kToday), QTime(step.hour, 0));
        rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
        EXPECT_TRUE(rig.success);
        EXPECT_EQ(rig.Requests(), step.requests);
        EXPECT_EQ(rig.message, QString::fromUtf8(step.message));
    }
    EXPECT_EQ(KQXSDatabase(rig.dbPath)
                  .confirmedDaysBetween(FormatNgayText(kToday - 1), FormatNgayText(kToday)),
              (QStringList{FormatNgayText(kToday - 1), FormatNgayText(kToday)}));
}

// A source that stops answering is given up after its second time-out for
// the rest of the run, not asked again for every day.
TEST(StoredDayTest, ASilentSourceCostsOneTimeOutPerRun) {
    Rig rig([](int source, DayNumber day) {
        Response response = Ok(PageFor(day));
        if (source == 1)
            response.delayMs = 60000;
        return response;
    });
    rig.Set(QStringLiteral("HTTP/TimeoutMs"), 1000);
    rig.Set(QStringLiteral("HTTP/RetryCount"), 3);
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateDateRange(kToday - 10, kToday - 1); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_EQ(rig.Stored().size(), 10u);
    // The first batch's days (four) asked it together; no day after them did.
    const QList<DayNumber> asked = DaysAskedOf(rig.server, 1);
    EXPECT_FALSE(asked.isEmpty());
    for (DayNumber day : asked)
        EXPECT_LE(day, kToday - 7) << FormatNgayText(day).toStdString();
    EXPECT_EQ(LogCapture::count(QStringLiteral("[TKQXSAutoUpdater] Source 1 stopped answering; not "
                                               "asked for the remaining days")),
              1);
}

// A process that ends inside the update's write leaves every day of the run
// still to ask again, however far back, and the next update stores them.
TEST(StoredDayTest, AProcessEndedInsideItsWriteLosesNoDay) {
    const DayNumber delivered = kToday - 100;
    const DayNumber failing = kToday - 99;
    std::atomic<bool> healed{false};
    Rig rig([&](int, DayNumber day) {
        return day == failing && !healed ? Response{503, "Service Unavailable", "busy"}
                                         : Ok(PageFor(day));
    });
    StoreDays(rig.dbPath, DaysBetween(kToday - 130, kToday - 1, {delivered, failing}));
    QProcess program;
    program.start(QStringLiteral(KQXS_STOPPED_WRITER_PROGRAM),
                  {rig.dbPath, rig.configPath, FormatNgayText(delivered), FormatNgayText(failing)});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 3) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("stopping"))) << errors.toStdString();
    KQXSDatabase db(rig.dbPath);
    EXPECT_EQ(db.pendingDaysBetween(FormatNgayText(delivered), FormatNgayText(failing)),
              (QStringList{FormatNgayText(delivered), FormatNgayText(failing)}));
    EXPECT_TRUE(db.storedDaysBetween(FormatNgayText(delivered), FormatNgayText(failing)).isEmpty());
    db.close();

    healed = true;
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_EQ(rig.Requests(), 4);
    EXPECT_EQ(rig.Stored().size(), 130u);
}
