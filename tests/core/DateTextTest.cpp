/*
 * Checks the small conversions between days, texts and numbers, mostly with tables of inputs and
 * expected results. A day travels as a DayNumber, and 0 stands for no day at all: parsing returns
 * it for a bad text, and formatting a weekday from it gives "T?". The remaining tests cover the
 * time of day at which a draw counts as published, the two-digit lô of a prize and the grouping of
 * large numbers.
 */
#include "core/KQXSRecord.h"
#include "core/NgayText.h"
#include "core/NumberText.h"
#include "core/PublicationTime.h"

#include <gtest/gtest.h>

namespace {
DayNumber day(int y, int m, int d) {
    return DayNumberFromDate(QDate(y, m, d));
}
} // namespace

TEST(DayNumbers, CountFromThirtiethDecember1899) {
    EXPECT_EQ(day(2005, 1, 1), 38353);
    // 31 December 1899 is 1, which puts the starting day itself at 0, the value kept for "no
    // date"; hence the invalid QDate below.
    EXPECT_EQ(day(1899, 12, 31), 1);
    EXPECT_EQ(DateFromDayNumber(38353), QDate(2005, 1, 1));
    EXPECT_FALSE(DateFromDayNumber(0).isValid());
}

TEST(DayTexts, FormatAndWeekdayLabels) {
    EXPECT_EQ(FormatNgayText(day(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(GetThuLabel(day(2024, 3, 5)), "T3");
    // Sunday has its own label, while Monday to Saturday run from T2 to T7.
    EXPECT_EQ(GetThuLabel(day(2024, 3, 3)), "CN");
    EXPECT_EQ(GetThuLabel(day(2024, 3, 9)), "T7");
    EXPECT_EQ(GetThuLabel(day(2024, 3, 4)), "T2");
    EXPECT_EQ(GetThuLabel(0), "T?");
    EXPECT_EQ(FormatDayDmy(day(2026, 8, 2)), "02/08/2026");
}

TEST(DayTexts, ReadBackFollowsOneRule) {
    struct Case {
        const char* text;
        DayNumber expected;
    };
    const Case cases[] = {
        {"2024-03-05", day(2024, 3, 5)},
        {"  2024-03-05 ", day(2024, 3, 5)}, // trimmed
        {"2024-3-5", day(2024, 3, 5)},      // parts are whole numbers, not fixed widths
        {"2024-02-29", day(2024, 2, 29)},
        {"2024-02-30", 0}, // no such day
        {"2023-02-29", 0},
        {"2024-13-01", 0},
        {"05/03/2024", 0}, // another layout
        {"2024-03", 0},
        {"2024-03-05-01", 0},
        {"2024-0x-05", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNgayText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The day's draw counts from the publication time on, to the second; until
// then, and from midnight, the latest is the day before.
TEST(PublicationTime, LatestPublishedDayTurnsAtTheDrawTime) {
    struct Case {
        QDate date;
        QTime time;
        DayNumber expected;
    };
    // The turn is at 18:45:00 exactly. The midnight rows step back across a leap February and a
    // year's end, so subtracting one from the day of the month would not do.
    const Case cases[] = {
        {QDate(2024, 3, 5), QTime(18, 44, 59), day(2024, 3, 4)},
        {QDate(2024, 3, 5), QTime(18, 45, 0), day(2024, 3, 5)},
        {QDate(2024, 3, 5), QTime(19, 0), day(2024, 3, 5)},
        {QDate(2024, 3, 5), QTime(23, 59, 59), day(2024, 3, 5)},
        {QDate(2024, 3, 6), QTime(0, 0), day(2024, 3, 5)},
        {QDate(2024, 3, 1), QTime(0, 30), day(2024, 2, 29)},
        {QDate(2025, 1, 1), QTime(0, 0), day(2024, 12, 31)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatestPublishedDay(QDateTime(c.date, c.time)), c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " "
            << c.time.toString(Qt::ISODate).toStdString();
    // Another publication time moves the turn with it.
    EXPECT_EQ(LatestPublishedDay(QDateTime(QDate(2024, 3, 5), QTime(19, 29)), 19, 30),
              day(2024, 3, 4));
    // At 19:29 the default 18:45 has already passed, so the pair of checks fails if the given hour
    // and minute are ignored.
    EXPECT_EQ(LatestPublishedDay(QDateTime(QDate(2024, 3, 5), QTime(19, 30)), 19, 30),
              day(2024, 3, 5));
}

TEST(PrizeTexts, LoIsTheLastTwoDigits) {
    struct Case {
        const char* prize;
        int lo;
    };
    // No lô is -1, not 0, because "00" is a real lô. A text shorter than two characters or with a
    // letter in the last two has none.
    const Case cases[] = {{"12345", 45}, {"00", 0},  {"05", 5}, {"7", -1},
                          {"", -1},      {"1a", -1}, {"99", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(TKQXSRecord::LoOfPrize(QString::fromUtf8(c.prize)), c.lo) << c.prize;
}

TEST(NumberTexts, GroupingFollowsTheLocale) {
    EXPECT_EQ(FormatGrouped(3921225, QLocale(QLocale::Vietnamese, QLocale::Vietnam)), "3.921.225");
    EXPECT_EQ(FormatGrouped(4950, QLocale(QLocale::English, QLocale::UnitedStates)), "4,950");
    EXPECT_EQ(FormatGrouped(100, QLocale(QLocale::Vietnamese, QLocale::Vietnam)), "100");
}
