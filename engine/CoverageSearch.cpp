#include "engine/CoverageSearch.h"

#include "engine/BitRuns.h"
#include "engine/CountOrder.h"
#include "engine/GroupHitCounts.h"
#include "engine/NumberOrder.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <immintrin.h>
#include <limits>

namespace {

// Searches of at least this many lô run on packed days.
constexpr int kPackedFrom = 4;

} // namespace

using CountOrder::InRangeOf;
using CountOrder::SortByCount;
using CountOrder::SortInRange;

CoverageSearch::CoverageSearch(const HitTables& tables)
    : m_tables(tables), m_words(tables.words()),
      m_vector(tables.kernels() == HitTables::Kernels::Fastest && GroupHitCounts::HasAvx512()) {
    m_open.assign(static_cast<std::size_t>(kMaxSetSize) * m_words, 0);
    m_planes.assign(static_cast<std::size_t>(kMaxSetSize) * m_words * kPlaneWidth, 0);
    m_packed.assign(static_cast<std::size_t>(100) * m_words, 0);
}

uint64_t CoverageSearch::PackBitsPlain(uint64_t bits, uint64_t mask) {
    uint64_t out = 0;
    for (int j = 0; mask != 0; ++j, mask &= mask - 1)
        out |= ((bits >> std::countr_zero(mask)) & 1) << j;
    return out;
}

namespace {

// Inline, so that the packing of whole rows below runs the instruction itself.
__attribute__((target("bmi2"))) inline uint64_t PackBitsBmi2(uint64_t bits, uint64_t mask) {
    return __builtin_ia32_pext_di(bits, mask);
}

const bool kHasBmi2 = __builtin_cpu_supports("bmi2");

} // namespace

uint64_t CoverageSearch::PackBits(uint64_t bits, uint64_t mask) {
    return kHasBmi2 ? PackBitsBmi2(bits, mask) : PackBitsPlain(bits, mask);
}

namespace {

// Where each open word's bits go in a packed row.
struct OpenWords {
    int count = 0; // words with an open day
    int word[64];  // their index
    uint64_t mask[64];
    int at[64]; // their first packed bit
};

// One lô's days packed: row (packedWords words) gets the bits of days at the
// open days, in order.
__attribute__((target("bmi2"))) void PackRowBmi2(const uint64_t* days, const OpenWords& o,
                                                 uint64_t* row, int packedWords) {
    std::fill(row, row + packedWords, 0);
    for (int c = 0; c < o.count; ++c) {
        const uint64_t bits = PackBitsBmi2(days[o.word[c]], o.mask[c]);
        const int at = o.at[c];
        row[at / 64] |= bits << (at % 64);
        if (at % 64 != 0 && at / 64 + 1 < packedWords)
            row[at / 64 + 1] |= bits >> (64 - at % 64);
    }
}

void PackRowPlain(const uint64_t* days, const OpenWords& o, uint64_t* row, int packedWords) {
    std::fill(row, row + packedWords, 0);
    for (int c = 0; c < o.count; ++c) {
        const uint64_t bits = CoverageSearch::PackBitsPlain(days[o.word[c]], o.mask[c]);
        const int at = o.at[c];
        row[at / 64] |= bits << (at % 64);
        if (at % 64 != 0 && at / 64 + 1 < packedWords)
            row[at / 64 + 1] |= bits >> (64 - at % 64);
    }
}

} // namespace

