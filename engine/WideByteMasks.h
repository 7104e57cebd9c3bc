#pragma once

#include <cstdint>

// AVX-512 BW forms of the byte-count work a walk does once per group over long
// windows: a day's count is a byte, 64 days are one compare into one mask word.
// Only called where WideByteMasks::Available() is true; the portable forms live
// beside their callers (HitTables, PrefixCounts).
namespace WideByteMasks {

// Whether this processor runs the functions below (AVX-512 F and BW).
bool Available();

// out[w] = valid[w] & the days of word w whose count is at least `threshold`
// (1..255); counts holds 64 * words bytes.
void AtLeast(const uint8_t* counts, const uint64_t* valid, int words, int threshold, uint64_t* out);
// out[w] = valid[w] & the days of word w whose count equals `value` (0..255).
void Equal(const uint8_t* counts, const uint64_t* valid, int words, int value, uint64_t* out);
// out[i] = a[i] + b[i] for 64 * words bytes (wrapping, as counts never pass 255).
void Add(const uint8_t* a, const uint8_t* b, int words, uint8_t* out);

// HitTables::needMasks of the counts a[i] + b[i] (64 * words bytes each),
// without storing the sum: out[w] the days of word w whose sum reaches
// `threshold` (1..255), out[v * words + w] those whose sum is threshold - v,
// v = 1..levels; all within valid.
void NeedMasksOfSum(const uint8_t* a, const uint8_t* b, const uint64_t* valid, int words,
                    int threshold, int levels, uint64_t* out);

} // namespace WideByteMasks
