// Two sources must agree before a day is stored; no day is given up for good;
// the update never goes outside the days that can have a published draw.
#include "update/SourceAgreement.h"
#include "core/KQXSDatabase.h"
#include "tests/update/LogCapture.h"
#include "tests/update/TestHttpServer.h"
#include "tests/update/TestPages.h"
#include "tests/update/UpdateRig.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateReview.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace TestPages;
using namespace UpdateRigs;

namespace {

TKQXSRecord WithPrizes(const std::array<QString, kPrizeCount>& prizes) {
    TKQXSRecord record;
    record.Prizes = prizes;
    return record;
}

} // namespace

TEST(SourceAgreementTest, AgreesOnceEnoughPagesAreTheSame) {
    const TKQXSRecord right = WithPrizes(PrizesOf(Day(2024, 3, 2)));
    const TKQXSRecord wrong = WithPrizes(PrizesOf(Day(2024, 3, 1)));
    struct Case {
        const char* name;
        int needed;
        std::vector<std::pair<int, TKQXSRecord>> pages;
        bool agreed;
        std::vector<int> agreeing;
        int disagreements;
    };
    const std::vector<Case> cases = {
        {"one needed, first page wins", 1, {{0, wrong}}, true, {0}, 0},
        {"two the same", 2, {{0, right}, {1, right}}, true, {0, 1}, 0},
        {"first misleads, second and third agree",
         2,
         {{0, wrong}, {1, right}, {2, right}},
         true,
         {1, 2},
         2},
        {"first and third agree", 2, {{0, right}, {1, wrong}, {2, right}}, true, {0, 2}, 2},
        {"all differ", 2, {{0, right}, {1, wrong}, {2, WithPrizes(PrizesOf(7))}}, false, {}, 3},
        {"only one page", 2, {{2, right}}, false, {}, 0},
        {"three needed, two given", 3, {{0, right}, {1, right}}, false, {}, 0},
        {"below one counts as one", 0, {{1, right}}, true, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceAgreement agreement(c.needed);
        for (const auto& [source, record] : c.pages)
            agreement.offer(source, record);
        EXPECT_EQ(agreement.agreed(), c.agreed);
        if (c.agreed) {
            EXPECT_EQ(agreement.agreeingSources(), c.agreeing);
        }
        EXPECT_EQ(static_cast<int>(agreement.disagreements().size()), c.disagreements);
    }
    // A disagreement names both sources and the first prize that differs.
    TKQXSRecord late = right;
    late.Prizes[5] = QStringLiteral("00000");
    SourceAgreement agreement(2);
    agreement.offer(0, right);
    agreement.offer(1, late);
    ASSERT_EQ(agreement.disagreements().size(), 1u);
    EXPECT_EQ(SourceAgreement::Describe(agreement.disagreements()[0]),
              QStringLiteral("sources 1 and 2 differ at G3_2 (%1 / 00000)").arg(right.Prizes[5]));
}

TEST(SourceAgreementTest, RangesOutsideThePublishedDaysAreRefused) {
    const DayNumber last = Day(2024, 3, 20);
    EXPECT_TRUE(UpdateReview::RangeProblem(Day(2005, 1, 1), last, last).isEmpty());
    EXPECT_FALSE(UpdateReview::RangeProblem(Day(2004, 12, 31), last, last).isEmpty());
    EXPECT_FALSE(UpdateReview::RangeProblem(Day(1, 1, 1), Day(1, 1, 2), last).isEmpty());
    EXPECT_FALSE(UpdateReview::RangeProblem(last, last + 1, last).isEmpty());
}

// Each row: how the sources answer for the four days 1 to 4 March 2024, and
// what the update makes of it.
TEST(SourceAgreementTest, WhatTheSourcesSayDecidesWhatIsStored) {
    const DayNumber from = Day(2024, 3, 1);
    const DayNumber to = Day(2024, 3, 4);
    const QByteArray noResultsYet =
        "<html><body><p>Chua co ket qua</p>" + QByteArray(2000, ' ') + "</body></html>";
    struct Case {
        const char* name;
        int agree;
        Rig::Answer answer;
        bool stored;     // every day stored with its own prizes
        int requests;    // in all, for the four days
        QString logLine; // a line the log must have ("%1": the first day)
    };
    const std::vector<Case> cases = {
        {"misleading first source: yesterday's table above today's, neither named", 2,
         [](int source, DayNumber day) {
             return source == 1 ? Ok(PageFor(PrizesOf(day - 1)) + PageFor(PrizesOf(day)))
                                : Ok(PageFor(day));
         },
         true, 12, "Sources 2, 3 agree on %1"},
        {"refusing first source: no results yet", 2,
         [&](int source, DayNumber day) {
             return source == 1 ? Ok(noResultsYet) : Ok(PageFor(day));
         },
         true, 12, "Sources 2, 3 agree on %1"},
        {"first source writes a prize inside a span", 2,
         [](int source, DayNumber day) {
             QByteArray page = PageFor(day);
             if (source == 1)
                 page.replace(PrizesOf(day)[0].toUtf8() + "</div>",
                              "<span>" + PrizesOf(day)[0].toUtf8() + "</span> </div>");
             return Ok(page);
         },
         true, 12, "Sources 2, 3 agree on %1"},
        {"two sources disagree, the third is down", 2,
         [](int source, DayNumber day) {
             if (source == 3)
                 return NotFound();
             // Another day's prizes under no heading: only agreement can tell.
             return Ok(source == 1 ? PageFor(day) : PageFor(PrizesOf(day + 100)));
         },
         false, 12, "Sources disagree on %1: sources 1 and 2 differ at GDB"},
        {"a normal day: two requests", 2, [](int, DayNumber day) { return Ok(PageFor(day)); }, true,
         8, "Sources 1, 2 agree on %1"},
        {"one source needed: one request", 1, [](int, DayNumber day) { return Ok(PageFor(day)); },
         true, 4, "Source 1 delivered %1"},
        {"three sources needed", 3, [](int, DayNumber day) { return Ok(PageFor(day)); }, true, 12,
         "Sources 1, 2, 3 agree on %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::clear();
        Rig rig(c.answer);
        rig.Run([&](TKQXSAutoUpdater& u) { u.UpdateDateRange(from, to); }, c.agree);
        EXPECT_EQ(rig.success, c.stored) << rig.message.toStdString();
        EXPECT_EQ(rig.Requests(), c.requests);
        EXPECT_FALSE(LogCapture::startingWith(QStringLiteral("[TKQXSAutoUpdater] ") +
                                              QString(c.logLine).arg(LogDateText(from)))
                         .isEmpty())
            << LogCapture::lines().join('\n').toStdString();
        const std::vector<TKQXSRecord> stored = rig.Stored();
        if (c.stored) {
            ASSERT_EQ(stored.size(), 4u);
            for (const TKQXSRecord& day : stored)
                EXPECT_EQ(day.Prizes, PrizesOf(day.NgayDate)) << day.Ngay.toStdString();
            EXPECT_TRUE(rig.notStored.empty());
        } else {
            EXPECT_TRUE(stored.empty());
            ASSERT_EQ(rig.notStored.size(), 4u);
            EXPECT_TRUE(
                rig.reasons[0].startsWith("sources disagree: sources 1 and 2 differ at GDB"))
                << rig.reasons[0].toStdString();
        }
    }
}

// A day that failed lies far before the newest stored day after a long
// catch-up: the next update still asks for it, and for nothing else.
TEST(SourceAgreementTest, AFailedDayFarBackIsAskedAgain) {
    const DayNumber failing = kToday - 90;
    std::atomic<bool> healed{false};
    Rig rig([&](int, DayNumber day) {
        if (day == failing && !healed)
            return Response{500, "Internal Server Error", "oops"};
        return Ok(PageFor(day));
    });
    QList<DayNumber> old;
    for (DayNumber d = kToday - 160; d <= kToday - 101; ++d)
        old.append(d);
    StoreDays(rig.dbPath, old);
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_FALSE(rig.success);
    EXPECT_EQ(rig.notStored, std::vector<DayNumber>{failing});
    healed = true;
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_EQ(rig.Requests(), 2);
    EXPECT_TRUE(rig.notStored.empty());
    EXPECT_EQ(rig.Stored().size(), 160u);
    // Once stored, it is not asked for again.
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_EQ(rig.message, "No missing dates found");
    EXPECT_EQ(rig.Requests(), 0);
}

// An address that answers "not found" for everything is broken: nothing is
// remembered as a day without a draw, the run fails and says why, and the
// next run with a good address stores every day.
TEST(SourceAgreementTest, NotFoundEverywhereRemembersNothing) {
    std::atomic<bool> healed{false};
    Rig rig([&](int, DayNumber day) { return healed ? Ok(PageFor(day)) : NotFound(); });
    QList<DayNumber> old; // the newest stored day and the days the update looks back over
    for (DayNumber d = kToday - 180; d <= kToday - 120; ++d)
        old.append(d);
    StoreDays(rig.dbPath, old);
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_FALSE(rig.success);
    EXPECT_TRUE(rig.message.contains("Source 1, 2, 3 answered \"not found\" for nearly every "
                                     "day with a draw it was asked for: check its address"))
        << rig.message.toStdString();
    EXPECT_EQ(rig.notStored.size(), 119u);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "nodraw-check");
        db.setDatabaseName(rig.dbPath);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_FALSE(query.exec("SELECT COUNT(*) FROM KQXSNoDraw") && query.next() &&
                     query.value(0).toInt() > 0);
    }
    QSqlDatabase::removeDatabase("nodraw-check");
    healed = true;
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateMissingDates(); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_EQ(rig.Stored().size(), 180u);

    // One source broken (it finds one day of ten), the others fine: the days
    // are stored, yet the run fails and names the source.
    const DayNumber found = Day(2024, 3, 4);
    Rig one([&](int source, DayNumber day) {
        return source == 1 && day != found ? NotFound() : Ok(PageFor(day));
    });
    one.Run([](TKQXSAutoUpdater& u) { u.UpdateDateRange(Day(2024, 3, 1), Day(2024, 3, 10)); });
    EXPECT_FALSE(one.success);
    EXPECT_TRUE(one.message.contains("Source 1 answered \"not found\" for nearly every day"))
        << one.message.toStdString();
    EXPECT_EQ(one.Stored().size(), 10u);
}

