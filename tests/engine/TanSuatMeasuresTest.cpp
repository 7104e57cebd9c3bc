/*
 * Checks the frequency measures of a set of two-digit lô over stored draw days. The tests build
 * small lists of day records, hand them to TTanSuatMeasures and compare its answers with results
 * worked out by hand. A table of cases covers hit and miss runs, ratios and their rounding, while
 * separate tests cover how a set text is read, which stored days count and how draws are looked up
 * by date. The last kind of check runs random days through both TTanSuatMeasures and EvaluateSet
 * and requires equal measures, so an error has to be made in both to go unseen.
 */
#include "engine/NumberOrder.h"
#include "engine/SetStatistics.h"
#include "engine/TTanSuatMeasures.h"
#include "tests/support/ViewerTestDays.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <random>

using namespace viewertest;

namespace {

const DayNumber kFirst = Day(2025, 3, 1);

// Consecutive dates from kFirst; a count of -1 leaves that date without a draw.
std::vector<TKQXSRecord> DaysFromCounts(const std::vector<int>& counts) {
    std::vector<TKQXSRecord> days;
    // The date offset follows the index even when a count is skipped, so {1, 0, -1, 0, 1} gives
    // four records at offsets 0, 1, 3 and 4. A gap in the dates is kept, not closed up.
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i] >= 0)
            days.push_back(MakeDay(kFirst + static_cast<DayNumber>(i), counts[i]));
    return days;
}

std::vector<int> HitsThenMisses(int hits, int misses) {
    // The parentheses matter: braces would make a list of two numbers instead of that many ones.
    std::vector<int> counts(static_cast<size_t>(hits), 1);
    counts.insert(counts.end(), static_cast<size_t>(misses), 0);
    return counts;
}

// The detail line's values: the measures with their ratios as texts.
struct Shown {
    // Win and Miss split the draw days of the range by whether the day's count reaches the
    // threshold, so a date without a draw is in neither.
    int32_t Win = 0;
    int32_t Miss = 0;
    QString WinPercent;
    // The sum of the counts, whatever the threshold: two days of 27 under a threshold of 28 give
    // 54 with no win.
    int64_t TongNhay = 0;
    // Mean length of the miss runs that a hit has ended. The run still open at the end is left
    // out, and with no ended run the text is 0.00.
    QString TyLeVeDeu;
    // Longest run of hits already ended by a miss. The run still open at the last draw goes to
    // DangThong instead, so three hits and nothing else give 0 here and 3 there.
    int32_t MaxThong = 0;
    int32_t DangThong = 0;
    // Same split for misses: ended runs here, the open one in DangGan. A run of misses at the very
    // start counts once a hit ends it.
    int32_t MaxGan = 0;
    int32_t DangGan = 0;
    // In the cases below this equals MaxGan less DangGan, and 0 where that would be negative: 3
    // and 1 give 2, 3 and 6 give 0.
    int32_t ChomGan = 0;

    // Comparing the ratios as texts checks the rounding exactly as displayed, with no tolerance
    // for doubles.
    bool operator==(const Shown&) const = default;
};

// The default point matches the expected texts in the cases, which keeps them independent of the
// machine's locale. The values are listed in the member order of Shown, so a member added or moved
// there must be moved here too.
Shown ShownAs(const SetMeasures& m, QChar separator = u'.') {
    return {m.Win,
            m.Miss,
            TyLeWinText(m, separator),
            m.TongSoNhay,
            TyLeVeDeuText(m, separator),
            m.MaxThong,
            m.DangThong,
            m.MaxGan,
            m.DangGan,
            m.ChomGan};
}

struct StatsCase {
    // Also becomes part of the test's name, so two cases must still differ after the characters
    // that are not letters or digits turn into underscores.
    const char* name;
    std::vector<int> counts; // of the set "27" per date from kFirst; -1: no draw
    int32_t threshold;
    Shown expected;
};

Shown Stats(int32_t win, int32_t miss, const char* winPercent, int64_t tongNhay,
            const char* tyLeVeDeu, int32_t maxThong, int32_t dangThong, int32_t maxGan,
            int32_t dangGan, int32_t chomGan) {
    return {win,
            miss,
            QString::fromLatin1(winPercent),
            tongNhay,
            QString::fromLatin1(tyLeVeDeu),
            maxThong,
            dangThong,
            maxGan,
            dangGan,
            chomGan};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StatsCase& c, std::ostream* out) {
    *out << c.name;
}

class DetailedStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(DetailedStatsTest, MeasuresOverTheRange) {
    const StatsCase& c = GetParam();
    const std::vector<TKQXSRecord> days = DaysFromCounts(c.counts);
    const TTanSuatMeasures measures(days);
    // Taken from the number of counts, not of records, so dates without a draw at either end still
    // lie inside the range.
    const DayNumber last = kFirst + static_cast<DayNumber>(c.counts.size()) - 1;
    const Shown stats =
        ShownAs(measures.CalculateDetailedStats(QStringLiteral("27"), kFirst, last, c.threshold));
    EXPECT_EQ(stats, c.expected) << c.name << ": Win " << stats.Win << " Miss " << stats.Miss << " "
                                 << stats.WinPercent.toStdString() << " Tong " << stats.TongNhay
                                 << " VeDeu " << stats.TyLeVeDeu.toStdString() << " MaxThong "
                                 << stats.MaxThong << " DangThong " << stats.DangThong << " MaxGan "
                                 << stats.MaxGan << " DangGan " << stats.DangGan << " ChomGan "
                                 << stats.ChomGan;
}

// The engine example at threshold 1 hits on dates 1, 4, 5 and 9. The miss runs of 2 and 3 are
// ended, which gives the mean 2.50 and the longest 3, and the last date leaves 1 open. At
// threshold 2 only date 4 hits, ending a run of 3 and leaving 6 open.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetailedStatsTest,
    ::testing::Values(
        StatsCase{"counts 2,0,0,1,1",
                  {2, 0, 0, 1, 1},
                  1,
                  Stats(3, 2, "60.00%", 4, "2.00", 1, 2, 2, 0, 2)},
        StatsCase{"all hits", {1, 2, 1}, 1, Stats(3, 0, "100.00%", 4, "0.00", 0, 3, 0, 0, 0)},
        StatsCase{"threshold 0", {0, 1, 0}, 0, Stats(3, 0, "100.00%", 1, "0.00", 0, 3, 0, 0, 0)},
        // Were the missing date a miss day, the miss run would be 3 long.
        StatsCase{"missing day joins runs",
                  {1, 0, -1, 0, 1},
                  1,
                  Stats(2, 2, "50.00%", 2, "2.00", 1, 1, 2, 0, 2)},
        StatsCase{
            "no stored draw", {-1, -1, -1}, 1, Stats(0, 0, "0.00%", 0, "0.00", 0, 0, 0, 0, 0)},
        StatsCase{"engine example, threshold 1",
                  {1, 0, 0, 2, 1, 0, 0, 0, 1, 0},
                  1,
                  Stats(4, 6, "40.00%", 5, "2.50", 2, 0, 3, 1, 2)},
        StatsCase{"engine example, threshold 2",
                  {1, 0, 0, 2, 1, 0, 0, 0, 1, 0},
                  2,
                  Stats(1, 9, "10.00%", 5, "3.00", 1, 0, 3, 6, 0)},
        StatsCase{"1 hit of 32 rounds half up", HitsThenMisses(1, 31), 1,
                  Stats(1, 31, "3.13%", 1, "0.00", 1, 0, 0, 31, 0)},
        // 1.025 and 1.005 have no exact double; read from the nearest double
        // they would show 1.02 and 1.00.
        StatsCase{"41 hits of 4000 rounds half up", HitsThenMisses(41, 3959), 1,
                  Stats(41, 3959, "1.03%", 41, "0.00", 41, 0, 0, 3959, 0)},
        StatsCase{"mean gap 41/40 rounds half up", MissRunsClosedByHits(GapRuns(40, 41)), 1,
                  Stats(40, 41, "49.38%", 40, "1.03", 1, 1, 2, 0, 2)},
        StatsCase{"mean gap 201/200 rounds half up", MissRunsClosedByHits(GapRuns(200, 201)), 1,
                  Stats(200, 201, "49.88%", 200, "1.01", 1, 1, 2, 0, 2)},
        StatsCase{"mean gap 25/8 rounds half up", MissRunsClosedByHits({3, 3, 3, 3, 3, 3, 3, 4}), 1,
                  Stats(8, 25, "24.24%", 8, "3.13", 1, 1, 4, 0, 4)},
        StatsCase{"threshold above 27 never hits",
                  {27, 27},
                  28,
                  Stats(0, 2, "0.00%", 54, "0.00", 0, 0, 0, 2, 0)}),
    [](const ::testing::TestParamInfo<StatsCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "counts 2,0,0,1,1"
        // becomes "counts_2_0_0_1_1".
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(DetailedStatsText, UsesTheLocaleDecimalSeparator) {
    const std::vector<TKQXSRecord> days = DaysFromCounts({2, 0, 0, 1, 1});
    const Shown stats = ShownAs(
        TTanSuatMeasures(days).CalculateDetailedStats(QStringLiteral("27"), kFirst, kFirst + 4, 1),
        DecimalSeparator(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(stats.WinPercent, QStringLiteral("60,00%"));
    EXPECT_EQ(stats.TyLeVeDeu, QStringLiteral("2,00"));
}

TEST(DetailedStatsRange, StartAfterEndCountsNothing) {
    // Both dates have a draw that hits, so the zeros can only come from the reversed range.
    const std::vector<TKQXSRecord> days = DaysFromCounts({1, 1});
    const Shown stats = ShownAs(
        TTanSuatMeasures(days).CalculateDetailedStats(QStringLiteral("27"), kFirst + 1, kFirst, 1));
    EXPECT_EQ(stats, Stats(0, 0, "0.00%", 0, "0.00", 0, 0, 0, 0, 0));
}

TEST(CountSetOnDate, MatchesPiecesAsTypedText) {
    std::vector<TKQXSRecord> days{MakeDay(kFirst, 27, QStringLiteral("05")),
                                  MakeDay(kFirst + 1, 1, QStringLiteral("27"))};
    // Index 26 is the last of the 27 prizes. With one prize different, 27 is reached only if both
    // pieces of "05,06" are counted, 26 and 1.
    days[0].Prizes[26] = QStringLiteral("06");
    const TTanSuatMeasures measures(days);
    struct Case {
        const char* boLo;
        DayNumber date;
        int32_t expected;
    };
    const Case cases[] = {
        {"5,6", kFirst, 0},         // one-digit pieces never equal a two-character tail
        {"05,06", kFirst, 27},      // 26 prizes end in 05, one in 06
        {" 0 5 , 06 ", kFirst, 27}, // every space is dropped before splitting
        {"27,27", kFirst + 1, 2},   // a piece given twice counts twice
        {",27,,", kFirst + 1, 1},   // empty pieces are skipped
        {"", kFirst + 1, 0},        {"27", kFirst + 2, -1}, // no draw stored for that date
        {"27", kFirst - 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measures.CountSetOnDate(QString::fromLatin1(c.boLo), c.date), c.expected)
            << c.boLo << " on day " << c.date - kFirst;
}

TEST(CountSetOnDate, DayWithAnEmptyPrizeIsCountedOnItsOtherPrizes) {
    std::vector<TKQXSRecord> days = DaysFromCounts({2, 0});
    days[0].Prizes[0].clear(); // the special prize, one of the two ending in 27
    const TTanSuatMeasures measures(days);
    EXPECT_EQ(measures.CountSetOnDate(QStringLiteral("27"), kFirst), 1);
    const SetMeasures stats =
        measures.CalculateDetailedStats(QStringLiteral("27"), kFirst, kFirst + 1, 1);
    // The day with the cleared prize still counts as a draw day; only its total drops from 2 to 1.
    EXPECT_EQ(stats.Win + stats.Miss, 2);
    EXPECT_EQ(stats.TongSoNhay, 1);
}

TEST(CountSetOnDate, FirstStoredDayOfADateInListOrderWhateverTheListOrder) {
    // Out of date order, a date stored twice, and a day without a date.
    std::vector<TKQXSRecord> days{MakeDay(kFirst + 2, 3), MakeDay(kFirst, 1),
                                  MakeDay(kFirst + 2, 9), MakeDay(0, 5), MakeDay(kFirst + 1, 2)};
    const TTanSuatMeasures measures(days);
    EXPECT_EQ(measures.CountSetOnDate(QStringLiteral("27"), kFirst), 1);
    EXPECT_EQ(measures.CountSetOnDate(QStringLiteral("27"), kFirst + 1), 2);
    EXPECT_EQ(measures.CountSetOnDate(QStringLiteral("27"), kFirst + 2), 3);
    // The record without a date is not found even when its own value 0 is asked for.
    EXPECT_EQ(measures.CountSetOnDate(QStringLiteral("27"), 0), -1);
    const SetMeasures stats =
        measures.CalculateDetailedStats(QStringLiteral("27"), kFirst, kFirst + 2, 2);
    EXPECT_EQ(stats.Win + stats.Miss, 3); // each date once
    // 1 + 2 + 3: taking the second record of the repeated date would give 12.
    EXPECT_EQ(stats.TongSoNhay, 6);
}

// Days whose prizes end in random lô, half of them among the first 12 of the
// number order, so that sets hit, miss and repeat lô on a day.
std::vector<TKQXSRecord> RandomDays(int count, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(0, 99);
    std::uniform_int_distribution<int> favoured(0, 11);
    std::bernoulli_distribution pickFavoured(0.5);
    std::vector<TKQXSRecord> days;
    for (int i = 0; i < count; ++i) {
        TKQXSRecord day = MakeDay(kFirst + static_cast<DayNumber>(i));
        for (int p = 0; p < kPrizeCount; ++p) {
            const int lo = pickFavoured(rng) ? kNumberOrder[favoured(rng)] : any(rng);
            // Zeros fill the prize up to its own length, and the lô takes the last two places: a
            // five-digit prize gets three zeros first. This needs prize lengths of at least 2.
            day.Prizes[static_cast<size_t>(p)] =
                QString(kPrizeDigits[static_cast<size_t>(p)] - 2, QLatin1Char('0')) + LoText(lo);
        }
        days.push_back(day);
    }
    return days;
}

// The day table a statistics run reads for these days.
DayTable TableOf(const std::vector<TKQXSRecord>& days) {
    // Rows follow the list position and ignore the dates, so the days must come in date order for
    // the runs to match.
    DayTable table(static_cast<int>(days.size()));
    for (int d = 0; d < table.days(); ++d)
        for (const QString& prize : days[static_cast<size_t>(d)].Prizes)
            ++table.row(d)[TKQXSRecord::LoOfPrize(prize)];
    return table;
}

// On the same days the frequency window and the statistics' plain evaluation
// give the same measures, whatever the set, threshold and range.
TEST(DetailedStatsAgree, WithThePlainEvaluationOnRandomDays) {
    // The fixed seed repeats the same days on each run with one standard library; another
    // library's distributions may draw different ones from it.
    std::mt19937 rng(4343);
    const std::vector<TKQXSRecord> all = RandomDays(300, rng);
    const TTanSuatMeasures measures(all);
    std::uniform_int_distribution<int> position(0, 99);
    std::uniform_int_distribution<int> day(0, 299);
    for (int trial = 0; trial < 200; ++trial) {
        // As 5 and 4 share no factor, the 200 trials meet each pair of size and threshold ten
        // times. Odd trials, and so thresholds 1 and 3, draw from the 12 favoured lô.
        const int k = 1 + trial % 5;
        const int threshold = trial % 4;
        int lo[kMaxSetSize];
        QStringList texts;
        for (int i = 0; i < k; ++i) {
            // Draws again until the lô is new to the set, since a repeated piece would count
            // twice. At most four are taken before, so 12 candidates are enough for the loop to
            // end.
            do {
                lo[i] = kNumberOrder[position(rng) % (trial % 2 ? 12 : 100)];
            } while (std::find(lo, lo + i, lo[i]) != lo + i);
            texts.append(LoText(lo[i]));
        }
        int first = day(rng);
        int last = day(rng);
        if (first > last)
            std::swap(first, last);
        SCOPED_TRACE(testing::Message() << texts.join(',').toStdString() << " T=" << threshold
                                        << " days " << first << ".." << last);
        // An offset serves as both index and date because RandomDays stores one day per date
        // without gaps. The end of the slice is exclusive, hence the extra 1.
        const std::vector<TKQXSRecord> range(all.begin() + first, all.begin() + last + 1);
        EXPECT_EQ(measures.CalculateDetailedStats(texts.join(','), kFirst + first, kFirst + last,
                                                  threshold),
                  EvaluateSet(TableOf(range), lo, k, threshold));
    }
}

TEST(DrawLookUps, CountDrawsInRangeAndFindStartDateByDrawCount) {
    // Draws on 1, 2, 3, 5 and 6 March; none on the 4th.
    const std::vector<TKQXSRecord> days = DaysFromCounts({0, 0, 0, -1, 0, 0});
    const TTanSuatMeasures measures(days);
    const DayNumber m1 = kFirst, m2 = kFirst + 1, m3 = kFirst + 2, m4 = kFirst + 3, m6 = kFirst + 5;

    EXPECT_EQ(measures.CountDrawsInRange(m1, m6), 5);
    EXPECT_EQ(measures.CountDrawsInRange(m3, m6 - 1), 2);
    EXPECT_EQ(measures.CountDrawsInRange(m4, m4), 0);
    EXPECT_EQ(measures.CountDrawsInRange(m6, m1), 0);

    struct Case {
        DayNumber end;
        int32_t n;
        DayNumber expected;
    };
    // The search goes back from the end date and counts stored draws, not calendar days: three
    // draws back from the 6th is the 3rd, since the 4th has none. An n of 0 or less returns the
    // end date.
    const Case cases[] = {
        {m6, 1, m6},         {m6, 3, m3}, // 6, 5, 3
        {m4, 2, m2},                      // draws on or before the 4th: 3, 2, 1
        {m6, 10, m1},                     // fewer than n: the oldest
        {m1 - 2, 2, m1 - 2},              // none on or before end: end itself
        {m6, 0, m6},         {m6, -1, m6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measures.FindStartDateByDrawCount(c.end, c.n), c.expected)
            << "end " << c.end - kFirst << " n " << c.n;

    const std::vector<TKQXSRecord> none;
    EXPECT_EQ(TTanSuatMeasures(none).FindStartDateByDrawCount(m6, 3), m6);
    EXPECT_EQ(TTanSuatMeasures(none).CountDrawsInRange(m1, m6), 0);
}

} // namespace