int CoverageSearch::pack(const uint64_t* open, int next, const int* gains, int lowest,
                         int highest) {
    OpenWords o;
    int total = 0;
    for (int w = 0; w < m_words; ++w) {
        if (open[w] == 0)
            continue;
        o.word[o.count] = w;
        o.mask[o.count] = open[w];
        o.at[o.count] = total;
        ++o.count;
        total += std::popcount(open[w]);
    }
    const int words = std::max(1, (total + 63) / 64);
    // Only the lô the search's first branch keeps are read.
    for (int position = next; position < 100; ++position) {
        const int g = gains[position - next];
        if (g < lowest || g > highest)
            continue;
        uint64_t* row = m_packed.data() + static_cast<std::size_t>(position) * words;
        if (kHasBmi2)
            PackRowBmi2(m_tables.atLeast(position), o, row, words);
        else
            PackRowPlain(m_tables.atLeast(position), o, row, words);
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

CoverageSearch::Answer CoverageSearch::collect(const uint64_t* open, int next, const int* gains,
                                               int m, int need, int budget, std::size_t most,
                                               std::vector<Completion>& found) {
    m_found = &found;
    m_foundMost = most;
    m_foundFrom = found.size();
    const Answer a = start(true, open, next, gains, m, need, budget);
    m_found = nullptr;
    if (a == Answer::Unknown)
        found.resize(m_foundFrom);
    return a;
}

CoverageSearch::Answer CoverageSearch::staysWithin(const uint64_t* open, int next, const int* gains,
                                                   int m, int allowed, int budget) {
    return start(false, open, next, gains, m, allowed, budget);
}

CoverageSearch::Answer CoverageSearch::start(bool most, const uint64_t* open, int next,
                                             const int* gains, int m, int days, int budget) {
    const int n = std::max(0, 100 - next);
    const int best = n > 0 ? *std::max_element(gains, gains + n) : 0;
    m_budget = budget;
    m_rows = m_tables.atLeast(0);
    m_rowStride = static_cast<std::size_t>(m_tables.levels()) * m_words;
    m_searchWords = m_words;
    // A search of many lô makes many passes: over the open days alone they
    // read fewer words.
    if (m >= kPackedFrom && m_words > 1 && m_words <= 64) {
        int lowest = 0;
        int highest = days;
        if (most) { // the first branch's floor: what the m - 1 best cannot bring
            lowest = days - (m - 1) * best;
            highest = std::numeric_limits<int>::max();
        }
        m_searchWords = pack(open, next, gains, lowest, highest);
        open = m_open.data() + static_cast<std::size_t>(kMaxSetSize - 1) * m_words;
    }
    // A fixed word count lets the loops over a lô's days unroll.
    const Rows rows{m_rows + static_cast<std::size_t>(next) * m_rowStride, m_rowStride, 1};
    InRangeList fewest; // going for fewest days: the lô with no more than allowed
    if (!most)
        fewest.kept = InRangeOf(m_vector, gains, n, 0, days, fewest.index, fewest.count, fewest.lo,
                                fewest.hi);
    // Collecting, the first branch's rows are the lô at next, next + 1, ...
    int8_t firstPositions[100];
    if (m_found)
        for (int i = 0; i < n; ++i)
            firstPositions[i] = static_cast<int8_t>(next + i);
    auto run = [&]<int Words>() {
        if (!most)
            return searchFew<Words>(0, open, rows, fewest, m, days);
        return m_found ? search<Words, true>(0, open, rows, firstPositions, gains, best, n, m, days)
                       : search<Words, false>(0, open, rows, nullptr, gains, best, n, m, days);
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

namespace {

// The largest (or the smallest) of eight lanes, by halving them three times
// (the masked forms: GCC 12 warns of the undefined source the plain ones
// start from).
template <bool Largest> __attribute__((target("avx512f"))) inline int ExtremeLane(__m512i v) {
    const __mmask8 all = 0xFF;
    auto keep = [all](__m512i a, __m512i b) __attribute__((target("avx512f"))) {
        return Largest ? _mm512_mask_max_epi64(a, all, a, b) : _mm512_mask_min_epi64(a, all, a, b);
    };
    v = keep(v, _mm512_mask_shuffle_i64x2(v, all, v, v, _MM_PERM_BADC));
    v = keep(v, _mm512_mask_shuffle_i64x2(v, all, v, v, _MM_PERM_CDAB));
    v = keep(v, _mm512_mask_shuffle_epi32(v, 0xFFFF, v, _MM_PERM_BADC));
    alignas(64) int64_t lane[8];
    _mm512_store_si512(lane, v);
    return static_cast<int>(lane[0]);
}

// The days of rest on which plane lô j appears.
template <int Words>
int RestCount(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words, int j) {
    int c = 0;
    for (std::size_t w = 0; w < static_cast<std::size_t>(BitRuns::WordCount<Words>(words)); ++w)
        c += std::popcount(plane[w * width + j] & rest[w]);
    return c;
}

// The same for plane lô j..j+7 (the lanes), one load per word.
template <int Words>
__attribute__((target("avx512f,avx512vpopcntdq"))) inline __m512i
RestCounts(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words, int j,
           __mmask8 lanes) {
    __m512i sum = _mm512_setzero_si512();
    for (std::size_t w = 0; w < static_cast<std::size_t>(BitRuns::WordCount<Words>(words)); ++w) {
        const __m512i days = _mm512_maskz_loadu_epi64(lanes, plane + w * width + j);
        sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(_mm512_and_si512(
                                        days, _mm512_set1_epi64(static_cast<long long>(rest[w])))));
    }
    return sum;
}

template <int Words>
int PassPortable(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words,
                 int from, int to, int* gains) {
    int best = 0;
    for (int j = from; j < to; ++j) {
        const int c = RestCount<Words>(plane, width, rest, words, j);
        gains[j - from] = c;
        best = std::max(best, c);
    }
    return best;
}

// Eight lô at a time: their word w is one load from the plane.
template <int Words>
__attribute__((target("avx512f,avx512vpopcntdq"))) int
PassAvx512(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words, int from,
           int to, int* gains) {
    __m512i best = _mm512_setzero_si512();
    for (int j = from; j < to; j += 8) {
        const __mmask8 lanes =
            to - j >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (to - j)) - 1);
        const __m512i sum = RestCounts<Words>(plane, width, rest, words, j, lanes);
        _mm512_mask_cvtepi64_storeu_epi32(gains + (j - from), lanes, sum);
        best = _mm512_mask_max_epi64(best, 0xFF, best, sum); // the lanes past `to` hold 0
    }
    return ExtremeLane<true>(best);
}

// A pass that keeps only the lô with at most `highest` days of rest: their
// index j - from and count into index and count (room for 8 more), the least
// and largest count into lo and hi; returns how many.
template <int Words>
int PassWithinPortable(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words,
                       int from, int to, int highest, int* index, int* count, int& lo, int& hi) {
    int kept = 0;
    lo = highest;
    hi = 0;
    for (int j = from; j < to; ++j) {
        const int c = RestCount<Words>(plane, width, rest, words, j);
        const bool in = c <= highest;
        index[kept] = j - from;
        count[kept] = c;
        kept += in;
        lo = in ? std::min(lo, c) : lo;
        hi = in ? std::max(hi, c) : hi;
    }
    return kept;
}

template <int Words>
__attribute__((target("avx512f,avx512vpopcntdq"))) int
PassWithinAvx512(const uint64_t* plane, std::size_t width, const uint64_t* rest, int words,
                 int from, int to, int highest, int* index, int* count, int& lo, int& hi) {
    const __m512i high = _mm512_set1_epi64(highest);
    __m512i least = high;
    __m512i largest = _mm512_setzero_si512();
    __m512i at = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    int kept = 0;
    for (int j = from; j < to; j += 8) {
        const __mmask8 lanes =
            to - j >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (to - j)) - 1);
        const __m512i sum = RestCounts<Words>(plane, width, rest, words, j, lanes);
        const __mmask8 in = _mm512_mask_cmple_epi64_mask(lanes, sum, high);
        _mm512_mask_cvtepi64_storeu_epi32(index + kept, 0xFF, _mm512_maskz_compress_epi64(in, at));
        _mm512_mask_cvtepi64_storeu_epi32(count + kept, 0xFF, _mm512_maskz_compress_epi64(in, sum));
        least = _mm512_mask_min_epi64(least, in, least, sum);
        largest = _mm512_mask_max_epi64(largest, in, largest, sum);
        kept += std::popcount(static_cast<unsigned>(in));
        at = _mm512_add_epi64(at, _mm512_set1_epi64(8));
    }
    lo = ExtremeLane<false>(least);
    hi = ExtremeLane<true>(largest);
    return kept;
}

} // namespace