// Source 3 is asked only when the first two fail: on holidays, where every
// source answers "not found". That is no broken address, however many
// holidays the range holds.
TEST(SourceAgreementTest, ASourceAskedOnlyOnHolidaysIsNotReported) {
    auto holiday = [](DayNumber day) {
        return (day >= Day(2024, 2, 8) && day <= Day(2024, 2, 11)) ||
               (day >= Day(2024, 2, 20) && day <= Day(2024, 2, 23));
    };
    Rig rig([&](int, DayNumber day) { return holiday(day) ? NotFound() : Ok(PageFor(day)); });
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateDateRange(Day(2024, 2, 1), Day(2024, 2, 29)); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_FALSE(rig.message.contains("check its address")) << rig.message.toStdString();
    EXPECT_EQ(rig.Stored().size(), 21u);
}

namespace {

// One day as the sources gave it: asked and "not found" are 0-based sources.
DayFetchResult Asked(DayNumber date, std::vector<int> asked, std::vector<int> notFound) {
    DayFetchResult day;
    day.date = date;
    day.askedSources = std::move(asked);
    day.notFoundSources = std::move(notFound);
    // Two sources that found the day agree on it.
    if (day.askedSources.size() - day.notFoundSources.size() >= 2)
        day.record = RecordFor(date);
    return day;
}

} // namespace

