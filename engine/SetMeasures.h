#pragma once

#include "engine/ResultSlot.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>

// The ten measures of one set over a run of days, all as numbers: what the
// result table shows in slots Win..ChomGan and the frequency window in its
// detail line. The two ratios are exact fractions; they are kept as their
// half-up rounded hundredths so that sorting by them and printing them agree to
// the last digit.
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
// numerator >= 0): 25/8 = 3.125 -> 313, 5/8 = 0.625 -> 63, 41/40 = 1.025 -> 103.
int64_t RoundedHundredths(int64_t numerator, int64_t denominator);
// Hundredths as text with exactly two decimals and no grouping: 313 -> "3.13".
QString HundredthsText(int64_t hundredths, QChar decimalSeparator);

// The two ratio texts as every window shows them: "40.00%" and "2.50".
QString TyLeWinText(const SetMeasures& m, QChar decimalSeparator);
QString TyLeVeDeuText(const SetMeasures& m, QChar decimalSeparator);
// The locale's decimal separator as one character ("." when it has none).
QChar DecimalSeparator(const QLocale& locale);

// The number a slot orders by: Win..ChomGan (the ratios as their hundredths);
// STT and BoLo order by TongSoNhay.
int64_t MeasureValue(const SetMeasures& m, ResultSlot slot);
