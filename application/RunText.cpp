/*
 * Words a run's counters for display: elapsed time, grouped progress and a bounded percentage,
 * plus the notice for an empty result. Each function works from its arguments alone and keeps no
 * state.
 */
#include "application/RunText.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

// Leading zero units are dropped but inner ones stay: 65 gives "1 phút 5 giây", while 3605 gives
// "1 giờ 0 phút 5 giây".
QString FormatElapsedTime(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1 giờ %2 phút %3 giây").arg(hours).arg(minutes).arg(secs);
    if (minutes > 0)
        return QStringLiteral("%1 phút %2 giây").arg(minutes).arg(secs);
    return QStringLiteral("%1 giây").arg(secs);
}

QString ProgressDetailText(int64_t progress, int64_t total, const QLocale& locale) {
    return FormatGrouped(progress, locale) + QLatin1Char('/') + FormatGrouped(total, locale);
}

// The product is formed in double, so a large count cannot overflow int64_t. 1 of 8 is 12.5 and
// gives 12; 3 of 8 is 37.5 and gives 38.
int ProgressPercent(int64_t progress, int64_t total) {
    if (total <= 0)
        return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double percent = std::nearbyint(static_cast<double>(progress) * 100.0 / total);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

QString EmptyResultMessage() {
    return QStringLiteral("Không tìm thấy kết quả nào phù hợp");
}
