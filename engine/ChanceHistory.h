#pragma once

#include "core/DayTable.h"

#include <cstdint>

// Chance histories: what fair draws give. A chance history has N days; each
// day has 27 prizes whose lô are independent and uniform over 00..99, and every
// day is usable. History h of a seed always holds the same lô (ChanceGenerator
// stream h).

inline constexpr int kChancePrizesPerDay = 27;
// The seed when none is chosen.
inline constexpr uint64_t kDefaultChanceSeed = 20260522;

// Rewrites every day of `table` (its day count is kept) as history `history` of `seed`.
void FillChanceHistory(DayTable& table, uint64_t seed, int64_t history);
// History `history` of `seed` with `days` days.
DayTable MakeChanceHistory(int days, uint64_t seed, int64_t history);
