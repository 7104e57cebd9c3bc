#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

// Runs of one bits in day masks, the primitives of the set kernel. A mask is
// `words` 64-bit words; bit i (word i / 64, bit i % 64) is one day, the newest
// day bit 0 (see HitTables), so a set's current run is its trailing run. Where a
// template takes Words, a nonzero value fixes the word count at compile time
// (loops unroll) and 0 reads it from the argument.
namespace BitRuns {

template <int Words> inline int WordCount(int dynamicWords) {
    return Words ? Words : dynamicWords;
}

template <int Words> inline int PopCount(const uint64_t* bits, int words) {
    int n = 0;
    for (int w = 0; w < WordCount<Words>(words); ++w)
        n += std::popcount(bits[w]);
    return n;
}

// Length of the newest run of misses: the zero bits below the lowest hit (all
// `days` when nothing hit).
template <int Words> inline int TrailingMisses(const uint64_t* hits, int words, int days) {
    if constexpr (Words == 1) {
        return std::min(days, std::countr_zero(hits[0]));
    } else {
        for (int w = 0; w < WordCount<Words>(words); ++w)
            if (hits[w] != 0)
                return 64 * w + std::countr_zero(hits[w]);
        return days;
    }
}

// Misses of completed runs: the miss bits (valid days that are not hits)
// without the newest run of misses, which is every miss bit below the lowest hit
// (all of them when nothing hit).
inline void CompletedMisses(const uint64_t* hits, const uint64_t* valid, int words, uint64_t* out) {
    uint64_t noHitBelow = ~uint64_t{0};
    for (int w = 0; w < words; ++w) {
        const uint64_t h = hits[w];
        const uint64_t newest = ~h & (h - 1) & noHitBelow;
        out[w] = ~h & valid[w] & ~newest;
        noHitBelow &= -static_cast<uint64_t>(h == 0);
    }
}

// The same on one word. h | (h - 1) is every hit plus the newest run of misses
// (every bit when there is no hit at all).
inline uint64_t CompletedMissesOneWord(uint64_t hits, uint64_t valid) {
    return valid & ~(hits | (hits - 1));
}

// Number of maximal runs of one bits: each run is counted at its highest bit.
inline int RunCount(const uint64_t* bits, int words) {
    int n = 0;
    for (int w = 0; w < words; ++w) {
        const uint64_t next = w + 1 < words ? bits[w + 1] << 63 : 0;
        n += std::popcount(bits[w] & ~((bits[w] >> 1) | next));
    }
    return n;
}

// Longest run of one bits in a fixed number of steps (a loop as long as the run
// would mispredict its exit): starts[j] marks where 2^j ones begin, then a binary
// search from the longest power down, each step a conditional move.
inline int LongestRunOneWord(uint64_t x) {
    uint64_t starts[6];
    starts[0] = x;
    for (int j = 1; j < 6; ++j)
        starts[j] = starts[j - 1] & (starts[j - 1] >> (1 << (j - 1)));
    // at: where `length` ones begin (every bit while length is 0).
    uint64_t at = ~uint64_t{0};
    int length = 0;
    for (int j = 5; j >= 0; --j) {
        const uint64_t longer = at & (starts[j] >> length);
        const bool found = longer != 0;
        at = found ? longer : at;
        length += static_cast<int>(found) << j;
    }
    // A full word of ones is the one run the six powers miss by one.
    return length + static_cast<int>(x == ~uint64_t{0});
}

// Whether x holds `length` consecutive one bits (1 <= length <= 65), in `steps`
// steps, at least bit_width(length - 1): each step ands x with itself moved down
// by half the length still to cover, so a bit survives exactly where such a run
// begins. A fixed step count (enough for the longest length) keeps the loop free
// of set-dependent branches; the surplus steps shift by zero.
inline bool HasRunOneWord(uint64_t x, int length, int steps) {
    int rest = length;
    for (int step = 0; step < steps; ++step) {
        const int s = rest >> 1;
        x &= x >> s;
        rest -= s;
    }
    return x != 0;
}

// The bits where `length` consecutive ones of x begin (length >= 1): the starts
// of the largest power of two within the length, doubled up, then two of those
// runs overlapping. Unlike the halving above, every bit keeps its meaning, so the
// starts of x & y are the starts of x and the starts of y.
inline uint64_t RunStartsOneWord(uint64_t x, int length) {
    if (length > 64)
        return 0;
    int power = 1;
    for (; 2 * power <= length; power *= 2)
        x &= x >> power;
    return x & (x >> (length - power));
}

// Bits of x (words long) moved down by s: out bit i is x bit i + s.
inline void ShiftDown(const uint64_t* x, int words, int s, uint64_t* out) {
    const int q = s / 64;
    const int r = s % 64;
    for (int w = 0; w < words; ++w) {
        const uint64_t low = w + q < words ? x[w + q] : 0;
        const uint64_t high = w + q + 1 < words ? x[w + q + 1] : 0;
        out[w] = r == 0 ? low : (low >> r) | (high << (64 - r));
    }
}

// Whether x (words long) holds `length` consecutive one bits. After doubling
// step j the bits mark where 2^j consecutive ones begin; with 2^j <= length <
// 2^(j+1), a run of `length` is two such runs overlapping, carried across word
// borders. scratch holds 2 * words words.
inline bool HasRunInWords(const uint64_t* x, int words, int length, uint64_t* scratch) {
    if (length <= 0)
        return true;
    if (length > 64 * words)
        return false;
    uint64_t* run = scratch;
    uint64_t* shifted = scratch + words;
    const int j = std::bit_width(static_cast<unsigned>(length)) - 1;
    if (j >= 6) {
        std::copy(x, x + words, run);
        for (int step = 0; step < j; ++step) {
            ShiftDown(run, words, 1 << step, shifted);
            for (int w = 0; w < words; ++w)
                run[w] &= shifted[w];
        }
        ShiftDown(run, words, length - (1 << j), shifted);
        uint64_t any = 0;
        for (int w = 0; w < words; ++w)
            any |= run[w] & shifted[w];
        return any != 0;
    }
    // Runs shorter than a word: every shift is below 64 bits, one pass per step
    // with the next word's low bits carried in (ascending w reads run[w + 1]
    // before it changes).
    auto shiftAnd = [&](const uint64_t* from, uint64_t* to, int s) {
        for (int w = 0; w < words; ++w) {
            const uint64_t next = w + 1 < words ? from[w + 1] : 0;
            to[w] = from[w] & (s == 0 ? from[w] : (from[w] >> s) | (next << (64 - s)));
        }
    };
    const uint64_t* from = x;
    for (int step = 0; step < j; ++step) {
        shiftAnd(from, run, 1 << step);
        from = run;
    }
    const int rest = length - (1 << j);
    uint64_t any = 0;
    for (int w = 0; w < words; ++w) {
        const uint64_t next = w + 1 < words ? from[w + 1] : 0;
        any |= from[w] & (rest == 0 ? from[w] : (from[w] >> rest) | (next << (64 - rest)));
    }
    return any != 0;
}

// Longest run of one bits over several words: whole-word runs are carried
// across borders, the rest measured word by word.
inline int LongestRunInWords(const uint64_t* x, int words) {
    int longest = 0;
    int carry = 0; // ones running into this word from the words below
    for (int w = 0; w < words; ++w) {
        const uint64_t v = x[w];
        if (v == ~uint64_t{0}) {
            carry += 64;
            continue;
        }
        longest = std::max({longest, carry + std::countr_one(v), LongestRunOneWord(v)});
        carry = std::countl_one(v);
    }
    return std::max(longest, carry);
}

// First bit at or after pos (below nbits) that differs from `state`; nbits if none.
inline int NextChange(const uint64_t* bits, int nbits, int pos, bool state) {
    int w = pos / 64;
    uint64_t x = (state ? ~bits[w] : bits[w]) & (~uint64_t{0} << (pos % 64));
    const int words = (nbits + 63) / 64;
    while (x == 0) {
        if (++w >= words)
            return nbits;
        x = state ? ~bits[w] : bits[w];
    }
    return std::min(nbits, 64 * w + std::countr_zero(x));
}

} // namespace BitRuns
