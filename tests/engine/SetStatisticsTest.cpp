/*
 * Checks the measures EvaluateSet derives from a day table and the texts made from them. A day is
 * a hit when the prizes on the set's lô reach the threshold, and the run measures follow from that
 * sequence of hits and misses, read oldest day first. Ratios are held as whole hundredths, rounded
 * once by RoundedHundredths, and the text functions only format them. Most run tests use a single
 * column built by Measure, where each count is the day count itself.
 */
#include "engine/SetStatistics.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Measures of the one-lô set {lo 98} over a column of day counts.
SetMeasures Measure(const std::vector<int>& counts, int threshold) {
    const DayTable table = TableWithColumn(98, counts);
    const int lo[] = {98};
    return EvaluateSet(table, lo, 1, threshold);
}

// The day states as counts: 'h' one appearance, 'm' none.
std::vector<int> Days(const std::string& states) {
    // Any character other than 'h' makes a miss; the first character is the oldest day.
    std::vector<int> counts;
    for (char c : states)
        counts.push_back(c == 'h' ? 1 : 0);
    return counts;
}

} // namespace

TEST(EvaluateSet, WorkedExampleOverTwoLo) {
    // Day counts 1 0 0 2 1 0 0 0 1 0 for the set 98,45, split over both lô.
    DayTable table(10);
    const int n98[] = {1, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    const int n45[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int d = 0; d < 10; ++d) {
        table.row(d)[98] = n98[d];
        table.row(d)[45] = n45[d];
    }
    const int lo[] = {98, 45};

    // At threshold 1 the days read h m m h h m m m h m. The completed miss runs are 2 and 3, mean
    // 2.50 and longest 3; the newest miss is a current run of 1. ChomGan is the room left to the
    // longest gap, 3 - 1 = 2.
    SetMeasures t1;
    t1.Win = 4, t1.Miss = 6, t1.TyLeWinHundredths = 4000, t1.TongSoNhay = 5;
    t1.TyLeVeDeuHundredths = 250, t1.MaxThong = 2, t1.DangThong = 0, t1.MaxGan = 3;
    t1.DangGan = 1, t1.ChomGan = 2;
    EXPECT_EQ(EvaluateSet(table, lo, 2, 1), t1);

    // At threshold 2 only the fourth day hits. The current gap of 6 already exceeds the longest
    // completed one of 3, so ChomGan stops at 0 instead of going negative. TongSoNhay stays 5, as
    // it does not depend on the threshold.
    SetMeasures t2;
    t2.Win = 1, t2.Miss = 9, t2.TyLeWinHundredths = 1000, t2.TongSoNhay = 5;
    t2.TyLeVeDeuHundredths = 300, t2.MaxThong = 1, t2.DangThong = 0, t2.MaxGan = 3;
    t2.DangGan = 6, t2.ChomGan = 0;
    EXPECT_EQ(EvaluateSet(table, lo, 2, 2), t2);
}

TEST(EvaluateSet, RunEdgeCases) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        int threshold;
        int win, maxThong, dangThong, maxGan, dangGan, chomGan;
        int64_t veDeu;
    };
    // MaxThong, MaxGan and the mean gap take completed runs only, so a history that is one single
    // run leaves all three at 0. In mmmmhmm the completed gap is 4 and the current one 2, which
    // leaves a room of 2.
    const Case cases[] = {
        {"one day hit", {1}, 1, 1, 0, 1, 0, 0, 0, 0},
        {"one day miss", {0}, 1, 0, 0, 0, 0, 1, 0, 0},
        {"every day a hit", Days("hhhhh"), 1, 5, 0, 5, 0, 0, 0, 0},
        {"every day a miss", Days("mmmm"), 1, 0, 0, 0, 0, 4, 0, 0},
        {"current run is not completed", Days("hmhhh"), 1, 4, 1, 3, 1, 0, 1, 100},
        {"oldest run counts as completed", Days("mmmhmh"), 1, 2, 1, 1, 3, 0, 3, 200},
        {"room to the longest gap", Days("mmmmhmm"), 1, 1, 1, 0, 4, 2, 2, 400},
        {"threshold 0 hits every day", {0, 0, 3, 0}, 0, 4, 0, 4, 0, 0, 0, 0},
        {"threshold 28 is never reached", {27, 27}, 28, 0, 0, 0, 0, 2, 0, 0},
        {"threshold 2 needs two prizes", {2, 1, 3, 1}, 2, 2, 1, 0, 1, 1, 0, 100},
    };
    for (const Case& c : cases) {
        const SetMeasures m = Measure(c.counts, c.threshold);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.Win, c.win);
        EXPECT_EQ(m.Miss, static_cast<int>(c.counts.size()) - c.win);
        EXPECT_EQ(m.MaxThong, c.maxThong);
        EXPECT_EQ(m.DangThong, c.dangThong);
        EXPECT_EQ(m.MaxGan, c.maxGan);
        EXPECT_EQ(m.DangGan, c.dangGan);
        EXPECT_EQ(m.ChomGan, c.chomGan);
        EXPECT_EQ(m.TyLeVeDeuHundredths, c.veDeu);
        // The newest day is either a hit or a miss, so exactly one of the two current runs is
        // above 0.
        EXPECT_TRUE((m.DangThong > 0) != (m.DangGan > 0));
    }
}

