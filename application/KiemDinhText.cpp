/*
 * Turns a backtest's settings and figures into the Vietnamese lines its window shows.
 * KiemDinhSummary builds the whole summary: Verdict words the conclusion, RangeText and
 * SettingText describe the run, and the number helpers write the figures. Decimal figures go
 * through FormatTwoDecimals, so one rounding rule holds for ratios, percentages and grouped
 * numbers. EarlierResultsNote reuses RangeText and SettingText, so a run is described in the same
 * words in both places. Apart from the two constant item lists nothing is kept between calls.
 */
#include "application/KiemDinhText.h"

#include "core/NumberText.h"
#include "engine/SetMeasures.h"
#include "engine/SortOrder.h"

#include <cmath>

// The position of an item is its meaning: GetSortColumn takes the index and gives the column the
// measure ranks by. MeasureName here and the grid's column tips search the list through that
// mapping, so reordering it without GetSortColumn would put wrong names on columns. The list is
// built on the first call and the returned reference stays valid until the program ends.
const QStringList& KieuThongKeItems() {
    static const QStringList items = {QStringLiteral("Số nháy ra"), QStringLiteral("Số ngày về"),
                                      QStringLiteral("Tỷ lệ ra đều"), QStringLiteral("Đang Gan"),
                                      QStringLiteral("Chớm Gan")};
    return items;
}

// Item 0 is descending and item 1 ascending; SettingText picks from the list by the sign of the
// sort direction and relies on this order.
const QStringList& SapXepItems() {
    static const QStringList items = {QStringLiteral("Giảm dần"), QStringLiteral("Tăng dần")};
    return items;
}

// Sets are written in the order the day holds them, parted by one blank; a day without hits gives
// an empty text.
QString HitSetsText(const BacktestDay& day) {
    QStringList sets;
    sets.reserve(static_cast<qsizetype>(day.hitSets.size()));
    for (const BacktestHit& hit : day.hitSets)
        sets << QStringLiteral("%1(%2)").arg(hit.BoLo).arg(hit.appearances);
    return sets.join(u' ');
}

namespace {

// Backtest figures are sums and ratios of doubles, not exact fractions like the
// measures of a set: two decimals rounded half up from the value itself.
QString FormatTwoDecimals(double value, const QLocale& locale) {
    // Rounds the magnitude, so a negative value rounds its half away from zero. 2441.625 becomes
    // 244162.5, plus 0.5 gives 244163, which reads "2441,63" with a decimal comma.
    const double hundredths = std::floor(std::abs(value) * 100 + 0.5);
    QString text = HundredthsText(static_cast<int64_t>(hundredths), locale.decimalPoint().front());
    // The sign depends on the rounded figure as well: -0.004 rounds to 0 hundredths and must not
    // read as minus zero.
    if (value < 0 && hundredths > 0)
        text.prepend(u'-');
    return text;
}

} // namespace

QString GroupedTwoDecimals(double value, const QLocale& locale) {
    QString text = FormatTwoDecimals(value, locale);
    // Only the digits before the decimal separator are grouped; the separator and the two decimals
    // are carried over as they stand. In Vietnamese -1234.5 is first "-1234,50", then "1234" is
    // cut out and grouped, giving "-1.234,50".
    const qsizetype point = text.lastIndexOf(locale.decimalPoint());
    const bool negative = text.startsWith(u'-');
    bool ok = false;
    // The sign is left out of the parsed part and put back below. Parsed along with it, the "-0"
    // of "-0,50" would become plain 0 and the minus would be lost.
    const qint64 whole = text.mid(negative ? 1 : 0, point - (negative ? 1 : 0)).toLongLong(&ok);
    if (!ok)
        return text; // beyond 64 bits: no backtest comes near
    return (negative ? QStringLiteral("-") : QString()) + FormatGrouped(whole, locale) +
           text.mid(point);
}

