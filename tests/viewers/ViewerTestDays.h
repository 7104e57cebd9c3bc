#pragma once

#include "KQXSRecord.h"

#include <QDate>
#include <ostream>
#include <vector>

// Small day lists for the viewers' tests.
// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace viewertest {

inline DayNumber Day(int year, int month, int day) {
    return DayNumberFromDate(QDate(year, month, day));
}

// A stored day whose first `hits` prizes end in `lo` and whose others end in 11.
inline TKQXSRecord MakeDay(DayNumber date, int hits = 0, const QString& lo = QStringLiteral("27")) {
    TKQXSRecord day;
    day.NgayDate = date;
    day.Ngay = FormatNgayText(date);
    day.Thu = GetThuLabel(date);
    for (int i = 0; i < kPrizeCount; ++i) {
        const QString tail = i < hits ? lo : QStringLiteral("11");
        day.Prizes[static_cast<size_t>(i)] =
            QString(kPrizeDigits[static_cast<size_t>(i)] - 2, QLatin1Char('0')) + tail;
    }
    return day;
}

// Consecutive days from first, day i with counts[i] prizes ending in 27.
inline std::vector<TKQXSRecord> DaysWithCounts(DayNumber first, const std::vector<int>& counts) {
    std::vector<TKQXSRecord> days;
    for (size_t i = 0; i < counts.size(); ++i)
        days.push_back(MakeDay(first + static_cast<DayNumber>(i), counts[i]));
    return days;
}

} // namespace viewertest
