#pragma once

#include "engine/Backtest.h"

#include <QString>
#include <vector>

// The chart of a backtest: day by day, the hits so far against what chance
// gives so far, with the band in which the hits stay when the sets hit only as
// often as chance does.
struct KiemDinhCurves {
    std::vector<DayNumber> dates;
    std::vector<double> observed; // sum of h_d up to the day
    std::vector<double> expected; // sum of e_d up to the day
    std::vector<double> low;      // the band's edges, around `expected`
    std::vector<double> high;
};

// Curves over the days in the order given (a backtest gives them by date).
KiemDinhCurves CumulativeCurves(const std::vector<BacktestDay>& days);

// The value axis of the chart: whole-number ticks `step` apart at a round step
// (1, 2 or 5 times a power of ten), about six of them over at least six units,
// and the axis from `low` to `high` ending on ticks.
struct AxisTicks {
    double step = 1;
    double low = 0;
    double high = 0;
    bool operator==(const AxisTicks&) const = default;
};

// The ticks of an axis that shows the values from bottom to top (bottom <= top).
AxisTicks RoundAxisTicks(double bottom, double top);

// The date axis of the chart: ticks on whole days from `first`, a whole number
// of days apart, at most `most` of them (at least 2) up to `last`, so that no
// two ticks fall on the same day and read alike.
std::vector<DayNumber> DateAxisTicks(DayNumber first, DayNumber last, int most);
// A tick's text, short enough for a small window: "19/08".
QString DateTickText(DayNumber day);
// The axis title carries the years the short texts leave out: "Ngày (2026)",
// "Ngày (2025–2026)".
QString DateAxisTitle(DayNumber first, DayNumber last);