QString PercentText(double share, const QLocale& locale) {
    // The share is a fraction of 1, so 0.25 reads "25,00%" with a decimal comma.
    return FormatTwoDecimals(100 * share, locale) + u'%';
}

namespace {

// The measure's item for a slot; the slot came from GetSortColumn.
QString MeasureName(ResultSlot slot) {
    // Searches backwards from slot to item by asking GetSortColumn for each item, so no second
    // table has to be kept in step. A slot that no measure ranks by falls through to the first
    // item's name.
    for (int item = 0; item < KieuThongKeItems().size(); ++item)
        if (GetSortColumn(item) == slot)
            return KieuThongKeItems()[item];
    return KieuThongKeItems().front();
}

// What the comparison means, in words: a difference inside the 95 % range is
// luck, not skill.
QString Verdict(const BacktestSummary& s) {
    // The order of the tests matters: with no day evaluated the other figures say nothing, and the
    // bounds may only be compared once the ratio is finite and the interval has an upper end.
    if (s.evaluated == 0)
        return QStringLiteral("chưa có ngày nào được xét");
    if (!std::isfinite(s.ratio) || !s.interval.bounded)
        return QStringLiteral("quá ít ngày để so với chọn ngẫu nhiên");
    // The whole interval must lie on one side of 1, the ratio of pure chance. 1.05 to 1.30 counts
    // as more hits than chance, while 0.95 to 1.20 contains 1 and falls to the last answer, even
    // if the ratio itself is above 1.
    if (s.interval.low > 1)
        return QStringLiteral("các bộ được chọn trúng nhiều hơn chọn ngẫu nhiên, "
                              "và không phải do may rủi");
    if (s.interval.high < 1)
        return QStringLiteral("các bộ được chọn trúng ít hơn chọn ngẫu nhiên, "
                              "và không phải do may rủi");
    return QStringLiteral("không khác chọn ngẫu nhiên: phần chênh lệch nằm trong mức may rủi");
}

QString RangeText(const BacktestSettings& settings) {
    return QStringLiteral("%1 - %2").arg(FormatDayDmy(settings.from), FormatDayDmy(settings.to));
}

QString SettingText(const BacktestSettings& settings, const QLocale& locale) {
    auto whole = [&locale](qint64 value) { return FormatGrouped(value, locale); };
    const int orderItem = settings.run.sortDirection > 0 ? 1 : 0;
    // One arg call with all six texts fills the markers in a single pass, so the order of the
    // arguments must follow the numbers %1 to %6.
    return QStringLiteral("%1 ngày, %2 lô/bộ, trúng từ %3 nháy, %4 %5, %6 bộ mỗi ngày")
        .arg(whole(settings.days), whole(settings.run.k), whole(settings.run.threshold),
             MeasureName(settings.run.sortSlot), SapXepItems()[orderItem].toLower(),
             whole(settings.top));
}

} // namespace

