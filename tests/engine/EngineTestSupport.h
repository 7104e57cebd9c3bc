#pragma once

#include "core/DayTable.h"
#include "engine/RankBlock.h"
#include "engine/ResultRow.h"
#include "engine/SetStatistics.h"

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

// The slots a run can be ordered by (the items of cbbKieuThongKe).
inline constexpr ResultSlot kSortSlots[] = {ResultSlot::Win, ResultSlot::TongSoNhay,
                                            ResultSlot::TyLeVeDeu, ResultSlot::DangGan,
                                            ResultSlot::ChomGan};

// Slots by name in test messages.
inline std::ostream& operator<<(std::ostream& out, ResultSlot slot) {
    return out << SlotName(slot);
}

// A day table of `days` draws of 27 prizes each. Prizes fall on the first
// `spread` lô of the number order far more often than on the rest, so that
// repeated lô, high day counts and long runs all occur.
DayTable RandomDayTable(int days, std::mt19937& rng, int spread = 100);

// A table whose column `lo` holds `counts` (oldest day first); other columns 0.
DayTable TableWithColumn(int lo, const std::vector<int>& counts);

// The result row of a rank, measured by the plain evaluation.
ResultRow PlainRow(const DayTable& table, int k, int threshold, int64_t rank,
                   QChar separator = u'.');

// The rows a worker must keep for a block, straight from the definitions: every
// rank measured plainly, ordered with the row comparer, the first `capacity`.
std::vector<ResultRow> PlainTopRows(const DayTable& table, int k, int threshold, RankBlock block,
                                    ResultSlot sortSlot, int sortDirection, int capacity);

// The newest `days` days of the shipped draw history (data/xsmb.csv.gz); throws
// KqxsError, failing the test, when it cannot be read or is shorter.
DayTable ArchiveDays(int days);
