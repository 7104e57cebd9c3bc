#pragma once

#include "Backtest.h"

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