template <int Words>
int CoverageSearch::pass(const uint64_t* plane, const uint64_t* rest, int from, int to,
                         int* gains) const {
    return m_vector ? PassAvx512<Words>(plane, kPlaneWidth, rest, m_searchWords, from, to, gains)
                    : PassPortable<Words>(plane, kPlaneWidth, rest, m_searchWords, from, to, gains);
}

template <int Words>
int CoverageSearch::passWithin(const uint64_t* plane, const uint64_t* rest, int from, int to,
                               int highest, int* index, int* count, int& lo, int& hi) const {
    return m_vector ? PassWithinAvx512<Words>(plane, kPlaneWidth, rest, m_searchWords, from, to,
                                              highest, index, count, lo, hi)
                    : PassWithinPortable<Words>(plane, kPlaneWidth, rest, m_searchWords, from, to,
                                                highest, index, count, lo, hi);
}

template <int Words>
uint64_t* CoverageSearch::order(int depth, Rows rows, const int* at, int kept) {
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    uint64_t* plane = m_planes.data() + static_cast<std::size_t>(depth) * m_words * kPlaneWidth;
    for (int i = 0; i < kept; ++i)
        for (int w = 0; w < words; ++w)
            plane[static_cast<std::size_t>(w) * kPlaneWidth + i] = rows.at(at[i], w);
    return plane;
}