std::vector<SummaryLine> KiemDinhSummary(const BacktestSummary& s, const BacktestSettings& settings,
                                         const QLocale& locale) {
    auto whole = [&locale](qint64 value) { return FormatGrouped(value, locale); };
    auto decimals = [&locale](double value) { return FormatTwoDecimals(value, locale); };
    // What it means comes first: the one line everyone reads.
    std::vector<SummaryLine> lines = {{QStringLiteral("Kết luận:"), Verdict(s)}};
    lines.push_back(
        {QStringLiteral("Khoảng kiểm định:"),
         QStringLiteral("%1 (%2 ngày)").arg(RangeText(settings), whole(s.calendarDays))});
    lines.push_back({QStringLiteral("Thiết lập:"), SettingText(settings, locale)});
    lines.push_back({QStringLiteral("Số ngày đã xét:"), whole(s.evaluated)});
    lines.push_back({QStringLiteral("Ngày không có kết quả:"), whole(s.notStored)});
    lines.push_back({QStringLiteral("Ngày kết quả thiếu giải:"), whole(s.unusable)});
    lines.push_back(
        {QStringLiteral("Ngày thiếu %1 ngày dữ liệu trước đó:").arg(whole(settings.days)),
         whole(s.shortHistory)});
    // Shown only when days were left out by a stop; a backtest that ran to its end has no such
    // line.
    if (s.notRun > 0)
        lines.push_back({QStringLiteral("Ngày chưa xét (đã dừng):"), whole(s.notRun)});
    // A count of times by chance is a mean: whole where it is large, with
    // its decimals where they matter.
    const QString chanceHits = s.expected >= 100 ? whole(std::llround(s.expected))
                                                 : GroupedTwoDecimals(s.expected, locale);
    // From 100 upward the chance mean is shown whole, so 250.4 reads 250, while 12.5 keeps its
    // decimals and reads "12,50".
    lines.push_back({QStringLiteral("Số lần trúng:"),
                     QStringLiteral("Các bộ được chọn trúng %1 lần; chọn ngẫu nhiên thì trung "
                                    "bình %2 lần")
                         .arg(whole(s.hits), chanceHits)});
    if (std::isfinite(s.ratio)) {
        // Without an upper bound only the lower one is written; the high value is not read in that
        // case.
        const QString range =
            s.interval.bounded
                ? QStringLiteral("95 % chắc trong khoảng %1–%2")
                      .arg(decimals(s.interval.low), decimals(s.interval.high))
                : QStringLiteral("95 % chắc từ %1 trở lên").arg(decimals(s.interval.low));
        lines.push_back({QStringLiteral("Tỷ lệ so với ngẫu nhiên:"),
                         QStringLiteral("%1 (%2)").arg(decimals(s.ratio), range)});
    } else {
        lines.push_back({QStringLiteral("Tỷ lệ so với ngẫu nhiên:"),
                         QStringLiteral("không tính được: chọn ngẫu nhiên không trúng lần nào")});
    }
    // The fair chance figure stands beside the observed share: the same sets,
    // with their lô drawn anew, overlap as much as the chosen ones do.
    lines.push_back(
        {QStringLiteral("Ngày có ít nhất 1 bộ trúng:"),
         QStringLiteral("%1 ngày (%2); nếu đổi lô của chính các bộ này một cách ngẫu nhiên: %3%4")
             .arg(whole(s.daysWithHit), PercentText(s.shareWithHit, locale),
                  PercentText(s.sameSetsShare, locale),
                  s.sameSetsExact ? QString() : QStringLiteral(" (ước lượng)"))});
    // Said to be higher only where it shows higher than the fair figure.
    const QString randomShare = PercentText(s.randomListShare, locale);
    QString reference =
        QStringLiteral("%1 bộ chọn hoàn toàn ngẫu nhiên thì %2 số ngày có bộ trúng.")
            .arg(whole(settings.top), randomShare);
    // The displayed texts are compared besides the values: 0.77401 and 0.77399 both read "77,40%",
    // and explaining why one is higher would puzzle the reader.
    if (s.randomListShare > s.sameSetsShare && randomShare != PercentText(s.sameSetsShare, locale))
        reference += QStringLiteral(" Số này cao hơn vì các bộ ngẫu nhiên ít chung lô với nhau, "
                                    "còn các bộ đứng đầu thường chung nhiều lô; nên không dùng "
                                    "nó để so.");
    lines.push_back({QStringLiteral("Để tham khảo:"), reference});
    return lines;
}

// The settings passed in must be those the shown results ran with, not the ones now typed in the
// window.
QString EarlierResultsNote(const BacktestSettings& settings, const QLocale& locale) {
    return QStringLiteral("Kết quả bên dưới là của lần kiểm định trước (%1; %2), không phải của "
                          "thiết lập đang nhập. Bấm \"Bắt đầu Kiểm định\" để kiểm định thiết "
                          "lập đang nhập.")
        .arg(RangeText(settings), SettingText(settings, locale));
}
