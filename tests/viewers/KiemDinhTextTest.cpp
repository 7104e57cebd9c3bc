// The backtest window's rules without a window: its input check, opening
// range, summary texts, chart curves, table model and row copy.
#include "application/KiemDinhText.h"
#include "application/KiemDinhCurves.h"
#include "application/KiemDinhInputs.h"
#include "engine/BacktestChance.h"
#include "tests/support/ViewerTestDays.h"
#include "ui/viewers/KiemDinhTableModel.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace viewertest;

namespace {

// Checks the code behind the backtest window without opening one, from the text typed into its
// inputs to the rows of its day table. Inputs go through CheckKiemDinhInputs, which yields either
// the first fault or the settings of a run; summaries and days built by hand then go to the
// functions that word, add up and tabulate them. No backtest is run here, so each expected figure
// can be worked out from the numbers in the test. The tests share no changing state and can run in
// any order. Random trials use fixed seeds, so a failure repeats.
const QLocale kVietnamese(QLocale::Vietnamese, QLocale::Vietnam);

// A set of inputs that passes the check, so that a test can spoil one field and know the fault
// comes from it. The measure and the order keep their defaults, which must pass too: the case with
// order = -1 is expected to fail at Order, not at Measure before it.
KiemDinhInputTexts ValidInputs() {
    KiemDinhInputTexts in;
    in.from = Day(2025, 1, 1);
    in.to = Day(2025, 12, 31);
    in.top = QStringLiteral("10");
    in.days = QStringLiteral("30");
    in.k = QStringLiteral("4");
    in.threshold = QStringLiteral("1");
    return in;
}

// Builds one day's outcome from its hits and its mean hits by chance. The day always has 10 rows
// and its chance is expected / 10, so the two agree: 1.5 expected hits mean a chance of 0.15 for
// each row. A test drawing random hits must therefore draw them out of 10.
BacktestDay DayOutcome(DayNumber date, int hits, double expected,
                       std::vector<BacktestHit> hitSets = {}) {
    BacktestDay day;
    day.date = date;
    day.rows = 10;
    day.hits = hits;
    day.expected = expected;
    day.chance = expected / 10;
    day.hitSets = std::move(hitSets);
    return day;
}

} // namespace

