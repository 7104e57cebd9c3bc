/*
 * Measures a set by summing its lô counts day by day into a RunTracker, and turns finished
 * measures into a display row. Measuring takes the set as lô values, while the row is made from
 * its rank, so the caller must pass a rank that belongs to the same set.
 */
#include "engine/SetStatistics.h"

#include "engine/NumberOrder.h"
#include "engine/RunTracker.h"

SetMeasures EvaluateSet(const DayTable& table, const int* lo, int k, int threshold) {
    RunTracker tracker(threshold);
    const int days = table.days();
    for (int d = 0; d < days; ++d) {
        const int32_t* row = table.row(d);
        int64_t count = 0;
        for (int i = 0; i < k; ++i)
            count += row[lo[i]];
        tracker.addDay(count);
    }
    return tracker.measures();
}

ResultRow MakeResultRow(int64_t rank, int k, const SetMeasures& m, QChar decimalSeparator) {
    // The buffer limits k to kMaxSetSize; a rank out of range throws before a row is made.
    int positions[kMaxSetSize];
    CombinationByRank(rank, 100, k, positions);
    ResultRow row;
    row.STT = rank;
    row.BoLo = SetText(positions, k);
    row.Win = m.Win;
    row.Miss = m.Miss;
    row.TyLeWin = TyLeWinText(m, decimalSeparator);
    row.TongSoNhay = m.TongSoNhay;
    row.TyLeVeDeu = TyLeVeDeuText(m, decimalSeparator);
    row.MaxThong = m.MaxThong;
    row.DangThong = m.DangThong;
    row.MaxGan = m.MaxGan;
    row.DangGan = m.DangGan;
    row.ChomGan = m.ChomGan;
    return row;
}
