#include "application/KiemDinhCurves.h"

#include "core/NgayText.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

// The band is the summary's 95 % interval seen along the range, at the ratio 1
// that chance gives. HitRatioInterval keeps a ratio theta when
//     (H - theta E)^2 <= z^2 * sum_d (h_d - theta e_d)^2,
// estimating the variance of H - theta E by the sum of the squared day terms,
// which are uncorrelated from day to day but not binomial within a day (the R
// sets of a day overlap and hit together). At theta = 1 and over the days up
// to t that reads
//     |H_t - E_t| <= z * sqrt(V_t),  V_t = sum_{d <= t} (h_d - e_d)^2,
// so the band is E_t +- z sqrt(V_t): on the last day the line lies inside the
// band exactly when the interval's test does not reject 1 (with a bounded
// interval: when 1 lies inside it, and the summary says "no different from
// chance"). On earlier days it shows how the verdict
// would have read then. The lower edge stops at 0, below which no count goes.
KiemDinhCurves CumulativeCurves(const std::vector<BacktestDay>& days) {
    constexpr double z = 1.959963984540054;
    KiemDinhCurves curves;
    const std::size_t n = days.size();
    curves.dates.reserve(n);
    curves.observed.reserve(n);
    curves.expected.reserve(n);
    curves.low.reserve(n);
    curves.high.reserve(n);
    double hits = 0;
    double expected = 0;
    double variance = 0;
    for (const BacktestDay& day : days) {
        hits += day.hits;
        expected += day.expected;
        const double residual = day.hits - day.expected;
        variance += residual * residual;
        const double half = z * std::sqrt(variance);
        curves.dates.push_back(day.date);
        curves.observed.push_back(hits);
        curves.expected.push_back(expected);
        curves.low.push_back(std::max(0.0, expected - half));
        curves.high.push_back(expected + half);
    }
    return curves;
}

AxisTicks RoundAxisTicks(double bottom, double top) {
    // A span under six units would give fractional ticks on a count.
    const double span = std::max(6.0, top - bottom);
    const double power = std::pow(10.0, std::floor(std::log10(span / 6)));
    double step = power;
    for (double factor : {2.0, 5.0, 10.0})
        if (span / step > 8)
            step = factor * power;
    step = std::max(1.0, step);
    return {step, std::floor(bottom / step) * step, std::ceil(top / step) * step};
}

std::vector<DayNumber> DateAxisTicks(DayNumber first, DayNumber last, int most) {
    most = std::max(2, most);
    const int64_t span = std::max<int64_t>(0, int64_t{last} - first);
    // The smallest whole step that keeps the ticks within `most`.
    const int64_t step = std::max<int64_t>(1, (span + most - 2) / (most - 1));
    std::vector<DayNumber> ticks;
    for (int64_t day = first; day <= int64_t{first} + span; day += step)
        ticks.push_back(static_cast<DayNumber>(day));
    return ticks;
}

QString DateTickText(DayNumber day) {
    return FormatDayDmy(day).left(5);
}

QString DateAxisTitle(DayNumber first, DayNumber last) {
    const int from = DateFromDayNumber(first).year();
    const int to = DateFromDayNumber(last).year();
    return from == to ? QStringLiteral("Ngày (%1)").arg(from)
                      : QStringLiteral("Ngày (%1–%2)").arg(from).arg(to);
}
