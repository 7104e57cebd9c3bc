#include "engine/GroupHitCounts.h"

#include <cstddef>
#include <immintrin.h>

namespace GroupHitCounts {

namespace {

// Levels > 0: that many levels, fixed so that the loop over them unrolls; 0:
// `levels` of them.
template <int Levels>
__attribute__((target("avx512f,avx512vpopcntdq"))) void
CountWide(const uint64_t* need, const uint64_t* atLeastRows, int levels, int words, int first,
          int last, int32_t* counts) {
    if constexpr (Levels > 0)
        levels = Levels;
    const std::size_t rowWords = static_cast<std::size_t>(levels) * words;
    const int whole = words - words % 8;
    const __mmask8 tailLanes = static_cast<__mmask8>((1u << (words % 8)) - 1);
    for (int position = first; position <= last; ++position) {
        const uint64_t* atLeast = atLeastRows + static_cast<std::size_t>(position) * rowWords;
        __m512i sum = _mm512_setzero_si512();
        // Eight words of days at a time; the last, partial group is loaded
        // through a mask (its other lanes are zero and count nothing).
        for (int w = 0; w < words; w += 8) {
            const __mmask8 lanes = w < whole ? __mmask8{0xFF} : tailLanes;
            __m512i h = _mm512_maskz_loadu_epi64(lanes, need + w);
            for (int v = 1; v <= levels; ++v) {
                const __m512i n = _mm512_maskz_loadu_epi64(lanes, need + v * words + w);
                const __m512i a = _mm512_maskz_loadu_epi64(lanes, atLeast + (v - 1) * words + w);
                h = _mm512_ternarylogic_epi64(h, n, a, 0xF8); // h | (n & a)
            }
            sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(h));
        }
        alignas(64) uint64_t lane[8];
        _mm512_store_si512(lane, sum);
        counts[position - first] = static_cast<int32_t>(lane[0] + lane[1] + lane[2] + lane[3] +
                                                        lane[4] + lane[5] + lane[6] + lane[7]);
    }
}

} // namespace

void Avx512(const uint64_t* need, const uint64_t* atLeastRows, int levels, int words, int first,
            int last, int32_t* counts) {
    switch (levels) {
    case 1:
        return CountWide<1>(need, atLeastRows, levels, words, first, last, counts);
    case 2:
        return CountWide<2>(need, atLeastRows, levels, words, first, last, counts);
    case 3:
        return CountWide<3>(need, atLeastRows, levels, words, first, last, counts);
    default:
        return CountWide<0>(need, atLeastRows, levels, words, first, last, counts);
    }
}

bool HasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
}

} // namespace GroupHitCounts