template <int Words>
CoverageSearch::Answer CoverageSearch::searchFew(int depth, const uint64_t* open, Rows rows,
                                                 const InRangeList& list, int m, int allowed) {
    if (m <= 0)
        return allowed >= 0 ? Answer::Yes : Answer::No;
    if (list.kept < m)
        return Answer::No;
    if (m == 1)
        return Answer::Yes;
    int at[100 + 16]; // the lô in rows, fewest days first
    int g[100 + 16];
    SortInRange(m_vector, list.index, list.count, list.kept, list.lo, list.hi, false, at, g);
    const int kept = list.kept;
    const uint64_t* plane = order<Words>(depth, rows, at, kept);
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    uint64_t* rest = m_open.data() + static_cast<std::size_t>(depth) * m_words;
    bool unknown = false;
    for (int i = 0; i + m <= kept; ++i) {
        if (m_budget-- <= 0)
            return Answer::Unknown;
        for (int w = 0; w < words; ++w)
            rest[w] = open[w] & ~plane[static_cast<std::size_t>(w) * kPlaneWidth + i];
        // The lô after i that add no more to i's days than are still allowed.
        const int restAllowed = allowed - g[i];
        InRangeList after;
        after.kept = passWithin<Words>(plane, rest, i + 1, kept, restAllowed, after.index,
                                       after.count, after.lo, after.hi);
        const Answer a = searchFew<Words>(depth + 1, rest, Rows{plane + i + 1, 1, kPlaneWidth},
                                          after, m - 1, restAllowed);
        if (a == Answer::Yes)
            return a;
        unknown = unknown || a == Answer::Unknown;
    }
    return unknown ? Answer::Unknown : Answer::No;
}

bool CoverageSearch::record(int depth, const int8_t* last, int count) {
    if (m_found->size() - m_foundFrom >= m_foundMost)
        return false;
    Completion c{};
    std::copy(m_path, m_path + depth, c.begin());
    std::copy(last, last + count, c.begin() + depth);
    m_found->push_back(c);
    return true;
}

CoverageSearch::Answer CoverageSearch::recordAll(int depth, const int8_t* rowPos, int n, int m) {
    if (m <= 0)
        return record(depth, nullptr, 0) ? Answer::Yes : Answer::Unknown;
    for (int i = 0; i + m <= n; ++i) {
        m_path[depth] = rowPos[i];
        if (recordAll(depth + 1, rowPos + i + 1, n - i - 1, m - 1) == Answer::Unknown)
            return Answer::Unknown;
    }
    return n >= m ? Answer::Yes : Answer::No;
}

template <int Words, bool Collect>
CoverageSearch::Answer CoverageSearch::searchPair(int depth, const uint64_t* open, Rows rows,
                                                  const int8_t* rowPos, const int* gains, int n,
                                                  int need) {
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
    bool found = false;
    for (int a = 0; a + 1 < count; ++a) {
        if (m_budget-- <= 0)
            return Answer::Unknown;
        const int ga = gains[kept[a]];
        for (int b = a + 1; b < count; ++b) {
            if (ga + gains[kept[b]] < need)
                continue;
            int added = 0;
            for (int w = 0; w < words; ++w)
                added += std::popcount(rows.at(kept[b], w) & open[w] & ~rows.at(kept[a], w));
            if (ga + added >= need) {
                if constexpr (!Collect)
                    return Answer::Yes;
                const int8_t pair[2] = {rowPos[kept[a]], rowPos[kept[b]]};
                if (!record(depth, pair, 2))
                    return Answer::Unknown;
                found = true;
            }
        }
    }
    return found ? Answer::Yes : Answer::No;
}