// Each case spoils valid inputs and names the one field and message that must come back. The cases
// follow the order of checking: range, sets per day, days, k, threshold, measure, order. Two cases
// spoil two fields at once, and there the earlier field has to win.
TEST(KiemDinhInputs, ChecksInTheOrderOfTheControls) {
    struct Case {
        std::function<void(KiemDinhInputTexts&)> change;
        KiemDinhField field;
        const char* message;
    };
    // The shared message for text that is there but does not read as an int. Blank text gets the
    // field's own "please enter" message, and a number out of bounds gets its range message. So "
    // \t" counts as empty, "1 " is refused for its trailing space, and 99999999999, too big for 32
    // bits, lands here and not in the 1 to 10 message.
    const char* checkInputs = "Vui lòng kiểm tra lại các thông số nhập vào!";
    const Case cases[] = {
        // The first fault wins: a reversed range before an empty R.
        {[](auto& in) { in.from = in.to + 1, in.top.clear(); }, KiemDinhField::Range,
         "Ngày bắt đầu không được sau ngày kết thúc!"},
        {[](auto& in) { in.top = QStringLiteral(" \t"); }, KiemDinhField::Top,
         "Vui lòng nhập số bộ lấy mỗi ngày!"},
        {[](auto& in) { in.top = QStringLiteral("1 "); }, KiemDinhField::Top, checkInputs},
        {[](auto& in) { in.top = QStringLiteral("0"); }, KiemDinhField::Top,
         "Số bộ lấy mỗi ngày phải từ 1 đến 500!"},
        {[](auto& in) { in.top = QStringLiteral("501"), in.k.clear(); }, KiemDinhField::Top,
         "Số bộ lấy mỗi ngày phải từ 1 đến 500!"},
        {[](auto& in) { in.days.clear(); }, KiemDinhField::Days, "Vui lòng nhập số ngày thống kê!"},
        {[](auto& in) { in.days = QStringLiteral("3x"); }, KiemDinhField::Days, checkInputs},
        {[](auto& in) { in.days = QStringLiteral("0"); }, KiemDinhField::Days,
         "Số ngày thống kê phải lớn hơn 0!"},
        {[](auto& in) { in.k.clear(); }, KiemDinhField::K, "Vui lòng nhập số lô trên 1 bộ!"},
        {[](auto& in) { in.k = QStringLiteral("99999999999"); }, KiemDinhField::K, checkInputs},
        {[](auto& in) { in.k = QStringLiteral("11"); }, KiemDinhField::K,
         "Số lô trên 1 bộ phải từ 1 đến 10!"},
        {[](auto& in) { in.k = QStringLiteral("0"); }, KiemDinhField::K,
         "Số lô trên 1 bộ phải từ 1 đến 10!"},
        {[](auto& in) { in.threshold.clear(); }, KiemDinhField::Threshold,
         "Vui lòng nhập số nháy xác định trúng!"},
        {[](auto& in) { in.threshold = QStringLiteral("-"); }, KiemDinhField::Threshold,
         checkInputs},
        {[](auto& in) { in.measure = -1; }, KiemDinhField::Measure, "Vui lòng chọn kiểu thống kê!"},
        {[](auto& in) { in.order = -1; }, KiemDinhField::Order, "Vui lòng chọn kiểu sắp xếp!"},
    };
    for (const Case& c : cases) {
        // Fresh valid inputs for each case, so that no earlier change carries over. A leftover
        // fault in an earlier field would hide the one under test.
        KiemDinhInputTexts in = ValidInputs();
        c.change(in);
        const KiemDinhCheck check = CheckKiemDinhInputs(in);
        EXPECT_EQ(check.field, c.field) << c.message;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    }
}

TEST(KiemDinhInputs, PassingInputsGiveTheBacktestSettings) {
    KiemDinhInputTexts in = ValidInputs();
    // 500 is the highest count allowed; the cases above refuse 501.
    in.top = QStringLiteral("500");
    in.days = QStringLiteral("45");
    in.k = QStringLiteral("3");
    in.threshold = QStringLiteral("0"); // any threshold passes, as in the main window
    in.measure = 4;                     // Chớm Gan
    in.order = 1;                       // ascending
    in.from = in.to;                    // a one-day range
    const KiemDinhCheck check = CheckKiemDinhInputs(in);
    // Stops the test here when the check fails, since the settings are meaningful only for inputs
    // that passed.
    ASSERT_EQ(check.field, KiemDinhField::None) << check.message.toStdString();
    EXPECT_EQ(check.settings.from, in.to);
    EXPECT_EQ(check.settings.to, in.to);
    EXPECT_EQ(check.settings.top, 500);
    EXPECT_EQ(check.settings.days, 45);
    EXPECT_EQ(check.settings.run.k, 3);
    EXPECT_EQ(check.settings.run.threshold, 0);
    EXPECT_EQ(check.settings.run.sortSlot, ResultSlot::ChomGan);
    // The order's index becomes a sign: 1, ascending, gives +1, and 0, descending, gives -1. The
    // second check below covers the other sign and a second measure, so a constant result cannot
    // pass.
    EXPECT_EQ(check.settings.run.sortDirection, 1);
    in.measure = 1;
    in.order = 0;
    const KiemDinhCheck other = CheckKiemDinhInputs(in);
    EXPECT_EQ(other.settings.run.sortSlot, ResultSlot::Win); // Số ngày về
    EXPECT_EQ(other.settings.run.sortDirection, -1);
}

