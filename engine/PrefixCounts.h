#pragma once

#include "engine/HitTables.h"
#include "engine/WideByteMasks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The day counts of a walk's current prefix, level by level: level t is the sum
// over the lô at positions p[0..t-1] (level 0 is all zero), with its total. At
// threshold 1 a day hits as soon as one lô of the set appears, so a level is
// just the union of its lô's days (a hit mask) instead of a row of byte counts.
//
// A level is built only when asked for (ensure), from the one below: a subtree
// skipped at a shallow level never pays for the deeper ones.
class PrefixCounts {
public:
    // Without day counts only the totals are kept (enough for TongSoNhay).
    PrefixCounts(const HitTables& tables, int k, bool needsDays);

    bool masksOnly() const { return m_masksOnly; }

    // p[from] changed: the levels above `from` no longer hold their prefix.
    void invalidateFrom(int from) { m_built = std::min(m_built, from); }
    // Builds levels up to `upTo` for the positions p.
    void ensure(int upTo, const int* p);

    // Byte counts of a level (paddedDays() bytes); not kept when masksOnly().
    const uint8_t* counts(int level) const {
        return m_counts.data() + static_cast<std::size_t>(level) * m_padded;
    }
    // Hit days of a level (words() words); kept only when masksOnly().
    const uint64_t* hits(int level) const {
        return m_hits.data() + static_cast<std::size_t>(level) * m_words;
    }
    int64_t total(int level) const { return m_totals[static_cast<std::size_t>(level)]; }

    // The masks that make the hit test of one more lô on a level a few word
    // operations (HitTables::needMasks); (levels() + 1) * words() words.
    void needMasks(int level, uint64_t* out) const;
    // The same for level `level` + 1 when the lô at `position` is the one it
    // adds, worked out from level `level` (which must be built) without
    // building level + 1: day counts on wide tables only (HitTables::wide).
    void needMasksWith(int level, int position, uint64_t* out) const {
        m_tables.needMasksOfSum(counts(level), m_tables.counts(position), out);
    }
    // Whether levels up to `level` hold their prefix.
    bool built(int level) const { return level <= m_built; }

private:
    const HitTables& m_tables;
    int m_words;
    int m_padded;
    bool m_needsDays;
    bool m_masksOnly;
    bool m_wide;                   // the tables' wide(): levels are added on AVX-512
    int m_built = 0;               // levels 0..m_built hold their prefix's counts
    std::vector<uint8_t> m_counts; // k levels of paddedDays bytes
    std::vector<uint64_t> m_hits;  // k levels of words
    std::vector<int64_t> m_totals; // k levels
};

// Both run once per group of sets sharing a prefix: inline, as the walk calls
// them between groups of as few as one set.
inline void PrefixCounts::ensure(int upTo, const int* p) {
    // Locals throughout: a byte store may alias any member, which would make the
    // compiler reload the bounds on every byte and give up vectorising.
    const int words = m_words;
    const int padded = m_padded;
    for (int t = m_built; t < upTo; ++t) {
        m_totals[static_cast<std::size_t>(t + 1)] = total(t) + m_tables.total(p[t]);
        if (!m_needsDays)
            continue;
        if (m_masksOnly) {
            const uint64_t* below = hits(t);
            uint64_t* level = m_hits.data() + static_cast<std::size_t>(t + 1) * words;
            const uint64_t* days = m_tables.atLeast(p[t]);
            for (int w = 0; w < words; ++w)
                level[w] = below[w] | days[w];
            continue;
        }
        const uint8_t* below = counts(t);
        uint8_t* level = m_counts.data() + static_cast<std::size_t>(t + 1) * padded;
        const uint8_t* column = m_tables.counts(p[t]);
        if (m_wide) {
            WideByteMasks::Add(below, column, words, level);
            continue;
        }
        for (int i = 0; i < padded; ++i)
            level[i] = static_cast<uint8_t>(below[i] + column[i]);
    }
    m_built = std::max(m_built, upTo);
}

inline void PrefixCounts::needMasks(int level, uint64_t* out) const {
    if (!m_masksOnly) {
        m_tables.needMasks(counts(level), out);
        return;
    }
    // Threshold 1 from the hit mask: days already hit, and days a lô still can hit.
    const uint64_t* hit = hits(level);
    const uint64_t* valid = m_tables.validMask();
    for (int w = 0; w < m_words; ++w) {
        out[w] = hit[w];
        out[m_words + w] = valid[w] & ~hit[w];
    }
}
