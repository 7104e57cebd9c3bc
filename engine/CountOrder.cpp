#include "engine/CountOrder.h"

#include <algorithm>
#include <bit>
#include <immintrin.h>
#include <utility>
#include <vector>

namespace CountOrder {

namespace {

// The lô i < n whose count lies in [lowest, highest], their counts, and the
// least and largest of those counts; returns how many. Without a branch per lô.
int InRange(const int* gains, int n, int lowest, int highest, int* index, int* count, int& lo,
            int& hi) {
    int kept = 0;
    lo = highest;
    hi = lowest;
    for (int i = 0; i < n; ++i) {
        const int c = gains[i];
        const bool in = c >= lowest && c <= highest;
        index[kept] = i;
        count[kept] = c;
        kept += in;
        lo = in ? std::min(lo, c) : lo;
        hi = in ? std::max(hi, c) : hi;
    }
    return kept;
}

// The same sixteen lô at a time. index and count have room for 16 more.
__attribute__((target("avx512f"))) int InRangeAvx512(const int* gains, int n, int lowest,
                                                     int highest, int* index, int* count, int& lo,
                                                     int& hi) {
    const __m512i low = _mm512_set1_epi32(lowest);
    const __m512i high = _mm512_set1_epi32(highest);
    __m512i at = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i least = high;
    __m512i largest = low;
    int kept = 0;
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes =
            n - i >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (n - i)) - 1);
        const __m512i c = _mm512_maskz_loadu_epi32(lanes, gains + i);
        const __mmask16 in =
            _mm512_mask_cmple_epi32_mask(_mm512_mask_cmpge_epi32_mask(lanes, c, low), c, high);
        _mm512_storeu_si512(index + kept, _mm512_maskz_compress_epi32(in, at));
        _mm512_storeu_si512(count + kept, _mm512_maskz_compress_epi32(in, c));
        least = _mm512_mask_min_epi32(least, in, least, c);
        largest = _mm512_mask_max_epi32(largest, in, largest, c);
        kept += std::popcount(static_cast<unsigned>(in));
        at = _mm512_add_epi32(at, _mm512_set1_epi32(16));
    }
    // Halving the lanes four times. (The masked forms: GCC 12 warns of the
    // undefined source the plain ones start from.)
    const __mmask16 all = 0xFFFF;
    least = _mm512_mask_min_epi32(
        least, all, least, _mm512_mask_shuffle_i32x4(least, all, least, least, _MM_PERM_BADC));
    least = _mm512_mask_min_epi32(
        least, all, least, _mm512_mask_shuffle_i32x4(least, all, least, least, _MM_PERM_CDAB));
    least = _mm512_mask_min_epi32(least, all, least,
                                  _mm512_mask_shuffle_epi32(least, all, least, _MM_PERM_BADC));
    least = _mm512_mask_min_epi32(least, all, least,
                                  _mm512_mask_shuffle_epi32(least, all, least, _MM_PERM_CDAB));
    largest = _mm512_mask_max_epi32(
        largest, all, largest,
        _mm512_mask_shuffle_i32x4(largest, all, largest, largest, _MM_PERM_BADC));
    largest = _mm512_mask_max_epi32(
        largest, all, largest,
        _mm512_mask_shuffle_i32x4(largest, all, largest, largest, _MM_PERM_CDAB));
    largest = _mm512_mask_max_epi32(
        largest, all, largest, _mm512_mask_shuffle_epi32(largest, all, largest, _MM_PERM_BADC));
    largest = _mm512_mask_max_epi32(
        largest, all, largest, _mm512_mask_shuffle_epi32(largest, all, largest, _MM_PERM_CDAB));
    alignas(64) int lane[2][16];
    _mm512_store_si512(lane[0], least);
    _mm512_store_si512(lane[1], largest);
    lo = lane[0][0];
    hi = lane[1][0];
    return kept;
}

// The counts the counting sort takes in one go: the days of 8 words.
constexpr int kCountRange = 512;