TEST(KiemDinhInputs, OpeningRangeEndsAtTheChosenDay) {
    // 400 stored days from 2024-01-01, out of order, with a repeat and an
    // undated record.
    std::vector<DayNumber> stored;
    const DayNumber first = Day(2024, 1, 1);
    for (int i = 399; i >= 0; --i)
        stored.push_back(first + i);
    stored.push_back(first + 7);
    // The undated record is the number 0, smaller than any real day. If it counted as a day, the
    // range for first + 99, which takes every stored day there is, would start at 0 and not at
    // first.
    stored.push_back(0);
    const DayNumber last = first + 399;
    struct Case {
        DayNumber chosen;
        BacktestRange range;
    };
    // A range holds 365 stored days with both ends counted, so it starts 364 before its end. For
    // first + 380 that is 380 - 364 = 16, hence first + 16. The chosen day need not be stored
    // itself: last + 100 falls back to last.
    const Case cases[] = {
        // Today, after the newest stored day: the last 365 stored days.
        {last + 100, {last - 364, last}},
        {last, {last - 364, last}},
        // An earlier chosen day: the range ends there.
        {first + 380, {first + 16, first + 380}},
        // Fewer than 365 stored days up to the chosen day: all of them.
        {first + 99, {first, first + 99}},
        // Before every stored day: the newest ones, as with no chosen day.
        {first - 5, {last - 364, last}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningRange(stored, c.chosen), c.range) << c.chosen;
}

TEST(KiemDinhInputs, OpeningRangeSkipsGapsInTheStoredDays) {
    // Every other day stored: 365 stored days span 729 calendar days.
    std::vector<DayNumber> stored;
    const DayNumber first = Day(2020, 1, 1);
    for (int i = 0; i < 500; ++i)
        stored.push_back(first + 2 * i);
    // The chosen day is the one after the newest stored day, and is not stored. The range must end
    // on stored day number 499 and start on number 135, which are first + 998 and first + 270: 729
    // calendar days. Counting back 364 calendar days would give a range about half as long.
    const BacktestRange range = OpeningRange(stored, first + 2 * 499 + 1);
    EXPECT_EQ(range.to, first + 2 * 499);
    EXPECT_EQ(range.from, first + 2 * (499 - 364));
}

TEST(KiemDinhText, SummaryLinesInTheLocale) {
    // The summary is filled by hand, so its counts need not add up: 1234 + 3 + 1 + 30 is 1268, not
    // the 1461 calendar days. The test is about wording and number format alone.
    BacktestSummary s;
    s.calendarDays = 1461;
    s.evaluated = 1234;
    s.notStored = 3;
    s.unusable = 1;
    s.shortHistory = 30;
    s.hits = 12345;
    // A large mean is shown without decimals, here 9.876, while a small one keeps two, as the 2.50
    // in a later test shows.
    s.expected = 9876.125;
    s.ratio = 1.25;
    // Both ends are exact in binary and lie halfway between two shown values, so they pin the
    // rounding: 1.125 shows as 1,13 and 1.375 as 1,38.
    s.interval = {1.125, 1.375, true};
    s.daysWithHit = 1200;
    s.shareWithHit = 1200.0 / 1234;
    // Just under 1, yet shown as 100,00% after rounding to two decimals.
    s.randomListShare = 0.99996;
    s.sameSetsShare = 0.9;
    // A share that is not exact gets the note "(ước lượng)" after its percentage.
    s.sameSetsExact = false;
    BacktestSettings settings;
    settings.from = Day(2021, 1, 1);
    settings.to = Day(2024, 12, 31);
    settings.days = 1000;
    settings.top = 10;
    settings.run.k = 4;
    settings.run.threshold = 2;
    settings.run.sortSlot = ResultSlot::TyLeVeDeu;
    settings.run.sortDirection = 1;
    // The order of the lines is part of what is checked. The window's tests read the short-history
    // line by its place, index 6, so a line added or moved before it has to be followed there. No
    // line for days not run appears, as none was set.
    const std::vector<SummaryLine> expected = {
        {"Kết luận:", "các bộ được chọn trúng nhiều hơn chọn ngẫu nhiên, và không phải do may rủi"},
        {"Khoảng kiểm định:", "01/01/2021 - 31/12/2024 (1.461 ngày)"},
        {"Thiết lập:",
         "1.000 ngày, 4 lô/bộ, trúng từ 2 nháy, Tỷ lệ ra đều tăng dần, 10 bộ mỗi ngày"},
        {"Số ngày đã xét:", "1.234"},
        {"Ngày không có kết quả:", "3"},
        {"Ngày kết quả thiếu giải:", "1"},
        {"Ngày thiếu 1.000 ngày dữ liệu trước đó:", "30"},
        {"Số lần trúng:",
         "Các bộ được chọn trúng 12.345 lần; chọn ngẫu nhiên thì trung bình 9.876 lần"},
        {"Tỷ lệ so với ngẫu nhiên:", "1,25 (95 % chắc trong khoảng 1,13–1,38)"},
        {"Ngày có ít nhất 1 bộ trúng:",
         "1.200 ngày (97,24%); nếu đổi lô của chính các bộ này một cách ngẫu nhiên: 90,00% "
         "(ước lượng)"},
        {"Để tham khảo:",
         "10 bộ chọn hoàn toàn ngẫu nhiên thì 100,00% số ngày có bộ trúng. Số này cao hơn vì "
         "các bộ ngẫu nhiên ít chung lô với nhau, còn các bộ đứng đầu thường chung nhiều lô; "
         "nên không dùng nó để so."},
    };
    const std::vector<SummaryLine> lines = KiemDinhSummary(s, settings, kVietnamese);
    // The loop below reads both lists by the same index, so a difference in length must end the
    // test first.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i])
            << lines[i].caption.toStdString() << " | " << lines[i].value.toStdString();

    // Results whose inputs have changed since name theirs the same way.
    EXPECT_EQ(EarlierResultsNote(settings, kVietnamese),
              QStringLiteral("Kết quả bên dưới là của lần kiểm định trước (01/01/2021 - "
                             "31/12/2024; 1.000 ngày, 4 lô/bộ, trúng từ 2 nháy, Tỷ lệ ra đều tăng "
                             "dần, 10 bộ mỗi ngày), không phải của thiết lập đang nhập. Bấm "
                             "\"Bắt đầu Kiểm định\" để kiểm định thiết lập đang nhập."));
}

// The random sets' share is compared with the fair figure only when it shows
// higher than it.
TEST(KiemDinhText, TheReferenceComparesOnlyAHigherFigure) {
    struct Case {
        double randomList, sameSets;
        bool compared;
    };
    const QString plain =
        QStringLiteral("10 bộ chọn hoàn toàn ngẫu nhiên thì %1 số ngày có bộ trúng.");
    // Comparing means the text says the random sets' figure is higher, and it goes by the shown
    // figures. 0.99996 against 0.9 reads 100,00% against 90,00%, so it is compared. 1.0 against
    // 0.99999 is higher as a number, but both read 100,00%, so saying "higher" would puzzle the
    // reader.
    for (const Case& c : {Case{0.99996, 0.9, true}, Case{0.99996, 1.0, false},
                          Case{1.0, 0.99999, false}, Case{0.5, 0.6, false}}) {
        BacktestSummary s;
        s.randomListShare = c.randomList;
        s.sameSetsShare = c.sameSets;
        BacktestSettings settings;
        settings.top = 10;
        QString reference;
        for (const SummaryLine& line : KiemDinhSummary(s, settings, kVietnamese))
            if (line.caption == QStringLiteral("Để tham khảo:"))
                reference = line.value;
        const QString shown = PercentText(c.randomList, kVietnamese);
        // This also catches a summary without the reference line: the text would then be empty and
        // the next check alone would pass for each case that expects no comparison.
        EXPECT_TRUE(reference.startsWith(plain.arg(shown))) << reference.toStdString();
        EXPECT_EQ(reference.contains(QStringLiteral("cao hơn")), c.compared)
            << reference.toStdString();
    }
}

TEST(KiemDinhText, GroupedTwoDecimals) {
    struct Case {
        double value;
        const char* vietnamese;
        const char* c;
    };
    // 999.999 has to be rounded before it is grouped, or the thousands mark would be lost: it
    // reads 1.000,00. 0.625 and 2441.625 are exact halves in binary and must go up. Qt's C locale
    // leaves group marks out by default, so the function has to ask for them itself to give
    // 1,000.00.
    const Case cases[] = {{0, "0,00", "0.00"},
                          {0.625, "0,63", "0.63"},
                          {999.999, "1.000,00", "1,000.00"},
                          {2441.625, "2.441,63", "2,441.63"},
                          {1234567.5, "1.234.567,50", "1,234,567.50"},
                          {-1234.5, "-1.234,50", "-1,234.50"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GroupedTwoDecimals(c.value, kVietnamese), QString::fromUtf8(c.vietnamese));
        EXPECT_EQ(GroupedTwoDecimals(c.value, QLocale::c()), QString::fromUtf8(c.c));
    }
}

TEST(KiemDinhText, SummaryOfAStoppedOrEmptyBacktest) {
    BacktestSettings settings;
    settings.from = Day(2025, 1, 1);
    settings.to = Day(2025, 1, 10);
    BacktestSummary s;
    s.calendarDays = 10;
    s.evaluated = 0;
    s.notRun = 4;
    // NaN is how the summary says there is no ratio, because chance expects no hits to divide by.
    // The text must put this in words and print no number.
    s.ratio = std::nan("");
    auto valueOf = [](const std::vector<SummaryLine>& lines, const char* caption) {
        for (const SummaryLine& line : lines)
            if (line.caption == QString::fromUtf8(caption))
                return line.value;
        return QStringLiteral("<none>");
    };
    std::vector<SummaryLine> lines = KiemDinhSummary(s, settings, QLocale::c());
    EXPECT_EQ(valueOf(lines, "Ngày chưa xét (đã dừng):"), QStringLiteral("4"));
    EXPECT_EQ(valueOf(lines, "Tỷ lệ so với ngẫu nhiên:"),
              QStringLiteral("không tính được: chọn ngẫu nhiên không trúng lần nào"));
    // With no day evaluated this verdict comes first, whatever the ratio and the interval hold.
    EXPECT_EQ(valueOf(lines, "Kết luận:"), QStringLiteral("chưa có ngày nào được xét"));

    // The three other verdicts.
    s.evaluated = 3;
    s.notRun = 0;
    s.ratio = 0.5;
    // An interval without an upper bound: the flag is false and the high end infinite. The ratio
    // line must then give only the low end, "từ 0.00 trở lên", and the verdict is that there are
    // too few days.
    s.interval = {0, std::numeric_limits<double>::infinity(), false};
    lines = KiemDinhSummary(s, settings, QLocale::c());
    EXPECT_EQ(valueOf(lines, "Ngày chưa xét (đã dừng):"), QStringLiteral("<none>"));
    EXPECT_EQ(valueOf(lines, "Tỷ lệ so với ngẫu nhiên:"),
              QStringLiteral("0.50 (95 % chắc từ 0.00 trở lên)"));
    EXPECT_EQ(valueOf(lines, "Kết luận:"), QStringLiteral("quá ít ngày để so với chọn ngẫu nhiên"));
    // A small mean count keeps its decimals.
    s.expected = 2.5;
    s.hits = 3;
    EXPECT_EQ(valueOf(KiemDinhSummary(s, settings, QLocale::c()), "Số lần trúng:"),
              QStringLiteral("Các bộ được chọn trúng 3 lần; chọn ngẫu nhiên thì trung bình "
                             "2.50 lần"));
    // The whole interval lies below 1, so the sets hit less often than chance, and not by luck.
    s.interval = {0.25, 0.75, true};
    EXPECT_EQ(valueOf(KiemDinhSummary(s, settings, QLocale::c()), "Kết luận:"),
              QStringLiteral("các bộ được chọn trúng ít hơn chọn ngẫu nhiên, "
                             "và không phải do may rủi"));
    // The high end is exactly 1. An interval that touches 1 still holds it, so the verdict is no
    // difference from chance.
    s.interval = {0.25, 1.0, true};
    EXPECT_EQ(valueOf(KiemDinhSummary(s, settings, QLocale::c()), "Kết luận:"),
              QStringLiteral("không khác chọn ngẫu nhiên: phần chênh lệch nằm trong mức may "
                             "rủi"));
}

TEST(KiemDinhCurves, AddUpTheDaysWithTheBandOfTheirResiduals) {
    const std::vector<BacktestDay> days = {DayOutcome(Day(2025, 3, 1), 3, 1.5),
                                           DayOutcome(Day(2025, 3, 2), 0, 2.0),
                                           DayOutcome(Day(2025, 3, 4), 10, 6.0)};
    const KiemDinhCurves c = CumulativeCurves(days);
    // The 97.5 % point of the normal distribution, which leaves 2.5 % on each side of a 95 % band.
    // It is written out in full because the band is compared to the last few bits of a double.
    const double z = 1.959963984540054;
    EXPECT_EQ(c.dates, (std::vector<DayNumber>{Day(2025, 3, 1), Day(2025, 3, 2), Day(2025, 3, 4)}));
    EXPECT_EQ(c.observed, (std::vector<double>{3, 3, 13}));
    EXPECT_EQ(c.expected, (std::vector<double>{1.5, 3.5, 9.5}));
    // Residuals 1.5, -2, 4: cumulative squares 2.25, 6.25, 22.25.
    const double half[] = {z * 1.5, z * 2.5, z * std::sqrt(22.25)};
    // The first two lower edges would be negative, 1.5 - 2.94 and 3.5 - 4.90, and hits cannot be,
    // so they are cut to 0. The third is 9.5 - 9.245, about 0.255, and stays as it is.
    const double low[] = {0, 0, 9.5 - half[2]}; // stopped at 0
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(c.high[i], c.expected[i] + half[i]) << i;
        EXPECT_DOUBLE_EQ(c.low[i], low[i]) << i;
    }
    // No days give empty curves, and no failure.
    EXPECT_TRUE(CumulativeCurves({}).dates.empty());
}

