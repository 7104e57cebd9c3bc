// The words beside the chance shares, shared by the window and kqxs-thongke.
#include "application/ChanceText.h"

#include <gtest/gtest.h>

// Each sentence carries the share to two decimals, M, and one of two endings, which changes below
// 5 %. 387 of 500 is 77.40 %; 49 of 1000 is 4.90 % and gets the "rarely" ending, while 5 of 100
// does not.
TEST(ChanceSentence, SaysTheShareWithMAndWhetherChanceRarelyDoesAsWell) {
    struct Case {
        int64_t count, histories;
        QChar separator;
        const char* sentence;
    };
    const Case cases[] = {
        {387, 500, u',',
         "Bộ đứng đầu: 77,40 % lịch sử ngẫu nhiên (M = 500) có bộ tốt bằng hoặc hơn — không "
         "khác ngẫu nhiên."},
        // Exactly 5 % is not below it.
        {5, 100, u'.',
         "Bộ đứng đầu: 5.00 % lịch sử ngẫu nhiên (M = 100) có bộ tốt bằng hoặc hơn — không khác "
         "ngẫu nhiên."},
        {49, 1000, u'.',
         "Bộ đứng đầu: 4.90 % lịch sử ngẫu nhiên (M = 1000) có bộ tốt bằng hoặc hơn — hiếm khi "
         "ngẫu nhiên."},
        {0, 7, u',',
         "Bộ đứng đầu: 0,00 % lịch sử ngẫu nhiên (M = 7) có bộ tốt bằng hoặc hơn — hiếm khi ngẫu "
         "nhiên."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChanceSentence(c.count, c.histories, c.separator), QString::fromUtf8(c.sentence));
}

TEST(RarelyChance, BelowOneTwentieth) {
    EXPECT_TRUE(RarelyChance(0, 1));
    // The limit is strict: 4 / 81 is just under one twentieth, 4 / 80 is exactly that and no
    // longer rare.
    EXPECT_TRUE(RarelyChance(4, 81));
    EXPECT_FALSE(RarelyChance(4, 80));
    EXPECT_FALSE(RarelyChance(1, 1));
}

TEST(ChanceProgressText, OneCountWithTheTimeAndTheTimeLeft) {
    // This locale groups digits with a dot (1.234); the C locale at the end of the test expects a
    // comma instead.
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    struct Case {
        ChanceProgress progress;
        const char* text;
    };
    // In the third case 1,350,000 sets in 27 seconds are 50,000 a second, so the other 3,650,000
    // need 73 seconds, or 1 minute 13. Going by histories, 26 of 100, would give about 77 seconds.
    // In the fourth case about 5122.4 seconds remain and the text says 1 hour 25 minutes 23
    // seconds, so a part of a second is rounded up.
    const Case cases[] = {
        // Just started: no pace yet.
        {{0, 100, 0, 5'000'000, 0}, "Ngẫu nhiên: 0/100 lịch sử — 0 giây"},
        {{0, 100, 0, 5'000'000, 12}, "Ngẫu nhiên: 0/100 lịch sử — 12 giây"},
        // The histories done lag behind; the sets evaluated give the pace.
        {{26, 100, 1'350'000, 5'000'000, 27},
         "Ngẫu nhiên: 26/100 lịch sử — 27 giây — còn khoảng 1 "
         "phút 13 giây"},
        {{1234, 100000, 617'000'000, 50'000'000'000, 64},
         "Ngẫu nhiên: 1.234/100.000 lịch sử — 1 phút 4 giây — còn khoảng 1 giờ 25 phút 23 giây"},
        {{3, 100000, 3, 100'000'000'000, 10},
         "Ngẫu nhiên: 3/100.000 lịch sử — 10 giây — còn rất lâu (hơn 1 tuần)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChanceProgressText(c.progress, vietnamese), QString::fromUtf8(c.text)) << c.text;
    // No per cent beside the count, whatever the locale.
    EXPECT_EQ(ChanceCountText(1234, 100000, QLocale::c()),
              QStringLiteral("Ngẫu nhiên: 1,234/100,000 lịch sử"));
}
