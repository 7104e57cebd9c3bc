#pragma once

#include "engine/HitTables.h"

#include <cstdint>

// The shares of the bound on the most hit days at thresholds of 2 and more:
// for each lô at positions next..99, units[v] counts its appearances, up to v
// a day, on the open days that lack v more (need + v * words, v =
// 1..levels), units[levels + 1] its appearances on the open days that lack
// more than levels (more); its share is the sum of units[v] * (scale / v),
// into gains[position - next]. levels() of the tables is 2 to 7.
namespace ShareGains {

void Portable(const HitTables& tables, const uint64_t* need, const uint64_t* more, int next,
              int scale, int* gains);
// Eight lô at a time; only where GroupHitCounts::HasAvx512().
void Avx512(const HitTables& tables, const uint64_t* need, const uint64_t* more, int next,
            int scale, int* gains);

} // namespace ShareGains
