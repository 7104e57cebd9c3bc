#pragma once

#include "core/DayTable.h"
#include "engine/SetMeasures.h"

#include <array>
#include <cstdint>
#include <vector>

// The day table of a run turned into the layout the set kernel reads, built once
// per run and shared read-only by all workers.
//
// Days are bits: bit i of the day masks (word i / 64, bit i % 64) is day D-1-i, so
// the newest day is bit 0 and a set's current run is its trailing run of equal
// bits. Everything is indexed by position in the number order, the order in which
// a block walks the sets.
class HitTables {
public:
    // Which code the walks over these tables run: the fastest this processor
    // has (AVX-512 over long windows, see wide()), or the portable code only.
    enum class Kernels { Fastest, Portable };

    // Throws KqxsError for an empty table, a negative count, or a day whose counts
    // add up to more than 255 (the per-day sums are held in bytes).
    HitTables(const DayTable& table, int threshold, Kernels kernels = Kernels::Fastest);

    int days() const { return m_days; }
    int words() const { return m_words; }
    int threshold() const { return m_threshold; }
    // Number of "at least v" levels the threshold can use: a day whose prefix count
    // is T - v needs v more from the last lô, v = 1..levels().
    int levels() const { return m_levels; }
    // Whether the per-group byte work runs on AVX-512 (WideByteMasks): over long
    // windows, where it pays, on processors that have it, thresholds up to 255;
    // never with Kernels::Portable.
    bool wide() const { return m_wide; }
    // The code these tables were made for.
    Kernels kernels() const { return m_kernels; }
    // Bytes of one day-count row: words() * 64, the days past D are zero.
    int paddedDays() const { return m_words * 64; }

    const uint64_t* validMask() const { return m_valid.data(); }
    // Counts of the lô at a position, one byte per day bit.
    const uint8_t* counts(int position) const {
        return m_counts.data() + static_cast<std::size_t>(position) * paddedDays();
    }
    // levels() masks of words() words: mask v-1 holds the days whose count of the
    // lô at this position is at least v.
    const uint64_t* atLeast(int position) const {
        return m_atLeast.data() + static_cast<std::size_t>(position) * m_levels * m_words;
    }
    // The same masks word by word across the positions: word w of mask v-1 of
    // the lô at position p is atLeastPlane(v - 1, w)[p]. Kernels that handle
    // eight lô at a time read them with one load.
    const uint64_t* atLeastPlane(int level, int word) const {
        return m_atLeastPlanes.data() + (static_cast<std::size_t>(level) * m_words + word) * 100;
    }
    // Sum of the lô's counts over all days.
    int64_t total(int position) const { return m_totals[position]; }
    const int64_t* totals() const { return m_totals.data(); }

    // From the per-day counts of a set's first lô (paddedDays() bytes), the masks
    // that make the last lô's hit test a few word operations: out[0] the days that
    // already hit, out[v] the days that hit when the last lô adds at least v there,
    // v = 1..levels(); (levels() + 1) * words() words.
    void needMasks(const uint8_t* prefixCounts, uint64_t* out) const;
    // needMasks of the day counts a + b, on wide tables only (wide()).
    void needMasksOfSum(const uint8_t* a, const uint8_t* b, uint64_t* out) const;
    // Whether needMasksAdding works: each day that does not hit lacks at most
    // levels() (levels() is the threshold), and that is at most 6.
    bool addsMasks() const { return m_levels == m_threshold && m_levels <= 6; }
    // needMasks of a set plus the lô at `position`, from the set's own needMasks
    // (`need`) and the lô's rows, word by word: a day lacking v that the lô
    // appears on c times lacks v - c. Only where addsMasks().
    void needMasksAdding(const uint64_t* need, int position, uint64_t* out) const;
    // The days whose count (paddedDays() bytes) reaches the threshold.
    void hitMask(const uint8_t* counts, uint64_t* out) const;

    // The measures of a set from its hit days (words() words) and its total.
    SetMeasures measures(const uint64_t* hits, int64_t total) const;
    // The measures of the set of lô at positions p[0..k-1].
    SetMeasures measureSet(const int* p, int k) const;

    // For bounds on a whole subtree of sets: the largest count on each day among
    // the lô at positions >= position (position 100: all zero), and the sums of
    // the m largest and of the m smallest totals among those lô.
    const uint8_t* suffixMax(int position) const {
        return m_suffixMax.data() + static_cast<std::size_t>(position) * paddedDays();
    }
    int64_t largestTotals(int position, int m) const { return m_largestTotals[position][m]; }
    // The days on which any lô at positions >= position appears (words() words).
    const uint64_t* suffixUnion(int position) const {
        return m_suffixUnion.data() + static_cast<std::size_t>(position) * m_words;
    }
    int64_t smallestTotals(int position, int m) const { return m_smallestTotals[position][m]; }
    // The days a set can still hit when `remaining` lô from the positions >=
    // position join a prefix with these counts (paddedDays() bytes): its count
    // plus remaining times the largest count among those lô reaches the
    // threshold.
    void reachableMask(const uint8_t* prefixCounts, int position, int remaining,
                       uint64_t* out) const;
    // For each position p from `from` on: the days of mask (words() words) on
    // which the lô at p appears at all, into out[p - from].
    void appearancesWithin(const uint64_t* mask, int from, int* out) const;

private:
    // The valid days whose count reaches the threshold, the counts of 16 days
    // at a time from counts(byte offset).
    template <typename Counts> void thresholdMask(uint64_t* out, Counts counts) const;

    int m_days = 0;
    int m_words = 0;
    int m_threshold = 0;
    int m_levels = 0;
    bool m_wide = false;
    Kernels m_kernels;
    std::vector<uint64_t> m_valid;
    std::vector<uint8_t> m_counts;
    std::vector<uint64_t> m_atLeast;
    std::vector<uint64_t> m_atLeastPlanes;
    std::vector<int64_t> m_totals;
    std::vector<uint8_t> m_suffixMax;
    std::vector<uint64_t> m_suffixUnion;
    std::vector<std::array<int64_t, 11>> m_largestTotals;
    std::vector<std::array<int64_t, 11>> m_smallestTotals;
};
