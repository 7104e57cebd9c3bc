// The words beside the chance shares, shared by the window and kqxs-thongke.
#include "application/ChanceText.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(RarelyChance(4, 81));
    EXPECT_FALSE(RarelyChance(4, 80));
    EXPECT_FALSE(RarelyChance(1, 1));
}

TEST(ChanceProgressText, GroupsTheCountsByTheLocale) {
    EXPECT_EQ(ChanceProgressText(1234, 100000, 7, QLocale(QLocale::Vietnamese, QLocale::Vietnam)),
              QStringLiteral("Ngẫu nhiên: 1.234/100.000 lịch sử (7%)"));
    EXPECT_EQ(ChanceProgressText(0, 100, 0, QLocale::c()),
              QStringLiteral("Ngẫu nhiên: 0/100 lịch sử (0%)"));
}
