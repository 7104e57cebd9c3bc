/*
 * Compares and adds day counts held one per byte, 64 at a time, with AVX-512 instructions. Word w
 * covers bytes 64 * w to 64 * w + 63, and bit i of its mask belongs to byte 64 * w + i. The target
 * attribute enables the instructions for single functions only, so Available() itself can run on a
 * processor without them; the others would stop there with an illegal instruction.
 */
#include "engine/WideByteMasks.h"

#include <algorithm>
#include <immintrin.h>

namespace WideByteMasks {

bool Available() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

__attribute__((target("avx512f,avx512bw"))) void
AtLeast(const uint8_t* counts, const uint64_t* valid, int words, int threshold, uint64_t* out) {
    // The cast keeps the bits: 200 becomes -56 as a signed char, and the unsigned compare below
    // reads it as 200 again.
    const __m512i limit = _mm512_set1_epi8(static_cast<char>(threshold));
    for (int w = 0; w < words; ++w) {
        // Unaligned loads, so the count arrays need no 64-byte alignment.
        const __m512i c = _mm512_loadu_si512(counts + 64 * w);
        out[w] = valid[w] & _mm512_cmpge_epu8_mask(c, limit);
    }
}

__attribute__((target("avx512f,avx512bw"))) void Equal(const uint8_t* counts, const uint64_t* valid,
                                                       int words, int value, uint64_t* out) {
    const __m512i wanted = _mm512_set1_epi8(static_cast<char>(value));
    for (int w = 0; w < words; ++w) {
        const __m512i c = _mm512_loadu_si512(counts + 64 * w);
        out[w] = valid[w] & _mm512_cmpeq_epu8_mask(c, wanted);
    }
}

__attribute__((target("avx512f,avx512bw"))) void Add(const uint8_t* a, const uint8_t* b, int words,
                                                     uint8_t* out) {
    for (int w = 0; w < words; ++w) {
        const __m512i sum =
            _mm512_add_epi8(_mm512_loadu_si512(a + 64 * w), _mm512_loadu_si512(b + 64 * w));
        _mm512_storeu_si512(out + 64 * w, sum);
    }
}

__attribute__((target("avx512f,avx512bw"))) void NeedMasksOfSum(const uint8_t* a, const uint8_t* b,
                                                                const uint64_t* valid, int words,
                                                                int threshold, int levels,
                                                                uint64_t* out) {
    // The compares go straight from mask registers to memory (the valid days
    // mask them); the values compared with stay in registers.
    const __m512i limit = _mm512_set1_epi8(static_cast<char>(threshold));
    // With threshold 5 and levels 2 this holds 4 and 3: sums of 5 or more go to row 0 of out, sums
    // of 4 to row 1, sums of 3 to row 2. out therefore needs (levels + 1) * words words.
    __m512i lacking[8];
    const int held = std::min(levels, 8);
    for (int v = 1; v <= held; ++v)
        lacking[v - 1] = _mm512_set1_epi8(static_cast<char>(threshold - v));
    for (int w = 0; w < words; ++w) {
        const __m512i sum =
            _mm512_add_epi8(_mm512_loadu_si512(a + 64 * w), _mm512_loadu_si512(b + 64 * w));
        const __mmask64 days = valid[w];
        out[w] = _mm512_mask_cmpge_epu8_mask(days, sum, limit);
        for (int v = 1; v <= held; ++v)
            out[v * words + w] = _mm512_mask_cmpeq_epu8_mask(days, sum, lacking[v - 1]);
        // Levels past the eight prepared ones build their compare value inside the loop, with the
        // same kind of result.
        for (int v = held + 1; v <= levels; ++v)
            out[v * words + w] = _mm512_mask_cmpeq_epu8_mask(
                days, sum, _mm512_set1_epi8(static_cast<char>(threshold - v)));
    }
}

} // namespace WideByteMasks
