/*
 * Measures how often a set of number pieces turns up among the last two digits of the prizes. The
 * constructor sorts the dated days into an index, and the look-ups by date or range search it by
 * halves, so they depend on that order. Its entries are positions in m_days, which must therefore
 * keep its order. SplitBoLo turns a set's text into pieces, CountPiecesInDay counts them in one
 * day, and CalculateDetailedStats gathers those counts into runs, totals and texts over a range.
 */
#include "TTanSuatMeasures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

// Days whose NgayDate is 0 or less stay out of the index, and so out of every look-up and count by
// date.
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
    const auto it = lowerBound(m_byDate, date);
    // For a missing date the search stops at the next later entry, or at the end, so both cases
    // must be ruled out before the entry is used.
    if (it == m_byDate.end() || it->date != date)
        return nullptr;
    return &m_days[static_cast<size_t>(it->index)];
}

QStringList TTanSuatMeasures::SplitBoLo(const QString& boLo) {
    QString compact = boLo;
    // With the blanks gone and empty pieces dropped below, "07, 45,," gives "07" and "45".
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
    // Each prize adds one for every piece equal to its tail. Tails 07, 07 and 45 with the pieces
    // 07 and 45 count 3, and a piece listed twice counts twice.
    for (const QString& prize : day.Prizes) {
        if (prize.isEmpty())
            continue;
        // Compared as text: a one-digit piece ("5") never equals a two-character tail.
        const QStringView tail =
            prize.size() < 2 ? QStringView(prize) : QStringView(prize).right(2);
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
    // A result of -1 means that no draw is stored for the date; 0 means that there was one and the
    // set missed.
    return day ? CountPiecesInDay(pieces, *day) : -1;
}

TDetailedStats TTanSuatMeasures::CalculateDetailedStats(const QString& boLo, DayNumber start,
                                                        DayNumber end, int32_t threshold,
                                                        const QLocale& locale) const {
    const QStringList pieces = SplitBoLo(boLo);
    int32_t days = 0;
    int32_t wins = 0;
    int64_t total = 0;
    int32_t run = 0;
    bool state = false;
    int32_t maxThong = 0;
    int32_t maxGan = 0;
    int64_t gapSum = 0;
    int32_t gapCount = 0;

    // Only dates with a stored draw take part, so the walk visits the dated
    // days of the range in date order, the first day of each date.
    if (start <= end) {
        const auto last = upperBound(m_byDate, end);
        for (auto it = lowerBound(m_byDate, start); it != last; ++it) {
            // lowerBound lands on the first entry of a date, so this skips repeats only and never
            // loses a date at the start of the range.
            if (it != m_byDate.begin() && std::prev(it)->date == it->date)
                continue;
            const int32_t count = CountPiecesInDay(pieces, m_days[static_cast<size_t>(it->index)]);
            // A day below the threshold is a miss, yet its appearances still enter the total.
            const bool hit = count >= threshold;
            ++days;
            total += count;
            if (hit)
                ++wins;
            // The first day only opens a run; later days lengthen it or close it. For miss, miss,
            // hit, hit, miss, hit the closed miss runs are 2 and 1, so maxGan is 2, gapSum 3 and
            // gapCount 2, a mean of 1.50. The closed hit run gives maxThong 2, and a hit run of 1
            // is still open at the end.
            if (days == 1) {
                run = 1;
                state = hit;
            } else if (hit == state) {
                ++run;
            } else {
                if (state) {
                    maxThong = std::max(maxThong, run);
                } else {
                    maxGan = std::max(maxGan, run);
                    gapSum += run;
                    ++gapCount;
                }
                run = 1;
                state = hit;
            }
        }
    }

    TDetailedStats stats;
    // Without a draw there is nothing to divide by; the counts keep their zeros and both texts
    // read as zero.
    if (days == 0) {
        stats.WinPercent = FormatTwoDecimals(0, locale) + QLatin1Char('%');
        stats.TyLeVeDeu = FormatTwoDecimals(0, locale);
        return stats;
    }
    stats.Win = wins;
    stats.Miss = days - wins;
    stats.WinPercent = FormatTwoDecimals(wins * 100.0 / days, locale) + QLatin1Char('%');
    stats.TongNhay = total;
    // The run still open on the last day is reported here alone. It never enters the maxima, so
    // DangGan can exceed MaxGan.
    stats.DangThong = state ? run : 0;
    stats.DangGan = state ? 0 : run;
    stats.TyLeVeDeu =
        FormatTwoDecimals(gapCount > 0 ? static_cast<double>(gapSum) / gapCount : 0.0, locale);
    stats.MaxThong = maxThong;
    stats.MaxGan = maxGan;
    // The clamp covers an open miss run longer than any closed one: a maximum of 9 and an open run
    // of 6 give 3, but 4 and 6 give 0, not -2.
    stats.ChomGan = std::max(maxGan - stats.DangGan, 0);
    return stats;
}

int32_t TTanSuatMeasures::CountDrawsInRange(DayNumber start, DayNumber end) const {
    if (start > end)
        return 0;
    // The distance counts index entries, so two records of one date count as two.
    return static_cast<int32_t>(upperBound(m_byDate, end) - lowerBound(m_byDate, start));
}

DayNumber TTanSuatMeasures::FindStartDateByDrawCount(DayNumber end, int32_t n) const {
    if (n <= 0)
        return end;
    // The number of entries dated up to end. With 10 of them and n = 3 the result is the date of
    // entry 7, as entries 7, 8 and 9 are the last three. With fewer than n, the oldest date is the
    // answer.
    const auto onOrBefore = upperBound(m_byDate, end) - m_byDate.begin();
    if (onOrBefore == 0)
        return end;
    if (onOrBefore < n)
        return m_byDate.front().date;
    return m_byDate[static_cast<size_t>(onOrBefore - n)].date;
}

QString FormatTwoDecimals(double value, const QLocale& locale) {
    // Rounded from the value's 18 significant decimal digits, so 0.625 and
    // 3.125 become 0.63 and 3.13 instead of the binary value's nearest.
    char buffer[64];
    // Works on the absolute value; the sign returns at the end. The format writes one digit, a
    // decimal mark and 17 more digits, then the exponent: 0.625 gives the digits 625 followed by
    // zeros, and exponent -1. Collecting digits alone passes over the mark, whatever the C locale
    // uses.
    std::snprintf(buffer, sizeof buffer, "%.17e", value < 0 ? -value : value);
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Whole part and at least three decimals.
    std::string whole;
    std::string fraction;
    if (exponent >= 0) {
        // An exponent of 2, as for 123.4, means three whole digits. Very large values are filled
        // up with zeros.
        const size_t wholeDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() < wholeDigits)
            digits.append(wholeDigits - digits.size(), '0');
        whole = digits.substr(0, wholeDigits);
        fraction = digits.substr(wholeDigits);
    } else {
        whole = "0";
        // An exponent of -2, as for 0.05, puts one zero before the digits, so the fraction starts
        // "05".
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // Makes sure that fraction[2], the digit that decides the rounding, exists even when the whole
    // part has used up all the digits.
    fraction.append(3, '0');

    std::string kept = whole + fraction.substr(0, 2);
    if (fraction[2] >= '5') {
        // Carries the rounding leftwards through the nines. For 9.999 the kept digits "999" become
        // "000", the carry runs off the front and a 1 is inserted: "1000", which splits into 10
        // and 00.
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i)
            kept[static_cast<size_t>(i)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<size_t>(i)];
    }
    const size_t split = kept.size() - 2;
    size_t firstDigit = 0;
    while (firstDigit + 1 < split && kept[firstDigit] == '0')
        ++firstDigit;
    QString text = QString::fromLatin1(kept.substr(firstDigit, split - firstDigit)) +
                   locale.decimalPoint() + QString::fromLatin1(kept.substr(split));
    // A small negative such as -0.001 rounds to zero and is written without a minus.
    if (value < 0 && text != QStringLiteral("0") + locale.decimalPoint() + QStringLiteral("00"))
        text.prepend(QLatin1Char('-'));
    return text;
}
