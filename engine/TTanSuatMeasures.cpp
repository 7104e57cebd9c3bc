/*
 * Counts how often the pieces of a typed set turn up among the prizes of stored days, for one date
 * or over a range of dates. The constructor builds a date-ordered index of positions in the
 * borrowed list, and the date look-ups are binary searches in that index. A set's text is split
 * into pieces, the pieces are matched against one day's prizes at a time, and over a range the
 * daily counts go oldest first into a RunTracker, whose measures are the result.
 */
#include "engine/TTanSuatMeasures.h"

#include "engine/RunTracker.h"

#include <algorithm>
#include <iterator>

TTanSuatMeasures::TTanSuatMeasures(const std::vector<TKQXSRecord>& days) : m_days(days) {
    m_byDate.reserve(days.size());
    for (size_t i = 0; i < days.size(); ++i)
        if (days[i].NgayDate > 0)
            m_byDate.push_back({days[i].NgayDate, static_cast<int32_t>(i)});
    // Stable: among days of one date the first in list order stays first, the
    // one a date's look-up must find.
    std::stable_sort(m_byDate.begin(), m_byDate.end(),
                     [](const DatedIndex& a, const DatedIndex& b) { return a.date < b.date; });
}

namespace {
// With upperBound this turns the closed range start .. end into a half-open iterator range: the
// first entry not before start, and the first one after end.
auto lowerBound(const auto& index, DayNumber date) {
    return std::lower_bound(index.begin(), index.end(), date,
                            [](const auto& entry, DayNumber d) { return entry.date < d; });
}
auto upperBound(const auto& index, DayNumber date) {
    return std::upper_bound(index.begin(), index.end(), date,
                            [](DayNumber d, const auto& entry) { return d < entry.date; });
}
} // namespace

const TKQXSRecord* TTanSuatMeasures::findDay(DayNumber date) const {
    // Of several entries with one date this lands on the first, which the stable sort made the
    // earliest in list order.
    const auto it = lowerBound(m_byDate, date);
    if (it == m_byDate.end() || it->date != date)
        return nullptr;
    return &m_days[static_cast<size_t>(it->index)];
}

QStringList TTanSuatMeasures::SplitBoLo(const QString& boLo) {
    QString compact = boLo;
    // Spaces go before the split, so "0 5, 12" gives "05" and "12"; the later trim still takes
    // tabs and line ends off a piece.
    compact.remove(QLatin1Char(' '));
    QStringList pieces;
    for (const QString& piece : compact.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

int32_t TTanSuatMeasures::CountPiecesInDay(const QStringList& pieces, const TKQXSRecord& day) {
    int32_t count = 0;
    for (const QString& prize : day.Prizes) {
        if (prize.isEmpty())
            continue;
        // Compared as text: a one-digit piece ("5") never equals a two-character tail.
        const QStringView tail =
            prize.size() < 2 ? QStringView(prize) : QStringView(prize).right(2);
        // No break after a match: with the pieces 05 and 05, a prize 12305 adds 2.
        for (const QString& piece : pieces)
            if (tail == piece)
                ++count;
    }
    return count;
}

int32_t TTanSuatMeasures::CountSetOnDate(const QString& boLo, DayNumber date) const {
    return CountPiecesOnDate(SplitBoLo(boLo), date);
}

int32_t TTanSuatMeasures::CountPiecesOnDate(const QStringList& pieces, DayNumber date) const {
    const TKQXSRecord* day = findDay(date);
    return day ? CountPiecesInDay(pieces, *day) : -1;
}

SetMeasures TTanSuatMeasures::CalculateDetailedStats(const QString& boLo, DayNumber start,
                                                     DayNumber end, int32_t threshold) const {
    const QStringList pieces = SplitBoLo(boLo);
    RunTracker tracker(threshold);
    // Only dates with a stored draw take part, so the walk visits the dated
    // days of the range in date order, the first day of each date.
    if (start <= end) {
        const auto last = upperBound(m_byDate, end);
        for (auto it = lowerBound(m_byDate, start); it != last; ++it) {
            // Later entries of a date already counted are passed over; the test against begin()
            // keeps std::prev inside the index.
            if (it != m_byDate.begin() && std::prev(it)->date == it->date)
                continue;
            tracker.addDay(CountPiecesInDay(pieces, m_days[static_cast<size_t>(it->index)]));
        }
    }
    return tracker.measures();
}

int32_t TTanSuatMeasures::CountDrawsInRange(DayNumber start, DayNumber end) const {
    // A reversed range could give a negative difference below. The difference counts index
    // entries, so two stored days of one date count as two here, while CalculateDetailedStats
    // takes one.
    if (start > end)
        return 0;
    return static_cast<int32_t>(upperBound(m_byDate, end) - lowerBound(m_byDate, start));
}

DayNumber TTanSuatMeasures::FindStartDateByDrawCount(DayNumber end, int32_t n) const {
    if (n <= 0)
        return end;
    const auto onOrBefore = upperBound(m_byDate, end) - m_byDate.begin();
    if (onOrBefore == 0)
        return end;
    if (onOrBefore < n)
        return m_byDate.front().date;
    // With 10 entries on or before end and n = 3 this is entry 7, since entries 7, 8 and 9 are the
    // three latest.
    return m_byDate[static_cast<size_t>(onOrBefore - n)].date;
}
