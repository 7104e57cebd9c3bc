#pragma once

#include "core/DayTable.h"
#include "engine/ResultRow.h"
#include "engine/SetMeasures.h"

#include <QChar>
#include <cstdint>

// The plain evaluation, written as the measures are defined: the days fed to a
// RunTracker oldest first. The lô values are lo[0..k-1] (0..99); a day's count
// is the sum of its counts at those lô. The table must have at least one day.
// This is the reference the fast kernel (BlockWorker) is tested against.
SetMeasures EvaluateSet(const DayTable& table, const int* lo, int k, int threshold);

// The result row of a measured set: slot STT the rank, BoLo the set text, the
// two ratio texts with the given decimal separator ("40.00%", "2.50").
ResultRow MakeResultRow(int64_t rank, int k, const SetMeasures& m, QChar decimalSeparator);
