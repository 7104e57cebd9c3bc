#include "engine/BoundSearch.h"

#include <immintrin.h>

namespace BoundSearch {

namespace {

// The masked forms throughout: GCC 12 warns of the undefined source the plain
// ones start from.
constexpr __mmask16 kAll = 0xFFFF;

// Sorts each lane of v into the lane's Keep best (best[0] largest).
template <int Keep>
__attribute__((target("avx512f"))) inline void Insert(__m512i (&best)[Keep], __m512i v) {
    for (int i = 0; i < Keep; ++i) {
        const __m512i high = _mm512_mask_max_epi32(v, kAll, best[i], v);
        v = _mm512_mask_min_epi32(v, kAll, best[i], v);
        best[i] = high;
    }
}

// v with its lanes swapped: 256-bit halves, 128-bit quarters, 64-bit pairs
// or 32-bit neighbours (Step 0 to 3).
template <int Step> __attribute__((target("avx512f"))) inline __m512i Swapped(__m512i v) {
    if constexpr (Step == 0)
        return _mm512_mask_shuffle_i32x4(v, kAll, v, v, _MM_PERM_BADC);
    else if constexpr (Step == 1)
        return _mm512_mask_shuffle_i32x4(v, kAll, v, v, _MM_PERM_CDAB);
    else if constexpr (Step == 2)
        return _mm512_mask_shuffle_epi32(v, kAll, v, _MM_PERM_BADC);
    else
        return _mm512_mask_shuffle_epi32(v, kAll, v, _MM_PERM_CDAB);
}

// Each lane's Keep best joined with those of the lane Swapped<Step> gives it.
template <int Keep, int Step>
__attribute__((target("avx512f"))) inline void Join(__m512i (&best)[Keep]) {
    __m512i other[Keep];
    for (int i = 0; i < Keep; ++i)
        other[i] = Swapped<Step>(best[i]);
    for (int i = 0; i < Keep; ++i)
        Insert<Keep>(best, other[i]);
}

template <int Keep>
__attribute__((target("avx512f"))) int SumOfLargestLanes(const int* values, int count) {
    const __m512i none = _mm512_set1_epi32(std::numeric_limits<int>::min());
    __m512i best[Keep];
    for (__m512i& b : best)
        b = none;
    for (int at = 0; at < count; at += 16) {
        const __mmask16 lanes =
            count - at >= 16 ? kAll : static_cast<__mmask16>((1u << (count - at)) - 1);
        Insert<Keep>(best, _mm512_mask_loadu_epi32(none, lanes, values + at));
    }
    // Halving four times leaves the Keep best of all in lane 0.
    Join<Keep, 0>(best);
    Join<Keep, 1>(best);
    Join<Keep, 2>(best);
    Join<Keep, 3>(best);
    int sum = 0;
    for (int i = 0; i < Keep; ++i) {
        alignas(64) int lane[16];
        _mm512_store_si512(lane, best[i]);
        sum += lane[0];
    }
    return sum;
}

} // namespace

int SumOfLargestAvx512(const int* values, int count, int keep) {
    switch (keep) {
    case 1:
        return SumOfLargestLanes<1>(values, count);
    case 2:
        return SumOfLargestLanes<2>(values, count);
    case 3:
        return SumOfLargestLanes<3>(values, count);
    default:
        return SumOfLargestLanes<4>(values, count);
    }
}

} // namespace BoundSearch
