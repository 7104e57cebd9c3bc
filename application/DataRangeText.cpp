/*
 * Words the range of days a run used and the warning about old data, from day numbers alone.
 */
#include "application/DataRangeText.h"

#include "core/NumberText.h"

QString UsedDaysText(int count, DayNumber oldest, DayNumber newest) {
    QString text = QStringLiteral("Dùng %1 ngày: %2").arg(count).arg(FormatDayDmy(oldest));
    if (newest != oldest)
        text += QStringLiteral(" – ") + FormatDayDmy(newest);
    return text;
}

QString StaleDataWarning(DayNumber newest, DayNumber asked) {
    // Day number 0 means no day; a gap of 2 days stays silent, 3 days warns.
    if (newest == 0 || asked == 0 || asked - newest <= kStaleDataDays)
        return {};
    return QStringLiteral("Cảnh báo: dữ liệu chỉ đến %1 (%2 ngày trước ngày thống kê); chạy "
                          "kqxs-update để cập nhật.")
        .arg(FormatDayDmy(newest))
        .arg(asked - newest);
}
