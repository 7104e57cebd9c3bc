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

// a's and b's 128-bit parts 0 and 2 plus their parts 1 and 3: [a0 + a1,
// a2 + a3, b0 + b1, b2 + b3]. (The masked forms here and below: GCC 12 warns of
// the undefined source the plain ones start from.)
__attribute__((target("avx512f"))) inline __m512i AddHalves(__m512i a, __m512i b) {
    return _mm512_add_epi64(_mm512_mask_shuffle_i64x2(a, 0xFF, a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                            _mm512_mask_shuffle_i64x2(a, 0xFF, a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The totals of the eight lanes of each of s[0..7], in lanes 0..7: added in
// pairs of lanes, then in 128-bit and 256-bit halves.
__attribute__((target("avx512f"))) inline __m512i LaneTotals(const __m512i* s) {
    __m512i pairs[4]; // lanes 2j, 2j + 1 of pairs[i]: part j of sets 2i and 2i + 1
    for (int i = 0; i < 4; ++i) {
        const __m512i a = s[2 * i];
        const __m512i b = s[2 * i + 1];
        pairs[i] = _mm512_add_epi64(_mm512_mask_unpacklo_epi64(a, 0xFF, a, b),
                                    _mm512_mask_unpackhi_epi64(a, 0xFF, a, b));
    }
    return AddHalves(AddHalves(pairs[0], pairs[1]), AddHalves(pairs[2], pairs[3]));
}

// The hit days of one set over Chunks groups of eight words, in lanes.
template <int Levels, int Chunks>
__attribute__((target("avx512f,avx512vpopcntdq"))) inline __m512i
ChunkCounts(const __m512i (&needs)[Levels + 1][Chunks], const uint64_t* atLeast, int words,
            __mmask8 tailLanes) {
    __m512i sum = _mm512_setzero_si512();
    for (int c = 0; c < Chunks; ++c) {
        const __mmask8 lanes = c + 1 < Chunks ? __mmask8{0xFF} : tailLanes;
        __m512i h = needs[0][c];
        for (int v = 1; v <= Levels; ++v)
            h = _mm512_ternarylogic_epi64(
                h, needs[v][c], _mm512_maskz_loadu_epi64(lanes, atLeast + (v - 1) * words + 8 * c),
                0xF8); // h | (n & a)
        sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(h));
    }
    return sum;
}

// The same with the word count fixed to Chunks groups of eight words: the
// group's need masks stay in registers, and eight sets are added up at once.
template <int Levels, int Chunks>
__attribute__((target("avx512f,avx512vpopcntdq"))) void
CountChunks(const uint64_t* need, const uint64_t* atLeastRows, int words, int first, int last,
            int32_t* counts) {
    const std::size_t rowWords = static_cast<std::size_t>(Levels) * words;
    const __mmask8 tailLanes =
        words % 8 == 0 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (words % 8)) - 1);
    __m512i needs[Levels + 1][Chunks];
    for (int v = 0; v <= Levels; ++v)
        for (int c = 0; c < Chunks; ++c)
            needs[v][c] = _mm512_maskz_loadu_epi64(c + 1 < Chunks ? __mmask8{0xFF} : tailLanes,
                                                   need + v * words + 8 * c);
    auto row = [&](int position) {
        return atLeastRows + static_cast<std::size_t>(position) * rowWords;
    };
    int position = first;
    for (; position + 7 <= last; position += 8) {
        __m512i sums[8];
        for (int j = 0; j < 8; ++j)
            sums[j] = ChunkCounts<Levels, Chunks>(needs, row(position + j), words, tailLanes);
        _mm512_mask_cvtepi64_storeu_epi32(counts + (position - first), 0xFF, LaneTotals(sums));
    }
    for (; position <= last; ++position) {
        alignas(64) uint64_t lane[8];
        _mm512_store_si512(lane,
                           ChunkCounts<Levels, Chunks>(needs, row(position), words, tailLanes));
        counts[position - first] = static_cast<int32_t>(lane[0] + lane[1] + lane[2] + lane[3] +
                                                        lane[4] + lane[5] + lane[6] + lane[7]);
    }
}

// The kernel for the word count: fixed groups of eight up to 64 words.
template <int Levels, int Chunks = 1>
void CountFixed(const uint64_t* need, const uint64_t* atLeastRows, int words, int first, int last,
                int32_t* counts) {
    if constexpr (Chunks > 8)
        CountWide<Levels>(need, atLeastRows, Levels, words, first, last, counts);
    else if ((words + 7) / 8 == Chunks)
        CountChunks<Levels, Chunks>(need, atLeastRows, words, first, last, counts);
    else
        CountFixed<Levels, Chunks + 1>(need, atLeastRows, words, first, last, counts);
}

} // namespace

void Avx512(const uint64_t* need, const uint64_t* atLeastRows, int levels, int words, int first,
            int last, int32_t* counts) {
    switch (levels) {
    case 1:
        return CountFixed<1>(need, atLeastRows, words, first, last, counts);
    case 2:
        return CountFixed<2>(need, atLeastRows, words, first, last, counts);
    case 3:
        return CountFixed<3>(need, atLeastRows, words, first, last, counts);
    default:
        return CountWide<0>(need, atLeastRows, levels, words, first, last, counts);
    }
}

bool HasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
}

} // namespace GroupHitCounts
