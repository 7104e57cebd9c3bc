#include "CoverageSearch.h"

#include "NumberOrder.h"

#include <algorithm>
#include <bit>
#include <functional>

CoverageSearch::CoverageSearch(const HitTables& tables)
    : m_tables(tables), m_words(tables.words()) {
    m_open.assign(static_cast<std::size_t>(kMaxSetSize) * m_words, 0);
}

CoverageSearch::Answer CoverageSearch::reaches(const uint64_t* open, int next, const int* gains,
                                               int m, int need, int budget) {
    int positions[100];
    const int n = std::max(0, 100 - next);
    for (int i = 0; i < n; ++i)
        positions[i] = next + i;
    m_budget = budget;
    return search(0, open, positions, gains, n, m, need);
}

CoverageSearch::Answer CoverageSearch::search(int depth, const uint64_t* open, const int* positions,
                                              const int* gains, int n, int m, int need) {
    if (need <= 0)
        return n >= m ? Answer::Yes : Answer::No;
    if (m <= 0 || n < m)
        return Answer::No;
    int best = 0;
    for (int i = 0; i < n; ++i)
        best = std::max(best, gains[i]);
    if (m == 1)
        return best >= need ? Answer::Yes : Answer::No;
    // A lô of an answer brings at least what the other m - 1 cannot.
    const int floor = need - (m - 1) * best;
    int keys[100]; // days << 8 | position, most days first
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (gains[i] >= floor)
            keys[kept++] = gains[i] << 8 | positions[i];
    if (kept < m)
        return Answer::No;
    std::sort(keys, keys + kept, std::greater<int>());
    int g[100];
    int pos[100];
    for (int i = 0; i < kept; ++i) {
        g[i] = keys[i] >> 8;
        pos[i] = keys[i] & 0xFF;
    }
    const int words = m_words;
    uint64_t* rest = m_open.data() + static_cast<std::size_t>(depth) * words;
    int window = 0; // g[i] + .. + g[i + m - 1]: the most a set whose first lô is i brings
    for (int i = 0; i < m; ++i)
        window += g[i];
    bool unknown = false;
    for (int i = 0; i + m <= kept; ++i) {
        if (i > 0)
            window += g[i + m - 1] - g[i - 1];
        if (window < need)
            break;
        if (m_budget-- <= 0)
            return Answer::Unknown;
        const uint64_t* days = m_tables.atLeast(pos[i]);
        for (int w = 0; w < words; ++w)
            rest[w] = open[w] & ~days[w];
        // The lô after i on what i leaves open; those that cannot reach the
        // rest of the need next to m - 2 others as good as the best are left
        // out (a lô brings no more there than it did here).
        const int restNeed = need - g[i];
        const int restFloor = restNeed - (m - 2) * (i + 1 < kept ? g[i + 1] : 0);
        int end = i + 1;
        int restGains[100];
        for (; end < kept && g[end] >= restFloor; ++end) {
            const uint64_t* other = m_tables.atLeast(pos[end]);
            int c = 0;
            for (int w = 0; w < words; ++w)
                c += std::popcount(other[w] & rest[w]);
            restGains[end - i - 1] = c;
        }
        const Answer a =
            search(depth + 1, rest, pos + i + 1, restGains, end - i - 1, m - 1, restNeed);
        if (a == Answer::Yes)
            return a;
        unknown = unknown || a == Answer::Unknown;
    }
    return unknown ? Answer::Unknown : Answer::No;
}