TEST(EvaluateSet, RepeatedLoCountsTwice) {
    // Both appearances on the first day count towards the total, 2 + 0 + 1 = 3, though that day is
    // one hit.
    const SetMeasures m = Measure({2, 0, 1}, 1);
    EXPECT_EQ(m.TongSoNhay, 3);
    EXPECT_EQ(Measure({2, 0, 1}, 2).Win, 1);
}

TEST(EvaluateSet, HalvesRoundUp) {
    // One hit in 32 days: 3.125% shows as 3.13%.
    std::vector<int> counts(32, 0);
    counts[0] = 1;
    EXPECT_EQ(HundredthsText(Measure(counts, 1).TyLeWinHundredths, u'.'), "3.13");
    // Completed miss runs 4,3,3,3,3,3,3,3 (25 days in 8 runs) then a hit: 3.13.
    const SetMeasures m = Measure(Days("mmmmhmmmhmmmhmmmhmmmhmmmhmmmhmmmh"), 1);
    // The closing hit matters: without it the last run would still be current, and 22 days in 7
    // runs would show 3.14.
    EXPECT_EQ(HundredthsText(m.TyLeVeDeuHundredths, u'.'), "3.13");
}

TEST(HundredthsText, RoundsExactFractionsHalfUp) {
    const struct {
        int64_t num, den;
        const char* dot;
        const char* comma;
    } cases[] = {{25, 8, "3.13", "3,13"},
                 {5, 8, "0.63", "0,63"},
                 {200, 3, "66.67", "66,67"},
                 {25, 2, "12.50", "12,50"},
                 {0, 7, "0.00", "0,00"},
                 {0, 1, "0.00", "0,00"},
                 {100, 1, "100.00", "100,00"},
                 {1, 200, "0.01", "0,01"},
                 {1, 201, "0.00", "0,00"},
                 {3, 8, "0.38", "0,38"},
                 {9999, 1000, "10.00", "10,00"},
                 {4, 1000, "0.00", "0,00"},
                 {5, 1000, "0.01", "0,01"},
                 {1234567891, 1000, "1234567.89", "1234567,89"},
                 // No double holds 1.025 or 1.005; the nearest lie below them.
                 {41, 40, "1.03", "1,03"},
                 {201, 200, "1.01", "1,01"}};
    for (const auto& c : cases) {
        // 25/8 is 312.5 hundredths and becomes 313, while 1/201 is just under half a hundredth and
        // becomes 0. 9999/1000 carries over to 10.00.
        const int64_t h = RoundedHundredths(c.num, c.den);
        EXPECT_EQ(HundredthsText(h, u'.'), c.dot) << c.num << "/" << c.den;
        EXPECT_EQ(HundredthsText(h, u','), c.comma);
    }
    EXPECT_EQ(HundredthsText(RoundedHundredths(5, 8),
                             DecimalSeparator(QLocale(QLocale::Vietnamese, QLocale::Vietnam))),
              "0,63");
}

TEST(RatioTexts, AsTheResultTableAndTheFrequencyWindowShowThem) {
    SetMeasures m;
    // 41 hits in 4000 days are 1.025%, the same value as the mean 41/40 below, so both must round
    // to 1.03.
    m.TyLeWinHundredths = RoundedHundredths(41 * 100, 4000);
    m.TyLeVeDeuHundredths = RoundedHundredths(41, 40);
    EXPECT_EQ(TyLeWinText(m, u','), "1,03%");
    EXPECT_EQ(TyLeVeDeuText(m, u','), "1,03");
    // Measures that were never filled in show as zero, not as blank text.
    EXPECT_EQ(TyLeWinText(SetMeasures{}, u'.'), "0.00%");
    EXPECT_EQ(DecimalSeparator(QLocale::c()), u'.');
}