TEST(KiemDinhCurves, LineLeavesTheBandExactlyWhenTheIntervalExcludesOne) {
    // Days whose sets hit as often as chance, more often, or less; the last
    // point of the line is outside the band when the summary's interval leaves
    // out 1, and inside when it holds 1.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> chance(0.05, 0.8);
    // Counts of the trials on each side. If they all fell on one side, the comparison would have
    // shown only half of the rule, so both counts are checked at the end.
    int outside = 0;
    int inside = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // The trials take turns: as often as chance, 15 % more often, 15 % less often. The highest
        // chance drawn is 0.8, and 0.8 * 1.15 is 0.92, so the cap at 1 below never changes a
        // value.
        const double factor = trial % 3 == 0 ? 1.0 : trial % 3 == 1 ? 1.15 : 0.85;
        std::vector<BacktestDay> days;
        std::vector<int64_t> hits;
        std::vector<double> expected;
        for (int d = 0; d < 120; ++d) {
            const double p = chance(rng);
            const int h = std::binomial_distribution<int>(10, std::min(1.0, p * factor))(rng);
            days.push_back(DayOutcome(Day(2025, 1, 1) + d, h, 10 * p));
            hits.push_back(h);
            expected.push_back(10 * p);
        }
        // The interval gets the same hits and expected values as the curves, in two plain arrays,
        // so that any disagreement lies in the formulas and not in the data.
        const RatioInterval interval = HitRatioInterval(hits.data(), expected.data(), 120);
        ASSERT_TRUE(interval.bounded);
        const KiemDinhCurves c = CumulativeCurves(days);
        // Cutting the lower edge to 0 cannot change this answer, because a sum of hits is never
        // below 0.
        const bool inBand = c.low.back() <= c.observed.back() && c.observed.back() <= c.high.back();
        // Both ends belong to the interval and both edges to the band. The two tests have to treat
        // the border alike to agree.
        const bool holdsOne = interval.low <= 1 && 1 <= interval.high;
        EXPECT_EQ(inBand, holdsOne) << trial;
        (inBand ? inside : outside) += 1;
    }
    // Both kinds of outcome were seen.
    EXPECT_GT(inside, 30);
    EXPECT_GT(outside, 30);
}

