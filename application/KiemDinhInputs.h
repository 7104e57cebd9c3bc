#pragma once

#include "engine/Backtest.h"

#include <QString>
#include <vector>

// The backtest window's inputs as the user typed them.
struct KiemDinhInputTexts {
    DayNumber from = 0; // the range's pickers
    DayNumber to = 0;
    QString top;       // R, rows taken each day
    QString days;      // N
    QString k;         // set size
    QString threshold; // hit threshold
    int measure = 0;   // item of the measure list, -1 none
    int order = 0;     // item of the order list, -1 none
    bool operator==(const KiemDinhInputTexts&) const = default;
};

// The input a check found at fault, in the order the checks run (the order
// of the window's controls).
enum class KiemDinhField { None, Range, Top, Days, K, Threshold, Measure, Order };

struct KiemDinhCheck {
    KiemDinhField field = KiemDinhField::None; // None: every input passes
    QString message;                           // the first fault's message
    BacktestSettings settings;                 // the backtest, when every input passes
};

// Checks the inputs in order and stops at the first fault. Numbers are read as
// the main window reads them: empty, then not a number, then out of range.
KiemDinhCheck CheckKiemDinhInputs(const KiemDinhInputTexts& inputs);

// The range a window opens with: up to the newest stored day on or before the
// chosen day (the newest of all when none is that early), covering the last
// kDefaultBacktestDays stored days. With the chosen day at today this is the
// last 365 stored days.
BacktestRange OpeningRange(const std::vector<DayNumber>& storedDates, DayNumber chosenDay);
