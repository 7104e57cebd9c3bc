#include "KiemDinhText.h"

#include "NumberText.h"
#include "SetMeasures.h"
#include "SortOrder.h"

#include <cmath>

const QStringList& KieuThongKeItems() {
    static const QStringList items = {QStringLiteral("Số nháy ra"), QStringLiteral("Số ngày về"),
                                      QStringLiteral("Tỷ lệ ra đều"), QStringLiteral("Đang Gan"),
                                      QStringLiteral("Chớm Gan")};
    return items;
}

const QStringList& SapXepItems() {
    static const QStringList items = {QStringLiteral("Giảm dần"), QStringLiteral("Tăng dần")};
    return items;
}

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
    const double hundredths = std::floor(std::abs(value) * 100 + 0.5);
    QString text = HundredthsText(static_cast<int64_t>(hundredths), locale.decimalPoint().front());
    if (value < 0 && hundredths > 0)
        text.prepend(u'-');
    return text;
}

} // namespace

QString GroupedTwoDecimals(double value, const QLocale& locale) {
    QString text = FormatTwoDecimals(value, locale);
    const qsizetype point = text.lastIndexOf(locale.decimalPoint());
    const bool negative = text.startsWith(u'-');
    bool ok = false;
    const qint64 whole = text.mid(negative ? 1 : 0, point - (negative ? 1 : 0)).toLongLong(&ok);
    if (!ok)
        return text; // beyond 64 bits: no backtest comes near
    return (negative ? QStringLiteral("-") : QString()) + FormatGrouped(whole, locale) +
           text.mid(point);
}

QString PercentText(double share, const QLocale& locale) {
    return FormatTwoDecimals(100 * share, locale) + u'%';
}

namespace {

// The measure's item for a slot; the slot came from GetSortColumn.
QString MeasureName(ResultSlot slot) {
    for (int item = 0; item < KieuThongKeItems().size(); ++item)
        if (GetSortColumn(item) == slot)
            return KieuThongKeItems()[item];
    return KieuThongKeItems().front();
}

QString Verdict(const BacktestSummary& s) {
    if (s.evaluated == 0)
        return QStringLiteral("chưa có ngày nào được xét");
    if (!std::isfinite(s.ratio) || !s.interval.bounded)
        return QStringLiteral("quá ít ngày để so với ngẫu nhiên");
    if (s.interval.low > 1)
        return QStringLiteral("các bộ đứng đầu trúng nhiều hơn ngẫu nhiên "
                              "(cả khoảng tin cậy nằm trên 1)");
    if (s.interval.high < 1)
        return QStringLiteral("các bộ đứng đầu trúng ít hơn ngẫu nhiên "
                              "(cả khoảng tin cậy nằm dưới 1)");
    return QStringLiteral("không khác ngẫu nhiên (khoảng tin cậy chứa 1)");
}

} // namespace

std::vector<SummaryLine> KiemDinhSummary(const BacktestSummary& s, const BacktestSettings& settings,
                                         const QLocale& locale) {
    auto whole = [&locale](qint64 value) { return FormatGrouped(value, locale); };
    auto decimals = [&locale](double value) { return FormatTwoDecimals(value, locale); };
    std::vector<SummaryLine> lines;
    lines.push_back(
        {QStringLiteral("Khoảng kiểm định:"),
         QStringLiteral("%1 - %2 (%3 ngày)")
             .arg(FormatDayDmy(settings.from), FormatDayDmy(settings.to), whole(s.calendarDays))});
    const int orderItem = settings.run.sortDirection > 0 ? 1 : 0;
    lines.push_back({QStringLiteral("Thiết lập:"),
                     QStringLiteral("%1 ngày, %2 lô/bộ, trúng từ %3 nháy, %4 %5, %6 bộ mỗi ngày")
                         .arg(whole(settings.days), whole(settings.run.k),
                              whole(settings.run.threshold), MeasureName(settings.run.sortSlot),
                              SapXepItems()[orderItem].toLower(), whole(settings.top))});
    lines.push_back({QStringLiteral("Số ngày đã xét:"), whole(s.evaluated)});
    lines.push_back({QStringLiteral("Ngày không có kết quả:"), whole(s.notStored)});
    lines.push_back({QStringLiteral("Ngày kết quả thiếu giải:"), whole(s.unusable)});
    lines.push_back(
        {QStringLiteral("Ngày thiếu %1 ngày dữ liệu trước đó:").arg(whole(settings.days)),
         whole(s.shortHistory)});
    if (s.notRun > 0)
        lines.push_back({QStringLiteral("Ngày chưa xét (đã dừng):"), whole(s.notRun)});
    lines.push_back({QStringLiteral("Số bộ trúng (H):"), whole(s.hits)});
    lines.push_back(
        {QStringLiteral("Kỳ vọng ngẫu nhiên (E):"), GroupedTwoDecimals(s.expected, locale)});
    if (std::isfinite(s.ratio)) {
        lines.push_back({QStringLiteral("H/E:"), decimals(s.ratio)});
        lines.push_back(
            {QStringLiteral("Khoảng tin cậy 95% của H/E:"),
             QStringLiteral("%1 - %2").arg(decimals(s.interval.low),
                                           s.interval.bounded ? decimals(s.interval.high)
                                                              : QStringLiteral("không giới hạn"))});
    } else {
        lines.push_back({QStringLiteral("H/E:"), QStringLiteral("không xác định (E = 0)")});
    }
    lines.push_back(
        {QStringLiteral("Ngày có ít nhất 1 bộ trúng:"),
         QStringLiteral("%1 (%2)").arg(whole(s.daysWithHit), PercentText(s.shareWithHit, locale))});
    lines.push_back({QStringLiteral("Ngẫu nhiên, %1 bộ bất kỳ:").arg(whole(settings.top)),
                     PercentText(s.randomListShare, locale)});
    lines.push_back({QStringLiteral("Ngẫu nhiên, cùng các bộ với lô xáo trộn:"),
                     PercentText(s.sameSetsShare, locale) +
                         (s.sameSetsExact ? QString() : QStringLiteral(" (ước lượng)"))});
    lines.push_back({QStringLiteral("Kết luận:"), Verdict(s)});
    return lines;
}
