#pragma once

#include "DayTable.h"
#include "ResultRow.h"

#include <QChar>
#include <QString>
#include <cstdint>

// The ten measures of one set over a day window, all as numbers. The two ratio
// texts are exact fractions; they are kept as their half-up rounded hundredths so
// that sorting by them and printing them agree to the last digit.
struct SetMeasures {
    int32_t Win = 0;
    int32_t Miss = 0;
    int64_t TyLeWinHundredths = 0; // round-half-up(Win * 100 / D, 2 decimals) * 100
    int64_t TongSoNhay = 0;
    int64_t TyLeVeDeuHundredths = 0; // round-half-up(completed miss-run sum / count) * 100
    int32_t MaxThong = 0;
    int32_t DangThong = 0;
    int32_t MaxGan = 0;
    int32_t DangGan = 0;
    int32_t ChomGan = 0;

    bool operator==(const SetMeasures&) const = default;
};

// numerator / denominator rounded to hundredths, a half rounded up (denominator > 0,
// numerator >= 0): 25/8 = 3.125 -> 313, 5/8 = 0.625 -> 63.
int64_t RoundedHundredths(int64_t numerator, int64_t denominator);
// Hundredths as text with exactly two decimals and no grouping: 313 -> "3.13".
QString HundredthsText(int64_t hundredths, QChar decimalSeparator);

// The plain evaluation, written as the measures are defined: one pass over the
// days, oldest first, tracking runs of hit and miss days. The lô values are
// lo[0..k-1] (0..99); a day is a hit when the sum of its counts at those lô is at
// least threshold. The table must have at least one day. This is the reference
// the fast kernel is tested against.
SetMeasures EvaluateSet(const DayTable& table, const int* lo, int k, int threshold);

// The number a slot of a result row orders by: slots 2..11 (4 and 6 as their
// hundredths); any other slot orders by TongSoNhay, as slot 5 does.
int64_t MeasureValue(const SetMeasures& m, int slot);

// The result row of a measured set: slot 0 the rank, slot 1 the set text, the two
// ratio texts with the given decimal separator ("40.00%", "2.50").
ResultRow MakeResultRow(int64_t rank, int k, const SetMeasures& m, QChar decimalSeparator);