template <int Words, bool Collect>
CoverageSearch::Answer CoverageSearch::search(int depth, const uint64_t* open, Rows rows,
                                              const int8_t* rowPos, const int* gains, int best,
                                              int n, int m, int need) {
    if (need <= 0) {
        if constexpr (Collect)
            return recordAll(depth, rowPos, n, m);
        return n >= m ? Answer::Yes : Answer::No;
    }
    if (m <= 0 || n < m)
        return Answer::No;
    if (m == 1) {
        if constexpr (Collect) {
            bool found = false;
            for (int j = 0; j < n; ++j) {
                if (gains[j] < need)
                    continue;
                if (!record(depth, rowPos + j, 1))
                    return Answer::Unknown;
                found = true;
            }
            return found ? Answer::Yes : Answer::No;
        }
        return best >= need ? Answer::Yes : Answer::No;
    }
    if (m == 2)
        return searchPair<Words, Collect>(depth, open, rows, rowPos, gains, n, need);
    // A lô of an answer brings at least what the other m - 1 cannot.
    const int floor = need - (m - 1) * best;
    int at[100 + 16]; // the lô in rows, most days first
    int g[100 + 16];
    const int kept = SortByCount(m_vector, gains, n, floor, best, true, at, g);
    if (kept < m)
        return Answer::No;
    const uint64_t* plane = order<Words>(depth, rows, at, kept);
    int8_t* positions = nullptr;
    if constexpr (Collect) {
        positions = m_positions[depth];
        for (int i = 0; i < kept; ++i)
            positions[i] = rowPos[at[i]];
    }
    const int words = BitRuns::WordCount<Words>(m_searchWords);
    uint64_t* rest = m_open.data() + static_cast<std::size_t>(depth) * m_words;
    int window = 0; // g[i] + .. + g[i + m - 1]: the most a set whose first lô is i brings
    for (int i = 0; i < m; ++i)
        window += g[i];
    bool unknown = false;
    bool found = false;
    int end = kept; // the lô a branch keeps: their floor only rises with i
    for (int i = 0; i + m <= kept; ++i) {
        if (i > 0)
            window += g[i + m - 1] - g[i - 1];
        if (window < need)
            break;
        if (m_budget-- <= 0)
            return Answer::Unknown;
        for (int w = 0; w < words; ++w)
            rest[w] = open[w] & ~plane[static_cast<std::size_t>(w) * kPlaneWidth + i];
        // The lô after i on what i leaves open; those that cannot reach the
        // rest of the need next to m - 2 others as good as the best are left
        // out (a lô brings no more there than it did here).
        const int restNeed = need - g[i];
        const int restFloor = restNeed - (m - 2) * (i + 1 < kept ? g[i + 1] : 0);
        end = std::max(end, i + 1);
        while (end > i + 1 && g[end - 1] < restFloor)
            --end;
        int restGains[100];
        const int restBest = pass<Words>(plane, rest, i + 1, end, restGains);
        // Not even m - 1 lô as good as the best of them: the branch has no
        // answer (it would find none at once).
        if (restNeed > 0 && (m - 1) * restBest < restNeed)
            continue;
        if constexpr (Collect)
            m_path[depth] = positions[i];
        const Answer a =
            search<Words, Collect>(depth + 1, rest, Rows{plane + i + 1, 1, kPlaneWidth},
                                   Collect ? positions + i + 1 : nullptr, restGains, restBest,
                                   end - i - 1, m - 1, restNeed);
        if constexpr (Collect) {
            if (a == Answer::Unknown) // cut short: what was found is dropped anyway
                return a;
            found = found || a == Answer::Yes;
        } else {
            if (a == Answer::Yes)
                return a;
            unknown = unknown || a == Answer::Unknown;
        }
    }
    if constexpr (Collect)
        return found ? Answer::Yes : Answer::No;
    return unknown ? Answer::Unknown : Answer::No;
}