// SortInRange's order by std::sort, for counts of a wider range.
[[gnu::noinline]] void SortBySorting(const int* index, const int* count, int kept, bool descending,
                                     int* at, int* g) {
    std::vector<std::pair<int, int>> keyed(static_cast<std::size_t>(kept));
    for (int i = 0; i < kept; ++i)
        keyed[static_cast<std::size_t>(i)] = {descending ? -count[i] : count[i], index[i]};
    std::sort(keyed.begin(), keyed.end());
    for (int i = 0; i < kept; ++i) {
        const auto [key, lo] = keyed[static_cast<std::size_t>(i)];
        at[i] = lo;
        g[i] = descending ? -key : key;
    }
}

// Counts of at most this narrow a range, for at most kGatheredMost lô, go in
// order one count at a time on AVX-512: the lô of each count are gathered from
// the whole list at once.
constexpr int kGatheredRange = 32;
constexpr int kGatheredMost = 128;

// SortInRange's order by gathering the lô of each count in turn, most (or
// fewest) first; within a count they keep their order in the list. at and g
// have room for 16 more.
__attribute__((target("avx512f"))) void SortByGathering(const int* index, const int* count,
                                                        int kept, int lo, int hi, bool descending,
                                                        int* at, int* g) {
    constexpr int kVectors = kGatheredMost / 16;
    __m512i counts[kVectors];
    __m512i indices[kVectors];
    __mmask16 lanes[kVectors];
    const int vectors = (kept + 15) / 16;
    for (int v = 0; v < vectors; ++v) {
        const int left = kept - 16 * v;
        lanes[v] = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
        counts[v] = _mm512_maskz_loadu_epi32(lanes[v], count + 16 * v);
        indices[v] = _mm512_maskz_loadu_epi32(lanes[v], index + 16 * v);
    }
    int slot = 0;
    for (int step = 0; step <= hi - lo && slot < kept; ++step) {
        const __m512i value = _mm512_set1_epi32(descending ? hi - step : lo + step);
        for (int v = 0; v < vectors; ++v) {
            const __mmask16 same = _mm512_mask_cmpeq_epi32_mask(lanes[v], counts[v], value);
            _mm512_storeu_si512(at + slot, _mm512_maskz_compress_epi32(same, indices[v]));
            _mm512_storeu_si512(g + slot, value);
            slot += std::popcount(static_cast<unsigned>(same));
        }
    }
}

} // namespace

// The lô of an in-range list (index, count: kept of them, counts lo..hi) in
// the order of their counts (most first when `descending`, ties by index):
// their indices into `at`, their counts into g.
void SortInRange(bool vector, const int* index, const int* count, int kept, int lo, int hi,
                 bool descending, int* at, int* g) {
    const int range = hi - lo + 1;
    if (vector && range <= kGatheredRange && kept <= kGatheredMost) {
        SortByGathering(index, count, kept, lo, hi, descending, at, g);
        return;
    }
    if (range > kCountRange) { // more days than the searches are made for
        SortBySorting(index, count, kept, descending, at, g);
        return;
    }
    int start[kCountRange + 1]; // per count: where its indices go, then one past them
    std::fill(start, start + range + 1, 0);
    for (int i = 0; i < kept; ++i)
        ++start[descending ? hi - count[i] + 1 : count[i] - lo + 1];
    for (int r = 1; r < range; ++r)
        start[r] += start[r - 1];
    for (int i = 0; i < kept; ++i) {
        const int slot = start[descending ? hi - count[i] : count[i] - lo]++;
        at[slot] = index[i];
        g[slot] = count[i];
    }
}

int InRangeOf(bool vector, const int* gains, int n, int lowest, int highest, int* index, int* count,
              int& lo, int& hi) {
    return vector ? InRangeAvx512(gains, n, lowest, highest, index, count, lo, hi)
                  : InRange(gains, n, lowest, highest, index, count, lo, hi);
}

// The indices i < n whose count lies in [lowest, highest], in the order of
// their counts as above, into `at`, and their counts into g; returns how many.
int SortByCount(bool vector, const int* gains, int n, int lowest, int highest, bool descending,
                int* at, int* g) {
    int index[100 + 16];
    int count[100 + 16];
    int lo = 0;
    int hi = 0;
    const int kept = InRangeOf(vector, gains, n, lowest, highest, index, count, lo, hi);
    if (kept > 0)
        SortInRange(vector, index, count, kept, lo, hi, descending, at, g);
    return kept;
}

} // namespace CountOrder
