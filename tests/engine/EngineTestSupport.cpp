/*
 * Builds the day tables that engine tests run on, from random draws, one given column or the
 * shipped history, and works out expected rows the slow, direct way. PlainTopRows sends each rank
 * of a block through PlainRow, which turns the rank into positions, the positions into lô and the
 * lô into measures. No state is kept here, but RandomDayTable advances the caller's generator, so
 * the order of calls decides what a seed yields.
 */
#include "tests/engine/EngineTestSupport.h"

#include "core/ArchiveReader.h"
#include "core/KqxsError.h"
#include "engine/NumberOrder.h"
#include "engine/SortOrder.h"

#include <algorithm>
#include <array>

DayTable RandomDayTable(int days, std::mt19937& rng, int spread) {
    DayTable table(days);
    std::uniform_int_distribution<int> any(0, 99);
    // About half the prizes use this range: with spread 10 a favoured lô gets 0.5/10 + 0.5/100 =
    // 5.5% of the prizes, another one 0.5%. A spread above 100 would index past kNumberOrder.
    std::uniform_int_distribution<int> favoured(0, std::max(0, spread - 1));
    std::bernoulli_distribution pickFavoured(0.5);
    for (int d = 0; d < days; ++d)
        for (int prize = 0; prize < 27; ++prize) {
            const int lo = pickFavoured(rng) ? kNumberOrder[favoured(rng)] : any(rng);
            ++table.row(d)[lo];
        }
    return table;
}

DayTable TableWithColumn(int lo, const std::vector<int>& counts) {
    DayTable table(static_cast<int>(counts.size()));
    for (int d = 0; d < table.days(); ++d)
        table.row(d)[lo] = counts[d];
    return table;
}

ResultRow PlainRow(const DayTable& table, int k, int threshold, int64_t rank, QChar separator) {
    // Ranks start at 1, and k must not exceed kMaxSetSize, the length of lo.
    const std::vector<int> positions = GetCombinationByRank(rank, 100, k);
    int lo[kMaxSetSize];
    for (int i = 0; i < k; ++i)
        lo[i] = kNumberOrder[positions[i]];
    return MakeResultRow(rank, k, EvaluateSet(table, lo, k, threshold), separator);
}

std::vector<ResultRow> PlainTopRows(const DayTable& table, int k, int threshold, RankBlock block,
                                    ResultSlot sortSlot, int sortDirection, int capacity) {
    std::vector<ResultRow> rows;
    rows.reserve(static_cast<std::size_t>(block.size()));
    for (int64_t rank = block.first; rank <= block.last; ++rank)
        rows.push_back(PlainRow(table, k, threshold, rank));
    // partial_sort needs its middle inside the range, so a capacity above the row count is cut to
    // that count.
    const auto n = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(capacity));
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(),
                      [&](const ResultRow& a, const ResultRow& b) {
                          return ResultComesBefore(a, b, sortSlot, sortDirection);
                      });
    rows.resize(n);
    return rows;
}

DayTable ArchiveDays(int days) {
    const ArchiveReader::Result read = ArchiveReader::readFile(QStringLiteral(KQXS_HISTORY));
    if (!read.errors.empty() || static_cast<int>(read.records.size()) < days)
        throw KqxsError(QStringLiteral("the shipped history %1 is damaged or shorter than %2 days")
                            .arg(QStringLiteral(KQXS_HISTORY))
                            .arg(days));
    DayTable table;
    // The size check above keeps this unsigned subtraction from wrapping.
    for (std::size_t i = read.records.size() - days; i < read.records.size(); ++i) {
        // A negative LoOfPrize is skipped because it would index before the array.
        std::array<int32_t, 100> counts{};
        for (const QString& prize : read.records[i].Prizes)
            if (const int lo = TKQXSRecord::LoOfPrize(prize); lo >= 0)
                ++counts[lo];
        table.appendRow(counts.data());
    }
    return table;
}
