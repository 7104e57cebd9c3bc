/*
 * Allocates levels 0..k - 1, all zero. Level 0, the empty prefix, is therefore right from the
 * start, and ensure may build up to k - 1 at most.
 */
#include "engine/PrefixCounts.h"

#include <algorithm>

PrefixCounts::PrefixCounts(const HitTables& tables, int k, bool needsDays)
    : m_tables(tables), m_words(tables.words()), m_padded(tables.paddedDays()),
      m_needsDays(needsDays), m_masksOnly(tables.threshold() == 1 && tables.levels() == 1),
      m_wide(tables.wide()) {
    m_counts.assign(static_cast<std::size_t>(k) * m_padded, 0);
    m_hits.assign(static_cast<std::size_t>(k) * m_words, 0);
    m_totals.assign(static_cast<std::size_t>(k), 0);
}
