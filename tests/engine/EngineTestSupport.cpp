#include "EngineTestSupport.h"

#include "NumberOrder.h"
#include "SortOrder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

DayTable RandomDayTable(int days, std::mt19937& rng, int spread) {
    DayTable table(days);
    std::uniform_int_distribution<int> any(0, 99);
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
    const auto n = std::min<std::size_t>(rows.size(), static_cast<std::size_t>(capacity));
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(),
                      [&](const ResultRow& a, const ResultRow& b) {
                          return ResultComesBefore(a, b, sortSlot, sortDirection);
                      });
    rows.resize(n);
    return rows;
}

DayTable ArchiveDays(int days) {
    const char* env = std::getenv("KQXS_XSMB_CSV");
    std::ifstream in(env ? env : KQXS_XSMB_CSV);
    std::string line;
    std::vector<std::array<int32_t, 100>> rows;
    if (!in || !std::getline(in, line))
        return {};
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string field;
        std::getline(fields, field, ','); // the date
        std::array<int32_t, 100> counts{};
        int prizes = 0;
        // A prize's last two digits are its value mod 100, whatever leading
        // zeros the archive dropped.
        for (; std::getline(fields, field, ','); ++prizes)
            ++counts[std::stol(field) % 100];
        if (prizes == 27)
            rows.push_back(counts);
    }
    DayTable table;
    if (static_cast<int>(rows.size()) < days)
        return table;
    for (std::size_t i = rows.size() - days; i < rows.size(); ++i)
        table.appendRow(rows[i].data());
    return table;
}
