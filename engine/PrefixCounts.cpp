#include "PrefixCounts.h"

#include <algorithm>

PrefixCounts::PrefixCounts(const HitTables& tables, int k, bool needsDays)
    : m_tables(tables), m_words(tables.words()), m_padded(tables.paddedDays()),
      m_needsDays(needsDays), m_masksOnly(tables.threshold() == 1 && tables.levels() == 1) {
    m_counts.assign(static_cast<std::size_t>(k) * m_padded, 0);
    m_hits.assign(static_cast<std::size_t>(k) * m_words, 0);
    m_totals.assign(static_cast<std::size_t>(k), 0);
}

void PrefixCounts::ensure(int upTo, const int* p) {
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
        for (int i = 0; i < padded; ++i)
            level[i] = static_cast<uint8_t>(below[i] + column[i]);
    }
    m_built = std::max(m_built, upTo);
}

void PrefixCounts::needMasks(int level, uint64_t* out) const {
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
