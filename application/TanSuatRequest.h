#pragma once

#include "core/NgayText.h"
#include "engine/ResultRow.h"

#include <QString>
#include <optional>

// What the set frequency window opens on: a result row (its set and measures,
// shown as received rather than recomputed) and the inputs it was computed with.
struct TanSuatRequest {
    // The oldest and newest draw day of a run's day table.
    struct DayRange {
        DayNumber first = 0;
        DayNumber last = 0;
    };

    ResultRow row;           // BoLo and the measures Win..ChomGan
    DayNumber chosenDay = 0; // the range ends the day before it
    int dayCount = 0;        // days of the range
    int threshold = 0;       // appearances a day needs to count as a hit
    // The run's own days, on which the row's values were computed: the range
    // is then those days instead of dayCount calendar days before chosenDay.
    std::optional<DayRange> runDays;
};

// The main window's inputs a row's frequency window opens with.
struct TanSuatInputs {
    QString dayCount;  // edtSoNgayThongKe as typed
    QString threshold; // edtSoNhayXacDinhTrung as typed
    DayNumber chosenDay = 0;
};

// The checks before the frequency window opens on a result row, in their
// order: the request (with a copy of the row), or the message that says why
// there is none. row: the grid's current row, nullptr when there is none;
// haveDays: draws are stored.
struct TanSuatOpening {
    std::optional<TanSuatRequest> request;
    QString message;
};
TanSuatOpening checkTanSuatOpening(const ResultRow* row, const TanSuatInputs& inputs,
                                   bool haveDays);
