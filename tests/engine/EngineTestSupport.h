#pragma once

#include "DayTable.h"
#include "RankBlock.h"
#include "ResultRow.h"
#include "SetStatistics.h"

#include <cstdint>
#include <random>
#include <vector>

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
                                    int sortSlot, int sortDirection, int capacity);

// The newest `days` days of the shipped draw history (data/xsmb.csv.gz); throws
// KqxsError, failing the test, when it cannot be read or is shorter.
DayTable ArchiveDays(int days);
