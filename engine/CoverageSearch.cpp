#include "engine/CoverageSearch.h"

#include "engine/BitRuns.h"
#include "engine/NumberOrder.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace {

// Searches of at least this many lô run on packed days.
constexpr int kPackedFrom = 4;

} // namespace

CoverageSearch::CoverageSearch(const HitTables& tables)
    : m_tables(tables), m_words(tables.words()) {
    m_open.assign(static_cast<std::size_t>(kMaxSetSize) * m_words, 0);
    m_packed.assign(static_cast<std::size_t>(100) * m_words, 0);
}

uint64_t CoverageSearch::PackBitsPlain(uint64_t bits, uint64_t mask) {
    uint64_t out = 0;
    for (int j = 0; mask != 0; ++j, mask &= mask - 1)
        out |= ((bits >> std::countr_zero(mask)) & 1) << j;
    return out;
}

namespace {

__attribute__((target("bmi2"))) uint64_t PackBitsBmi2(uint64_t bits, uint64_t mask) {
    return __builtin_ia32_pext_di(bits, mask);
}

const bool kHasBmi2 = __builtin_cpu_supports("bmi2");

} // namespace

uint64_t CoverageSearch::PackBits(uint64_t bits, uint64_t mask) {
    return kHasBmi2 ? PackBitsBmi2(bits, mask) : PackBitsPlain(bits, mask);
}

int CoverageSearch::pack(const uint64_t* open, int next) {
    int total = 0;
    for (int w = 0; w < m_words; ++w)
        total += std::popcount(open[w]);
    const int words = std::max(1, (total + 63) / 64);
    for (int position = next; position < 100; ++position) {
        const uint64_t* days = m_tables.atLeast(position);
        uint64_t* row = m_packed.data() + static_cast<std::size_t>(position) * words;
        std::fill(row, row + words, 0);
        int at = 0; // next packed bit
        for (int w = 0; w < m_words; ++w) {
            if (open[w] == 0)
                continue;
            const uint64_t bits = PackBits(days[w], open[w]);
            row[at / 64] |= bits << (at % 64);
            if (at % 64 != 0 && at / 64 + 1 < words)
                row[at / 64 + 1] |= bits >> (64 - at % 64);
            at += std::popcount(open[w]);
        }
    }
    // The packed open days: the lowest `total` bits.
    uint64_t* all = m_open.data() + static_cast<std::size_t>(kMaxSetSize - 1) * m_words;
    for (int w = 0; w < words; ++w) {
        const int bits = std::clamp(total - 64 * w, 0, 64);
        all[w] = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    }
    m_rows = m_packed.data();
    m_rowStride = static_cast<std::size_t>(words);
    return words;
}

CoverageSearch::Answer CoverageSearch::reaches(const uint64_t* open, int next, const int* gains,
                                               int m, int need, int budget) {
    return start(true, open, next, gains, m, need, budget);
}

CoverageSearch::Answer CoverageSearch::staysWithin(const uint64_t* open, int next, const int* gains,
                                                   int m, int allowed, int budget) {
    return start(false, open, next, gains, m, allowed, budget);
}

CoverageSearch::Answer CoverageSearch::start(bool most, const uint64_t* open, int next,
                                             const int* gains, int m, int days, int budget) {
    int positions[100];
    const int n = std::max(0, 100 - next);
    for (int i = 0; i < n; ++i)
        positions[i] = next + i;
    m_budget = budget;
    m_rows = m_tables.atLeast(0);
    m_rowStride = static_cast<std::size_t>(m_tables.levels()) * m_words;
    m_searchWords = m_words;
    // A search of many lô makes many passes: over the open days alone they
    // read fewer words.
    if (m >= kPackedFrom && m_words > 1) {
        m_searchWords = pack(open, next);
        open = m_open.data() + static_cast<std::size_t>(kMaxSetSize - 1) * m_words;
    }
    // A fixed word count lets the loops over a lô's days unroll.
    auto run = [&]<int Words>() {
        return most ? search<Words>(0, open, positions, gains, n, m, days)
                    : searchFew<Words>(0, open, positions, gains, n, m, days);
    };
    switch (m_searchWords) {
    case 1:
        return run.template operator()<1>();
    case 2:
        return run.template operator()<2>();
    case 3:
        return run.template operator()<3>();
    case 4:
        return run.template operator()<4>();
    case 6:
        return run.template operator()<6>();
    default:
        return run.template operator()<0>();
    }
}

