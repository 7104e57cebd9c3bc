// The status texts of the main window, without a window.
#include "application/RunStatusText.h"

#include "core/NgayText.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {
// Checks the status sentences for a run's days, a stopped run, the time left, the outcome of an
// update and an unreadable settings file. The functions get all they need as arguments, so the
// tests need no window, clock or network. The locale is passed just where shares or counts are
// written, while dates are expected as dd/MM/yyyy whatever the locale.
const QLocale kVietnamese(QLocale::Vietnamese, QLocale::Vietnam);

DayNumber Day(int y, int m, int d) {
    return DayNumberFromDate(QDate(y, m, d));
}
} // namespace

TEST(RunStatusText, TheRunsDays) {
    EXPECT_EQ(RunStatusText::RunRange(Day(2026, 7, 24), Day(2026, 8, 22)),
              QStringLiteral("Từ 24/07/2026 đến 22/08/2026"));
}

TEST(RunStatusText, AStopSaysWhichShareOfTheSetsWasDecided) {
    struct Case {
        // 64 bits are needed: the total for ten numbers out of a hundred, 17 310 309 456 440, is
        // far beyond 32 bits.
        int64_t done, total;
        const char* vietnamese;
    };
    // A share that is above zero but too small for two decimals reads "dưới 0,01%", so it is not
    // mistaken for the plain 0,00% of a run that did nothing. 1000 of 3921225 is 0,0255% and
    // rounds to 0,03%. A total of 0 reads as 0,00%.
    for (const Case& c : {Case{52'135'000, 17'310'309'456'440, "Đã dừng: đã xét dưới 0,01% số bộ"},
                          Case{1'000, 3'921'225, "Đã dừng: đã xét 0,03% số bộ"},
                          Case{0, 3'921'225, "Đã dừng: đã xét 0,00% số bộ"},
                          Case{1'960'000, 3'921'225, "Đã dừng: đã xét 49,98% số bộ"},
                          Case{3'921'225, 3'921'225, "Đã dừng: đã xét 100,00% số bộ"},
                          Case{5, 0, "Đã dừng: đã xét 0,00% số bộ"}})
        EXPECT_EQ(RunStatusText::Stopped(c.done, c.total, kVietnamese),
                  QString::fromUtf8(c.vietnamese))
            << c.done << "/" << c.total;
}

TEST(RunStatusText, TheTimeLeftFollowsThePaceSoFar) {
    // Nothing before two seconds or before the first sets are done.
    EXPECT_FALSE(RunStatusText::SecondsLeft(1, 500, 1000));
    EXPECT_FALSE(RunStatusText::SecondsLeft(16, 0, 1000));
    // Without an estimate the text falls back to the elapsed time alone.
    EXPECT_EQ(RunStatusText::ElapsedWithEstimate(16, 0, 1000), QStringLiteral("16 giây"));
    // A quarter done in 10 s: 30 s more.
    EXPECT_EQ(RunStatusText::SecondsLeft(10, 250, 1000), 30);
    // The time left is elapsed × (total − done) / done, here 10 × 750 / 250 = 30.
    EXPECT_EQ(RunStatusText::ElapsedWithEstimate(10, 250, 1000),
              QStringLiteral("10 giây — còn khoảng 30 giây"));
    // 64 × 3 / 1 = 192 seconds, written as 3 minutes 12.
    EXPECT_EQ(RunStatusText::ElapsedWithEstimate(64, 1, 4),
              QStringLiteral("1 phút 4 giây — còn khoảng 3 phút 12 giây"));
    // Done: nothing left.
    EXPECT_EQ(RunStatusText::SecondsLeft(10, 1000, 1000), 0);
    // k = 10 over many days: far beyond any wait.
    EXPECT_EQ(RunStatusText::ElapsedWithEstimate(16, 52'135'000, 17'310'309'456'440),
              QStringLiteral("16 giây — còn rất lâu (hơn 1 tuần)"));
    EXPECT_EQ(RunStatusText::ElapsedWithEstimate(3600, 1, 3),
              QStringLiteral("1 giờ 0 phút 0 giây — còn khoảng 2 giờ 0 phút 0 giây"));
}

TEST(RunStatusText, TheUpdatesOutcomeNextToTheNewestDay) {
    using RunStatusText::UpdateOutcome;
    const DayNumber newest = Day(2026, 8, 22);
    struct Case {
        UpdateOutcome outcome;
        const char* text;
    };
    // The last number is the days still missing and the fourth the days it is measured against.
    // None missing gives no text, whatever the flags say. Fewer missing than the fourth number
    // gives "1/4", and as many or more gives "Không cập nhật được". The fifth number does not
    // change the text: 4 and 3 there both read "1/4".
    const Case cases[] = {
        // Nothing missing, or every day stored: nothing to say.
        {UpdateOutcome{false, true, true, 0, 0, 0}, ""},
        {UpdateOutcome{true, true, true, 115, 115, 0}, ""},
        // A success that left the latest day missing still says so.
        {UpdateOutcome{true, true, true, 4, 4, 1},
         "Cập nhật thiếu 1/4 ngày — dữ liệu đến 22/08/2026"},
        // No source answered.
        {UpdateOutcome{true, true, false, 115, 4, 115},
         "Không cập nhật được — dữ liệu đến 22/08/2026"},
        // The wait ran out, or the user skipped: nothing stored.
        {UpdateOutcome{true, false, false, 0, 0, 115},
         "Không cập nhật được — dữ liệu đến 22/08/2026"},
        {UpdateOutcome{true, false, false, 115, 0, 115},
         "Không cập nhật được — dữ liệu đến 22/08/2026"},
        // Part of the days.
        {UpdateOutcome{true, true, false, 1115, 1115, 1100},
         "Cập nhật thiếu 1.100/1.115 ngày — dữ liệu đến 22/08/2026"},
        {UpdateOutcome{true, true, true, 4, 3, 1},
         "Cập nhật thiếu 1/4 ngày — dữ liệu đến 22/08/2026"},
        // Failed late, yet every day is stored.
        {UpdateOutcome{true, false, false, 4, 4, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunStatusText::UpdateOutcomeText(c.outcome, newest, kVietnamese),
                  QString::fromUtf8(c.text))
            << c.text;
    // Day 0 stands for no stored day, so the ending says there is no data instead of showing a
    // date.
    EXPECT_EQ(
        RunStatusText::UpdateOutcomeText(UpdateOutcome{true, true, false, 3, 0, 3}, 0, kVietnamese),
        QStringLiteral("Không cập nhật được — chưa có dữ liệu"));
}

TEST(RunStatusText, ASettingsFileThatCannotBeReadIsSaidWithItsPathAndReason) {
    EXPECT_EQ(RunStatusText::SettingsProblemText(QStringLiteral("/home/u/KQXSUpdater.ini"),
                                                 QStringLiteral("Is a directory")),
              QStringLiteral("Không đọc được file cài đặt /home/u/KQXSUpdater.ini: Is a "
                             "directory; dùng giá trị mặc định"));
    // With no reason there is no problem to tell, so the text is empty although a path is given.
    EXPECT_EQ(RunStatusText::SettingsProblemText(QStringLiteral("/home/u/KQXSUpdater.ini"), {}),
              QString());
}
