#include "engine/KeptSets.h"

#include <algorithm>

namespace {

bool EntryBefore(const KeptSets::Entry& a, const KeptSets::Entry& b) {
    return a.key < b.key || (a.key == b.key && a.rank < b.rank);
}

// With frequent cuts: the buffer size at which it is cut again, a sixteenth of
// it (at least 256 sets) above its capacity.
std::size_t CutOftenAt(int capacity) {
    return static_cast<std::size_t>(capacity) +
           std::max<std::size_t>(256, static_cast<std::size_t>(capacity) / 16);
}

} // namespace

KeptSets::KeptSets(int capacity, int64_t sets, int64_t minKey, int64_t maxKey, bool cutOften,
                   Offers offers)
    : m_capacity(std::max(1, capacity)), m_cutOften(cutOften),
      m_inRankOrder(offers == Offers::InRankOrder),
      m_cutAt(2 * static_cast<std::size_t>(m_capacity)) {
    if (m_cutOften && !m_inRankOrder)
        m_cutAt = CutOftenAt(m_capacity);
    m_entries.reserve(static_cast<std::size_t>(std::min<int64_t>(2 * int64_t{m_capacity}, sets)));
    // Counting pays while the histogram is not much larger than the buffer. It
    // settles ties at the limit by the order of arrival, so only for sets
    // offered in rank order.
    if (m_inRankOrder && maxKey - minKey + 1 <= 4 * int64_t{m_capacity} + 4096) {
        m_minKey = minKey;
        m_keyCounts.assign(static_cast<std::size_t>(maxKey - minKey + 1), 0);
    }
}

// Counting keys: once `capacity` entries beat the limit, the limit moves down to
// the key of the capacity-th best entry at once, rather than at the next cut.
// A later set with that key has a larger rank than all of them and cannot get
// in, so from here on far fewer sets pass the test; the rows beyond the limit
// stay in the buffer until the cut.
void KeptSets::tightenLimit() {
    std::size_t worst = m_limit == kOpen ? m_keyCounts.size() - 1
                                         : static_cast<std::size_t>(m_limit - m_minKey - 1);
    int64_t atOrBelow = m_better; // entries with a key up to `worst`
    while (atOrBelow - m_keyCounts[worst] >= m_capacity)
        atOrBelow -= m_keyCounts[worst--];
    m_limit = m_minKey + static_cast<int64_t>(worst);
    m_better = atOrBelow - m_keyCounts[worst];
}

void KeptSets::cutToCapacity() {
    if (m_entries.size() <= static_cast<std::size_t>(m_capacity))
        return;
    if (m_keyCounts.empty())
        cutBySelection();
    else
        cutByCounting();
    if (m_cutOften)
        m_cutAt = CutOftenAt(m_capacity);
}

void KeptSets::cutByCounting() {
    std::fill(m_keyCounts.begin(), m_keyCounts.end(), 0);
    for (const Entry& e : m_entries)
        ++m_keyCounts[static_cast<std::size_t>(e.key - m_minKey)];
    // The worst key that still has a place, and how many of its rows fit.
    int64_t room = m_capacity;
    std::size_t worst = 0;
    while (m_keyCounts[worst] < room)
        room -= m_keyCounts[worst++];
    const int64_t limit = m_minKey + static_cast<int64_t>(worst);
    // Entries are in rank order, so the first `room` rows at the limit key are the
    // ones with the smaller ranks.
    std::size_t out = 0;
    for (const Entry& e : m_entries) {
        if (e.key < limit || (e.key == limit && room-- > 0))
            m_entries[out++] = e;
    }
    m_entries.resize(out);
    // Every later set has a larger rank than the kept ones, so it must beat the
    // worst kept key outright.
    m_limit = limit;
    // The counts follow the kept entries again (see tightenLimit).
    std::fill(m_keyCounts.begin(), m_keyCounts.end(), 0);
    m_better = 0;
    for (const Entry& e : m_entries) {
        ++m_keyCounts[static_cast<std::size_t>(e.key - m_minKey)];
        m_better += e.key < limit;
    }
}

void KeptSets::cutBySelection() {
    const auto capacity = static_cast<std::size_t>(m_capacity);
    std::nth_element(m_entries.begin(), m_entries.begin() + (capacity - 1), m_entries.end(),
                     EntryBefore);
    m_entries.resize(capacity);
    // The cut leaves the worst kept entry last; rank order among the kept rows is
    // not needed on this path, where ties are settled by comparing ranks.
    m_limit = m_entries.back().key;
    // Offered in rank order every later set has a larger rank; otherwise a set
    // with the worst kept key still enters with a smaller rank.
    if (!m_inRankOrder)
        m_limitRank = m_entries.back().rank;
}

void KeptSets::finish() {
    cutToCapacity();
    if (m_keyCounts.empty() || m_entries.size() < 2)
        std::sort(m_entries.begin(), m_entries.end(), EntryBefore);
    else
        sortByCounting();
}

// The counting path keeps entries in rank order, so a stable counting sort by
// key gives key order with ties by rank.
void KeptSets::sortByCounting() {
    std::fill(m_keyCounts.begin(), m_keyCounts.end(), 0);
    for (const Entry& e : m_entries)
        ++m_keyCounts[static_cast<std::size_t>(e.key - m_minKey)];
    int32_t start = 0;
    for (int32_t& c : m_keyCounts) {
        const int32_t n = c;
        c = start;
        start += n;
    }
    Entries sorted(m_entries.size());
    for (const Entry& e : m_entries)
        sorted[static_cast<std::size_t>(
            m_keyCounts[static_cast<std::size_t>(e.key - m_minKey)]++)] = e;
    m_entries.swap(sorted);
}
