// Rules behind the main window, tested without a window.
#include "application/NumberInput.h"
#include "application/RunRequest.h"
#include "application/RunText.h"
#include "application/SetTools.h"
#include "application/TitleSort.h"

#include <gtest/gtest.h>

namespace {
// Compares the results of plain functions for run times, combination counts, percentages, typed
// integers, lô lists, hit counts and row order with fixed values. The tests share no mutable
// state, so they can run in any order. A locale is passed in wherever number texts depend on it:
// the combination total takes one for its grouping, and title sorting reads cell texts such as
// "9,50%" through this one.
const QLocale kVietnamese(QLocale::Vietnamese, QLocale::Vietnam);
}

// Once a larger unit appears, the smaller ones stay even at zero: 7200 gives "2 giờ 0 phút 0
// giây". 3661 splits into 3600 + 60 + 1.
TEST(FormatElapsedTime, PicksTheLargestUnit) {
    const std::pair<int, const char*> cases[] = {{0, "0 giây"},
                                                 {59, "59 giây"},
                                                 {60, "1 phút 0 giây"},
                                                 {125, "2 phút 5 giây"},
                                                 {3661, "1 giờ 1 phút 1 giây"},
                                                 {7200, "2 giờ 0 phút 0 giây"}};
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(FormatElapsedTime(seconds), QString::fromUtf8(expected)) << seconds;
}

// Text that is no number gives "0/0", while a number outside 1 to 10 gives "Không hợp lệ". Blanks
// around the number are ignored, so " 3 " gives C(100,3) = 161.700.
TEST(TotalCombinationsText, LabelForTheTypedSetSize) {
    const QLocale dotGrouping(QLocale::German, QLocale::Germany);
    const struct {
        const char* typed;
        const char* label;
    } cases[] = {{"", "0/0"},           {"   ", "0/0"},         {"abc", "0/0"},
                 {"0", "Không hợp lệ"}, {"11", "Không hợp lệ"}, {"-3", "Không hợp lệ"},
                 {"2", "0/4.950"},      {" 3 ", "0/161.700"},   {"10", "0/17.310.309.456.440"}};
    for (const auto& c : cases)
        EXPECT_EQ(TotalCombinationsText(QString::fromUtf8(c.typed), dotGrouping),
                  QString::fromUtf8(c.label))
            << c.typed;
}

TEST(ProgressPercent, RoundsHalfToEvenWithinTheRange) {
    EXPECT_EQ(ProgressPercent(0, 100), 0);
    EXPECT_EQ(ProgressPercent(1, 200), 0); // 0.5 -> 0
    EXPECT_EQ(ProgressPercent(3, 200), 2); // 1.5 -> 2
    EXPECT_EQ(ProgressPercent(5, 200), 2); // 2.5 -> 2
    EXPECT_EQ(ProgressPercent(100, 100), 100);
    // A total of zero must yield 0 rather than divide by it.
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}

