#pragma once

#include "core/KQXSRecord.h"

#include <QDate>
#include <ostream>
#include <vector>

// Small day lists for the tests of the frequency measures and the viewers.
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

// Day counts of miss runs of the given lengths, each closed by one hit day.
inline std::vector<int> MissRunsClosedByHits(const std::vector<int>& runs) {
    std::vector<int> counts;
    for (int run : runs) {
        counts.insert(counts.end(), static_cast<size_t>(run), 0);
        counts.push_back(1);
    }
    return counts;
}

// Lengths of `runs` miss runs holding `days` days in all: all 1 but the last.
inline std::vector<int> GapRuns(int runs, int days) {
    std::vector<int> lengths(static_cast<size_t>(runs), 1);
    lengths.back() = days - (runs - 1);
    return lengths;
}

} // namespace viewertest
