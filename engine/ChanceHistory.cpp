/*
 * Builds day tables of fair draws: each row is zeroed, then counts the day's drawn lô. The
 * generator is created afresh from seed and history, so a reused table gets the same content as a
 * new one.
 */
#include "engine/ChanceHistory.h"

#include "engine/ChanceGenerator.h"

#include <algorithm>

void FillChanceHistory(DayTable& table, uint64_t seed, int64_t history) {
    ChanceGenerator generator(seed, static_cast<uint64_t>(history));
    for (int d = 0; d < table.days(); ++d) {
        int32_t* counts = table.row(d);
        std::fill(counts, counts + DayTable::kColumns, 0);
        for (int prize = 0; prize < kChancePrizesPerDay; ++prize)
            ++counts[generator.lo()];
    }
}

DayTable MakeChanceHistory(int days, uint64_t seed, int64_t history) {
    DayTable table(days);
    FillChanceHistory(table, seed, history);
    return table;
}