TEST(ParseInt32Exact, AcceptsOnlyASignedDecimalNumber) {
    EXPECT_EQ(ParseInt32Exact(QStringLiteral("42")), 42);
    EXPECT_EQ(ParseInt32Exact(QStringLiteral("-7")), -7);
    EXPECT_EQ(ParseInt32Exact(QStringLiteral("+7")), 7);
    EXPECT_EQ(ParseInt32Exact(QStringLiteral("2147483647")), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int, so the literal
    // could not simply be negated as one.
    EXPECT_EQ(ParseInt32Exact(QStringLiteral("-2147483648")), -2147483647 - 1);
    // Blanks are refused here, as are one step past the 32-bit maximum and a digit that is not
    // ASCII. ReadInteger below is the lenient one that drops surrounding blanks.
    for (const char* bad : {"", "-", "4 ", " 4", "2147483648", "0x10", "1.5", "٣"})
        EXPECT_FALSE(ParseInt32Exact(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(ReadInteger(QStringLiteral(" 12\t")), 12);
}

// Spaces vanish even inside a piece (" 1 2 " becomes "12"), but a line break between digits stays
// and does not split. A trailing comma leaves an empty last piece, whereas a wholly blank memo has
// no pieces at all.
TEST(MemoPieces, SplitsOnlyAtCommas) {
    EXPECT_EQ(MemoPieces(QStringLiteral("12,13,")), (QStringList{"12", "13", ""}));
    EXPECT_TRUE(MemoPieces(QStringLiteral("  \n ")).isEmpty());
    EXPECT_EQ(MemoPieces(QStringLiteral("12\n13")), (QStringList{"12\n13"}));
    EXPECT_EQ(MemoPieces(QStringLiteral(" 1 2 , 3")), (QStringList{"12", "3"}));
}

TEST(FilterLo, TakesTheFirstDistinctLoOfTheSetsInOrder) {
    const QStringList sets = {QStringLiteral("98,45,58,83"), QStringLiteral("45,02,38,47")};
    // The second 45 is skipped, so the six are the four of the first set followed by 02 and 38.
    // Without the limit 47 would make seven.
    EXPECT_EQ(FilterLo(sets, 6).join(", "), QStringLiteral("98, 45, 58, 83, 02, 38"));
    EXPECT_EQ(FilterLo(sets, 100).size(), 7);
    EXPECT_TRUE(FilterLo(sets, 0).isEmpty());
    // A one-digit or three-digit piece is passed over here, not padded or cut, so "5" does not
    // become "05" as it does in SortLo.
    EXPECT_EQ(FilterLo({QStringLiteral(" "), QStringLiteral("5,07, 123")}, 10),
              (QStringList{"07"}));
}

TEST(SortLo, KeepsDuplicatesAndDropsWhatIsNoLo) {
    // "5" is padded to "05" and kept beside the typed "05". "x" and "120" are dropped, and both
    // 37s survive.
    const LoSortResult sorted = SortLo(QStringLiteral("37, 5, 05,x, 120,37"));
    EXPECT_EQ(sorted.outcome, LoSortResult::Sorted);
    EXPECT_EQ(sorted.text, QStringLiteral("05, 05, 37, 37"));
    EXPECT_EQ(SortLo(QStringLiteral("  ")).outcome, LoSortResult::EmptyMemo);
    // The line break keeps "12\n13" as one piece that is no lô, so the outcome differs from that
    // of a blank memo.
    EXPECT_EQ(SortLo(QStringLiteral("12\n13")).outcome, LoSortResult::NoValidNumber);
}

TEST(CheckHits, CountsOneHitPerPrizeAndEveryPiece) {
    TKQXSRecord day;
    day.NgayDate = 100;
    // The filler ends in 99, which no memo below asks for, so the hits come from the four prizes
    // set next.
    for (QString& prize : day.Prizes)
        prize = QStringLiteral("11199");
    day.Prizes[0] = QStringLiteral("12327");
    day.Prizes[1] = QStringLiteral("00027");
    day.Prizes[23] = QStringLiteral("05");
    // A one-digit prize counts as its padded form: the memo "07" hits this "7".
    day.Prizes[26] = QStringLiteral("7");
    // Copied after the prizes are set, so both days hold the same numbers. Falling back to day 90
    // for the query of day 95 would therefore show hits instead of the "no result yet" caption.
    TKQXSRecord earlier = day;
    earlier.NgayDate = 90;
    const std::vector<TKQXSRecord> days = {earlier, day};

    struct Case {
        const char* memo;
        DayNumber day;
        const char* caption;
    } cases[] = {
        {"27, 05", 100, "Số Nháy Trúng: 3/2 Lô."},       {"07", 100, "Số Nháy Trúng: 1/1 Lô."},
        {"12,13,", 100, "Số Nháy Trúng: 0/3 Lô."},       {"", 100, "Số Nháy Trúng: 0/0 Lô."},
        {"27\n05", 100, "Số Nháy Trúng: 0/1 Lô."},       {"27,27", 100, "Số Nháy Trúng: 2/2 Lô."},
        {"27", 101, "Chưa Có Kết Quả, Số Lượng:1 Lô"},   // later than the newest day
        {"27, x", 95, "Chưa Có Kết Quả, Số Lượng:2 Lô"}, // between two stored days
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitCaption(CheckHits(QString::fromUtf8(c.memo), c.day, days)),
                  QString::fromUtf8(c.caption))
            << c.memo;
}

TEST(TitleSort, ComparesPercentTextsAsNumbersInTheLocale) {
    ResultRow a, b;
    a.STT = 1;
    a.TyLeWin = QStringLiteral("10,00%");
    b.STT = 2;
    b.TyLeWin = QStringLiteral("9,50%");
    std::vector<ResultRow> rows = {a, b};
    SortRowsForTitle(rows, ResultSlot::TyLeWin, +1, kVietnamese);
    EXPECT_EQ(rows[0].TyLeWin, QStringLiteral("9,50%"));
    // STT is renumbered after the sort: this row came in with 2.
    EXPECT_EQ(rows[0].STT, 1);
    EXPECT_EQ(rows[1].STT, 2);
}

TEST(TitleSort, ComparesSetTextsByCodeIgnoringOnlyAsciiCase) {
    ResultRow a, b;
    a.BoLo = QStringLiteral("01,02");
    b.BoLo = QStringLiteral("01,02,03");
    EXPECT_LT(CompareForTitle(a, b, ResultSlot::BoLo, +1, kVietnamese), 0); // a prefix comes first
    a.BoLo = QStringLiteral("ab");
    b.BoLo = QStringLiteral("AB");
    a.STT = 5;
    b.STT = 3;
    // The direction does not reverse the tie-break: even with -1, STT 5 comes after STT 3.
    EXPECT_GT(CompareForTitle(a, b, ResultSlot::BoLo, -1, kVietnamese),
              0); // equal: the smaller STT first
}

TEST(TitleSort, EqualValuesKeepThePreviousOrderInBothDirections) {
    std::vector<ResultRow> rows(6);
    const int wins[] = {3, 5, 3, 5, 1, 3};
    for (int i = 0; i < 6; ++i) {
        rows[i].STT = i + 1;
        rows[i].Win = wins[i];
        // The set text records the starting index, which stays readable after STT has been
        // renumbered.
        rows[i].BoLo = QString::number(i);
    }
    SortRowsForTitle(rows, ResultSlot::Win, -1, kVietnamese);
    QStringList order;
    for (const ResultRow& row : rows)
        order.append(row.BoLo);
    // The wins 5, 5, 3, 3, 3, 1 come from starting rows 1, 3, 0, 2, 5, 4, so equal wins keep their
    // earlier order.
    EXPECT_EQ(order, (QStringList{"1", "3", "0", "2", "5", "4"}));
    SortRowsForTitle(rows, ResultSlot::Win, +1, kVietnamese);
    order.clear();
    for (const ResultRow& row : rows)
        order.append(row.BoLo);
    // Sorting the already sorted rows the other way moves the groups but not the rows inside them:
    // 0, 2, 5 stay in that order.
    EXPECT_EQ(order, (QStringList{"4", "0", "2", "5", "1", "3"}));
    EXPECT_EQ(rows.back().STT, 6);
}