TEST(SourceAgreementTest, ABrokenSourceIsOneThatFailsOnNearlyEveryDayWithADraw) {
    const DayNumber first = Day(2024, 1, 1);
    // `days` days from `first`, source 1 "not found" on the first `missing`
    // of them and the others delivering; then `holidays` days every source
    // answers "not found" for.
    auto run = [&](int days, int missing, int holidays) {
        std::vector<DayFetchResult> result;
        for (int i = 0; i < days; ++i)
            result.push_back(i < missing ? Asked(first + i, {0, 1, 2}, {0})
                                         : Asked(first + i, {0, 1}, {}));
        for (int i = 0; i < holidays; ++i)
            result.push_back(Asked(first + days + 1 + i, {0, 1, 2}, {0, 1, 2}));
        return result;
    };
    struct Case {
        const char* name;
        std::vector<DayFetchResult> days;
        std::vector<int> broken;
    };
    std::vector<DayFetchResult> holidayPattern; // source 2 times out, 1 and 3 find nothing
    for (int i = 0; i < 9; ++i)
        holidayPattern.push_back(Asked(first + 10 * i, {0, 1, 2}, {0, 2}));
    std::vector<DayFetchResult> holidaysOnly; // source 3 asked on 8 holidays alone
    for (int i = 0; i < 40; ++i)
        holidaysOnly.push_back(i % 5 == 0 ? Asked(first + i, {0, 1, 2}, {0, 1, 2})
                                          : Asked(first + i, {0, 1}, {}));
    const Case cases[] = {
        {"8 of 8", run(8, 8, 0), {0}},
        {"7 of 7", run(7, 7, 0), {}},
        {"9 of 10", run(10, 9, 0), {0}},
        {"8 of 10", run(10, 8, 0), {}},
        {"18 of 20", run(20, 18, 0), {0}},
        {"17 of 20", run(20, 17, 0), {}},
        {"7 of 7 and a holiday", run(7, 7, 1), {}},
        {"source 3 on holidays only", holidaysOnly, {}},
        {"two sources say holiday", holidayPattern, {}},
        {"every source, longer than any holiday", run(0, 0, 8), {0, 1, 2}},
        {"every source, a holiday long", run(0, 0, 7), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateReview::BrokenSources(c.days), c.broken) << c.name;
}

// A day every source answers "not found" for, followed by a day the same
// sources deliver: a day without a draw, remembered; a ranged run asks it
// again.
TEST(SourceAgreementTest, ADayWithoutADrawIsRememberedAndARangeAsksItAgain) {
    const DayNumber holiday = Day(2024, 2, 10);
    Rig rig([&](int, DayNumber day) { return day == holiday ? NotFound() : Ok(PageFor(day)); });
    rig.Run([&](TKQXSAutoUpdater& u) { u.UpdateDateRange(holiday - 1, holiday + 1); });
    EXPECT_TRUE(rig.success) << rig.message.toStdString();
    EXPECT_TRUE(LogCapture::contains("[TKQXSAutoUpdater] No draw on " + LogDateText(holiday) +
                                     ": every source answered not found"));
    rig.Run([&](TKQXSAutoUpdater& u) { u.UpdateDateRange(holiday - 1, holiday + 1); });
    EXPECT_EQ(rig.Requests(), 3); // the remembered day, from every source
    EXPECT_TRUE(rig.success);
}

TEST(SourceAgreementTest, DaysAfterTheLatestDrawOrBefore2005AreNeverAsked) {
    Rig rig([](int, DayNumber day) { return Ok(PageFor(day)); });
    for (const auto& [from, to] :
         {std::pair{kToday, kToday + 4}, std::pair{Day(1, 1, 1), Day(1, 1, 1)},
          std::pair{Day(2004, 12, 30), Day(2005, 1, 2)}}) {
        rig.Run([from, to](TKQXSAutoUpdater& u) { u.UpdateDateRange(from, to); });
        EXPECT_FALSE(rig.success);
        EXPECT_TRUE(rig.message.startsWith("Update refused: ")) << rig.message.toStdString();
    }
    rig.Run([](TKQXSAutoUpdater& u) { u.UpdateSingleDate(kToday + 1); });
    EXPECT_FALSE(rig.success);
    EXPECT_EQ(rig.server.paths().size(), 0);
    EXPECT_TRUE(rig.Stored().empty());
}
