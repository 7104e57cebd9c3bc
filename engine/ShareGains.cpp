/*
 * Scores each position from next to 99 as one more lô for a set. A day in need's mask v earns
 * scale / v for each appearance of the lô, up to v of them; a day in more earns scale / (levels +
 * 1) for each, up to levels. Portable does this one position at a time, Avx512 eight at a time
 * with the same result, and both write the score of a position to gains[position - next].
 */
#include "engine/ShareGains.h"

#include <bit>
#include <immintrin.h>

namespace ShareGains {

void Portable(const HitTables& tables, const uint64_t* need, const uint64_t* more, int next,
              int scale, int* gains) {
    const int levels = tables.levels();
    const int words = tables.words();
    for (int position = next; position < 100; ++position) {
        const uint64_t* atLeast = tables.atLeast(position); // count >= u at u - 1
        // A day's mask of counts >= u lies within that of u - 1, and counts of
        // 2 or more are rare: the first empty one ends the word.
        int units[9] = {};
        for (int w = 0; w < words; ++w) {
            for (int u = 1; u <= levels; ++u) {
                const uint64_t present = atLeast[(u - 1) * words + w];
                if (present == 0)
                    break;
                // A count of 2 is present at u = 1 and u = 2, so a day in need's mask 3 adds 2 to
                // units[3], worth 2 * (scale / 3). Mask 0 is not read.
                for (int v = u; v <= levels; ++v)
                    units[v] += std::popcount(need[v * words + w] & present);
                units[levels + 1] += std::popcount(more[w] & present);
            }
        }
        int g = 0;
        // The division is whole, so the shares are exact only when scale is a multiple of every v
        // up to levels + 1.
        for (int v = 1; v <= levels + 1; ++v)
            g += units[v] * (scale / v);
        gains[position - next] = g;
    }
}

namespace {

// Levels fixed, so that the unit counts stay in registers.
template <int Levels>
__attribute__((target("avx512f,avx512vpopcntdq"))) void
Avx512Levels(const HitTables& tables, const uint64_t* need, const uint64_t* more, int next,
             int scale, int* gains) {
    const int words = tables.words();
    for (int p = next; p < 100; p += 8) {
        // The last block may be partial: from next = 3 the blocks start at 3, 11, ..., 99, and the
        // last keeps one lane. Masked lanes are neither loaded nor stored, so gains needs just 100
        // - next entries.
        const __mmask8 lanes =
            100 - p >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (100 - p)) - 1);
        __m512i units[Levels + 2];
        for (__m512i& u : units)
            u = _mm512_setzero_si512();
        for (int w = 0; w < words; ++w) {
            const __m512i lacking = _mm512_set1_epi64(static_cast<long long>(more[w]));
            for (int u = 1; u <= Levels; ++u) {
                // A plane holds the same day word for consecutive positions, so one load fetches
                // eight candidates.
                const __m512i present =
                    _mm512_maskz_loadu_epi64(lanes, tables.atLeastPlane(u - 1, w) + p);
                for (int v = u; v <= Levels; ++v) {
                    const __m512i open =
                        _mm512_set1_epi64(static_cast<long long>(need[v * words + w]));
                    units[v] = _mm512_add_epi64(
                        units[v], _mm512_popcnt_epi64(_mm512_and_si512(present, open)));
                }
                units[Levels + 1] = _mm512_add_epi64(
                    units[Levels + 1], _mm512_popcnt_epi64(_mm512_and_si512(present, lacking)));
            }
        }
        __m512i g = _mm512_setzero_si512();
        // The multiply uses the low 32 bits of each lane, which is enough for counts of days.
        for (int v = 1; v <= Levels + 1; ++v)
            g = _mm512_add_epi64(
                g, _mm512_maskz_mul_epu32(0xFF, units[v], _mm512_set1_epi64(scale / v)));
        _mm512_mask_cvtepi64_storeu_epi32(gains + (p - next), lanes, g);
    }
}

} // namespace

// The CPU must support AVX-512F and VPOPCNTDQ; this is not checked here. The switch turns the
// run-time level count into a template argument.
void Avx512(const HitTables& tables, const uint64_t* need, const uint64_t* more, int next,
            int scale, int* gains) {
    switch (tables.levels()) {
    case 2:
        return Avx512Levels<2>(tables, need, more, next, scale, gains);
    case 3:
        return Avx512Levels<3>(tables, need, more, next, scale, gains);
    case 4:
        return Avx512Levels<4>(tables, need, more, next, scale, gains);
    case 5:
        return Avx512Levels<5>(tables, need, more, next, scale, gains);
    case 6:
        return Avx512Levels<6>(tables, need, more, next, scale, gains);
    case 7:
        return Avx512Levels<7>(tables, need, more, next, scale, gains);
    default:
        return Portable(tables, need, more, next, scale, gains);
    }
}

} // namespace ShareGains