template <int Words>
CoverageSearch::Answer CoverageSearch::searchFew(int depth, const uint64_t* open,
                                                 const int* positions, const int* gains, int n,
                                                 int m, int allowed) {
    if (m <= 0)
        return allowed >= 0 ? Answer::Yes : Answer::No;
    int keys[100]; // days << 8 | position, fewest days first
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (gains[i] <= allowed)
            keys[kept++] = gains[i] << 8 | positions[i];
    if (kept < m)
        return Answer::No;
    if (m == 1)
        return Answer::Yes;
    std::sort(keys, keys + kept);
    int g[100];
    int pos[100];
    for (int i = 0; i < kept; ++i) {
        g[i] = keys[i] >> 8;
        pos[i] = keys[i] & 0xFF;
    }
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    uint64_t* rest = m_open.data() + static_cast<std::size_t>(depth) * m_words;
    bool unknown = false;
    for (int i = 0; i + m <= kept; ++i) {
        if (m_budget-- <= 0)
            return Answer::Unknown;
        const uint64_t* days = daysOf(pos[i]);
        for (int w = 0; w < words; ++w)
            rest[w] = open[w] & ~days[w];
        // The lô after i: what each adds to i's days.
        const int restAllowed = allowed - g[i];
        int restGains[100];
        for (int j = i + 1; j < kept; ++j) {
            const uint64_t* other = daysOf(pos[j]);
            int c = 0;
            for (int w = 0; w < words; ++w)
                c += std::popcount(other[w] & rest[w]);
            restGains[j - i - 1] = c;
        }
        const Answer a = searchFew<Words>(depth + 1, rest, pos + i + 1, restGains, kept - i - 1,
                                          m - 1, restAllowed);
        if (a == Answer::Yes)
            return a;
        unknown = unknown || a == Answer::Unknown;
    }
    return unknown ? Answer::Unknown : Answer::No;
}

template <int Words>
CoverageSearch::Answer CoverageSearch::searchPair(const uint64_t* open, const int* positions,
                                                  const int* gains, int n, int need) {
    // Pairs whose counts add up to the need, in any order: a pair covers
    // what its first lô does plus what the second adds on the rest.
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    int best = 0;
    for (int i = 0; i < n; ++i)
        best = std::max(best, gains[i]);
    int kept[100];
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (gains[i] >= need - best)
            kept[count++] = i;
    for (int a = 0; a + 1 < count; ++a) {
        if (m_budget-- <= 0)
            return Answer::Unknown;
        const int ga = gains[kept[a]];
        const uint64_t* first = daysOf(positions[kept[a]]);
        for (int b = a + 1; b < count; ++b) {
            if (ga + gains[kept[b]] < need)
                continue;
            const uint64_t* second = daysOf(positions[kept[b]]);
            int added = 0;
            for (int w = 0; w < words; ++w)
                added += std::popcount(second[w] & open[w] & ~first[w]);
            if (ga + added >= need)
                return Answer::Yes;
        }
    }
    return Answer::No;
}

template <int Words>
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
    if (m == 2)
        return searchPair<Words>(open, positions, gains, n, need);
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
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    uint64_t* rest = m_open.data() + static_cast<std::size_t>(depth) * m_words;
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
        const uint64_t* days = daysOf(pos[i]);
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
            const uint64_t* other = daysOf(pos[end]);
            int c = 0;
            for (int w = 0; w < words; ++w)
                c += std::popcount(other[w] & rest[w]);
            restGains[end - i - 1] = c;
        }
        const Answer a =
            search<Words>(depth + 1, rest, pos + i + 1, restGains, end - i - 1, m - 1, restNeed);
        if (a == Answer::Yes)
            return a;
        unknown = unknown || a == Answer::Unknown;
    }
    return unknown ? Answer::Unknown : Answer::No;
}