TEST(KiemDinhCurves, AxisTicksAreRoundAndHoldTheValues) {
    // The ticks read as step, lowest, highest. For -7.5 to 42.3 a step of 10 gives -10 to 50, the
    // nearest multiples of 10 outside both ends.
    const struct {
        double bottom, top;
        AxisTicks ticks;
    } cases[] = {
        {0, 10, {2, 0, 10}},         // no days yet
        {0, 1, {1, 0, 1}},           // a span under six units keeps whole ticks
        {0, 0.4, {1, 0, 1}},         // a fraction of a hit still ends on a tick
        {0, 3, {1, 0, 3}},           //
        {0, 100, {20, 0, 100}},      // 100 / 10 = 10 ticks are too many
        {-7.5, 42.3, {10, -10, 50}}, // a difference view below 0
        {0, 2441.6, {500, 0, 2500}}, // thousands of hits
        {-0.2, 0.2, {1, -1, 1}},     // both ends round outwards
        {120, 180, {10, 120, 180}},  // ends already on ticks stay
        {-61, -1, {10, -70, 0}},     // all below 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundAxisTicks(c.bottom, c.top), c.ticks) << c.bottom << " " << c.top;
    // Any span: a whole step of 1, 2 or 5 times a power of ten, the values
    // inside, the ends on ticks, and a handful of ticks.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> exponent(-1, 6);
    for (int trial = 0; trial < 500; ++trial) {
        // Even trials start at 0, as the chart of running totals does; odd ones go below 0, as the
        // difference view can.
        const double bottom = -std::pow(10.0, exponent(rng)) * (trial % 2);
        const double top = std::pow(10.0, exponent(rng));
        const AxisTicks t = RoundAxisTicks(bottom, top);
        // The logarithm of an exact power of ten can come out a hair below the whole number.
        // Without the 1e-9, floor could then give the next lower power, and a step of 1000 would
        // show a leading figure of 10 and fail.
        const double power = std::pow(10.0, std::floor(std::log10(t.step) + 1e-9));
        const double mantissa = t.step / power;
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << t.step;
        EXPECT_GE(t.step, 1);
        EXPECT_LE(t.low, bottom);
        EXPECT_GE(t.high, top);
        // The step is a whole number, so fmod is exact here. For a negative end it gives -0.0,
        // which still equals 0.
        EXPECT_EQ(std::fmod(t.low, t.step), 0);
        EXPECT_EQ(std::fmod(t.high, t.step), 0);
        // This counts the gaps between ticks, one fewer than the ticks themselves.
        const double ticks = (t.high - t.low) / t.step;
        EXPECT_GE(ticks, 1) << bottom << " " << top;
        EXPECT_LE(ticks, 10) << bottom << " " << top;
    }
}

TEST(KiemDinhCurves, DateTicksFallOnDistinctWholeDays) {
    struct Case {
        DayNumber first, last;
        int most;
        std::vector<DayNumber> ticks;
        const char* title;
    };
    const DayNumber d = Day(2026, 8, 18);
    // The listed ticks fit a step of the span divided by most - 1 gaps, rounded up to whole days.
    // A span of 6 gives 6 / 6 = 1, a span of 7 gives 7 / 6, so 2, and a year gives 365 / 6, so 61.
    // Rounding up can leave the last tick short of the end: six steps of 61 would reach day 366,
    // past the range, so five remain.
    const Case cases[] = {
        {d, d + 1, 7, {d, d + 1}, "Ngày (2026)"},
        {d, d + 2, 7, {d, d + 1, d + 2}, "Ngày (2026)"},
        {d, d + 6, 7, {d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6}, "Ngày (2026)"},
        {d, d + 7, 7, {d, d + 2, d + 4, d + 6}, "Ngày (2026)"},
        // A year: every 61 days, the last tick inside the range.
        {Day(2025, 8, 19),
         Day(2026, 8, 19),
         7,
         {Day(2025, 8, 19), Day(2025, 10, 19), Day(2025, 12, 19), Day(2026, 2, 18),
          Day(2026, 4, 20), Day(2026, 6, 20)},
         "Ngày (2025–2026)"},
        {d, d, 7, {d}, "Ngày (2026)"},
        {d, d + 10, 1, {d, d + 10}, "Ngày (2026)"}, // at least the two ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateAxisTicks(c.first, c.last, c.most), c.ticks) << c.last - c.first;
        EXPECT_EQ(DateAxisTitle(c.first, c.last), QString::fromUtf8(c.title));
    }
    // Many years, the most ticks allowed, every one on its own day.
    const std::vector<DayNumber> ticks = DateAxisTicks(Day(2005, 10, 1), Day(2026, 8, 22), 7);
    // The span is 7630 days, and 7630 / 6 rounds up to 1272. A seventh tick would fall on day
    // 7632, past the end, so six are left.
    EXPECT_EQ(ticks.size(), 6u);
    // Searches for a neighbour that does not come later than the one before it. Finding none means
    // the days rise strictly, with no repeat.
    EXPECT_TRUE(std::adjacent_find(ticks.begin(), ticks.end(), std::greater_equal<>()) ==
                ticks.end());
    // The tick shows day and month only; the year is in the axis title.
    EXPECT_EQ(DateTickText(Day(2026, 8, 19)), QStringLiteral("19/08"));
}

TEST(KiemDinhTableModel, ShowsTheDaysInTheLocale) {
    KiemDinhTableModel model;
    // The tester listens to the model's signals and aborts on the first breach of the Qt model
    // rules. It has to be attached before the first setDays to see that change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(model.columnCount(), 4);
    const char* titles[] = {"Ngày", "Trúng", "Kỳ vọng", "Bộ trúng"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));

    std::vector<BacktestDay> days = {
        DayOutcome(Day(2025, 3, 1), 2, 6.625,
                   {{1, QStringLiteral("07,45"), 2}, {4, QStringLiteral("12,07"), 1}}),
        DayOutcome(Day(2025, 3, 2), 1234, 1000.5, {}),
        DayOutcome(Day(2025, 3, 3), 0, 0.004, {}),
    };
    // The locale comes in with the days and decides every number shown: 1234 hits read 1.234 and
    // an expected 6.625 reads 6,63. An expected 0.004 reads 0,00, and a day without hit sets has
    // an empty last cell.
    model.setDays(days, kVietnamese);
    ASSERT_EQ(model.rowCount(), 3);
    auto cell = [&model](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    EXPECT_EQ(cell(0, 0), QStringLiteral("01/03/2025"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("6,63"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("07,45(2) 12,07(1)"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("1.234"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("1.000,50"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("0,00"));
    EXPECT_EQ(cell(2, 3), QString());
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    // Row 3 is one past the last of the three rows. It must give an invalid value and not read
    // beyond the days.
    EXPECT_FALSE(model.data(model.index(3, 0)).isValid());

    // Replacing and clearing are resets the tester follows.
    days.pop_back();
    // The same first day under another locale: 6,63 turns into 6.63, so the locale is replaced
    // together with the days.
    model.setDays(days, QLocale::c());
    EXPECT_EQ(cell(0, 2), QStringLiteral("6.63"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
