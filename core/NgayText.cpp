/*
 * Converts between calendar dates, day numbers and day texts. Day numbers are Julian days shifted
 * by a fixed offset, and the other functions go through DayNumberFromDate and DateFromDayNumber,
 * so 0 stands for no date throughout.
 */
#include "core/NgayText.h"

#include <QStringList>

namespace {
// Julian day of 30 December 1899, day number 0.
constexpr qint64 kEpochJulianDay = 2415019;
} // namespace

DayNumber DayNumberFromDate(const QDate& date) {
    if (!date.isValid())
        return 0;
    return static_cast<DayNumber>(date.toJulianDay() - kEpochJulianDay);
}

QDate DateFromDayNumber(DayNumber day) {
    if (day == 0)
        return {};
    return QDate::fromJulianDay(day + kEpochJulianDay);
}

DayNumber TodayDayNumber() {
    return DayNumberFromDate(QDate::currentDate());
}

QString FormatNgayText(DayNumber day) {
    const QDate d = DateFromDayNumber(day);
    // Day 0 has no valid QDate, so its text is written out here; ParseNgayText turns that text
    // back into 0.
    if (!d.isValid())
        return QStringLiteral("1899-12-30");
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString GetThuLabel(DayNumber day) {
    const QDate d = DateFromDayNumber(day);
    // QDate counts Monday as 1 and Sunday as 7, so a label's digit is one above the weekday
    // number.
    switch (d.isValid() ? d.dayOfWeek() : 0) {
    case 7:
        return QStringLiteral("CN");
    case 1:
        return QStringLiteral("T2");
    case 2:
        return QStringLiteral("T3");
    case 3:
        return QStringLiteral("T4");
    case 4:
        return QStringLiteral("T5");
    case 5:
        return QStringLiteral("T6");
    case 6:
        return QStringLiteral("T7");
    default:
        return QStringLiteral("T?");
    }
}

DayNumber ParseNgayText(const QString& text) {
    // Empty parts are kept, so "-2024-1-5" splits into four and gives 0.
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3)
        return 0;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return 0;
    }
    // An impossible day such as 2024-2-30 makes an invalid QDate and so gives 0.
    return DayNumberFromDate(QDate(values[0], values[1], values[2]));
}
