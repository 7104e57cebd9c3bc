/*
 * Formats numbers and days for display; day 0 gives an empty text.
 */
#include "core/NumberText.h"

QString FormatGrouped(qint64 value, const QLocale& locale) {
    QLocale grouped = locale;
    // The C locale omits separators by default, so the flag is cleared.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value);
}

QString FormatDayDmy(DayNumber day) {
    return DateFromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"));
}
