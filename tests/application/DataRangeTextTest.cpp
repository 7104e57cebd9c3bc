/*
 * Checks the sentence that names the days used and the warning about old data, on fixed calendar
 * dates turned into day numbers.
 */
#include "application/DataRangeText.h"

#include <gtest/gtest.h>

namespace {

DayNumber Day(int y, int m, int d) {
    return DayNumberFromDate(QDate(y, m, d));
}

TEST(DataRangeTextTest, UsedDaysNameTheRangeOldestFirst) {
    // Both ends count: 8 days from 24 July to the end of the month and 22 in August make 30.
    EXPECT_EQ(UsedDaysText(30, Day(2026, 7, 24), Day(2026, 8, 22)),
              QStringLiteral("Dùng 30 ngày: 24/07/2026 – 22/08/2026"));
    EXPECT_EQ(UsedDaysText(1, Day(2026, 8, 22), Day(2026, 8, 22)),
              QStringLiteral("Dùng 1 ngày: 22/08/2026"));
}

TEST(DataRangeTextTest, WarnsOnlyWhenTheNewestDayIsMoreThanTwoDaysBefore) {
    const DayNumber newest = Day(2026, 8, 22);
    EXPECT_EQ(StaleDataWarning(newest, Day(2026, 12, 18)),
              QStringLiteral("Cảnh báo: dữ liệu chỉ đến 22/08/2026 (118 ngày trước ngày thống "
                             "kê); chạy kqxs-update để cập nhật."));
    // Three days is the smallest gap that warns; the loop below covers gaps of two, one and zero
    // days and a date before the newest day.
    EXPECT_EQ(StaleDataWarning(newest, Day(2026, 8, 25)).left(8), QStringLiteral("Cảnh báo"));
    for (const DayNumber asked : {Day(2026, 8, 24), Day(2026, 8, 23), newest, Day(2026, 1, 1)})
        EXPECT_TRUE(StaleDataWarning(newest, asked).isEmpty()) << asked;
    // A newest day of 0 must give no warning, however late the date asked for.
    EXPECT_TRUE(StaleDataWarning(0, Day(2026, 12, 18)).isEmpty());
}

} // namespace
