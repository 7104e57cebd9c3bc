#include "BlockWorker.h"

#include <algorithm>
#include <bit>

namespace {

bool HeapBefore(int64_t keyA, int64_t rankA, int64_t keyB, int64_t rankB) {
    return keyA < keyB || (keyA == keyB && rankA < rankB);
}

template <int Words> inline int WordCount(int dynamicWords) {
    return Words ? Words : dynamicWords;
}

template <int Words> inline int PopCount(const uint64_t* bits, int words) {
    int n = 0;
    for (int w = 0; w < WordCount<Words>(words); ++w)
        n += std::popcount(bits[w]);
    return n;
}

// Length of the newest run of misses: the zero bits below the lowest hit.
template <int Words> inline int TrailingMisses(const uint64_t* hits, int words, int days) {
    if constexpr (Words == 1) {
        return std::min(days, std::countr_zero(hits[0]));
    } else {
        for (int w = 0; w < words; ++w)
            if (hits[w] != 0)
                return 64 * w + std::countr_zero(hits[w]);
        return days;
    }
}

// Misses of completed runs: the miss bits without the newest run of `current` bits.
inline void CompletedMisses(const uint64_t* hits, const uint64_t* valid, int words, int current,
                            uint64_t* out) {
    for (int w = 0; w < words; ++w) {
        uint64_t m = ~hits[w] & valid[w];
        const int below = current - 64 * w;
        if (below >= 64)
            m = 0;
        else if (below > 0)
            m &= ~uint64_t{0} << below;
        out[w] = m;
    }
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

// Whether x holds `length` consecutive one bits: log2(length) shift-and steps.
inline bool HasRun(uint64_t x, int length) {
    if (length <= 0)
        return true;
    if (length > 64)
        return false;
    int have = 1;
    while (2 * have <= length) {
        x &= x >> have;
        have *= 2;
    }
    if (length > have)
        x &= x >> (length - have);
    return x != 0;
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

inline int LongestRun(const uint64_t* bits, int nbits) {
    int longest = 0;
    for (int pos = NextChange(bits, nbits, 0, false); pos < nbits;) {
        const int end = NextChange(bits, nbits, pos, true);
        longest = std::max(longest, end - pos);
        pos = end < nbits ? NextChange(bits, nbits, end, false) : nbits;
    }
    return longest;
}

} // namespace

// The sort-key tests, one per measure the window can order by. Each returns
// whether the set whose day hits are `hits` (last lô at `position`) can enter the
// buffer, given the worst kept key `limit` (BlockWorker::kOpen while not full).
// A key is the measure value times the direction, smaller first.

struct ByTongSoNhay {
    static constexpr bool kNeedsHits = false;
    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t*, int position, int64_t limit) {
        return Dir * (w.m_prefixTotal + w.m_tables.total(position)) < limit;
    }
};

struct ByWin {
    static constexpr bool kNeedsHits = true;
    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t* hits, int, int64_t limit) {
        return Dir * PopCount<Words>(hits, w.m_words) < limit;
    }
};

struct ByDangGan {
    static constexpr bool kNeedsHits = true;
    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t* hits, int, int64_t limit) {
        return Dir * TrailingMisses<Words>(hits, w.m_words, w.m_days) < limit;
    }
};

struct ByTyLeVeDeu {
    static constexpr bool kNeedsHits = true;
    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t* hits, int, int64_t limit) {
        if (limit == BlockWorker::kOpen)
            return true;
        int64_t sum;   // days in completed miss runs
        int64_t count; // completed miss runs
        if constexpr (Words == 1) {
            const uint64_t h = hits[0];
            // ~h & (h - 1): the newest run of misses (all bits when there is no hit).
            const uint64_t completed = ~h & w.m_tables.validMask()[0] & ~(~h & (h - 1));
            sum = std::popcount(completed);
            count = std::popcount(completed & ~(completed >> 1));
        } else {
            const int words = WordCount<Words>(w.m_words);
            uint64_t* completed = const_cast<BlockWorker&>(w).m_runScratch.data();
            CompletedMisses(hits, w.m_tables.validMask(), words,
                            TrailingMisses<Words>(hits, words, w.m_days), completed);
            sum = PopCount<Words>(completed, words);
            count = RunCount(completed, words);
        }
        // The shown value is round-half-up(sum / count, 2 decimals) in hundredths,
        // h = floor((200 sum + count) / (2 count)); compare without dividing.
        if constexpr (Dir < 0) {
            const int64_t worst = -limit; // enter when h > worst
            if (count == 0)
                return 0 > worst;
            return 200 * sum + count >= 2 * count * (worst + 1);
        } else {
            const int64_t worst = limit; // enter when h < worst
            if (count == 0)
                return 0 < worst;
            return 200 * sum + count < 2 * count * worst;
        }
    }
};

struct ByChomGan {
    static constexpr bool kNeedsHits = true;
    // Whether the longest completed miss run is at least `length` days.
    template <int Words>
    static bool longestAtLeast(const BlockWorker& w, const uint64_t* hits, int current,
                               int length) {
        const int words = WordCount<Words>(w.m_words);
        if constexpr (Words == 1) {
            const uint64_t h = hits[0];
            const uint64_t completed = ~h & w.m_tables.validMask()[0] & ~(~h & (h - 1));
            // The completed miss days bound every run among them.
            if (std::popcount(completed) < length)
                return false;
            return HasRun(completed, length);
        } else {
            uint64_t* completed = const_cast<BlockWorker&>(w).m_runScratch.data();
            CompletedMisses(hits, w.m_tables.validMask(), words, current, completed);
            if (PopCount<Words>(completed, words) < length)
                return false;
            return LongestRun(completed, w.m_days) >= length;
        }
    }

    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t* hits, int, int64_t limit) {
        if (limit == BlockWorker::kOpen)
            return true;
        // ChomGan = max(0, MaxGan - DangGan).
        const int current = TrailingMisses<Words>(hits, w.m_words, w.m_days);
        if constexpr (Dir < 0) {
            const int64_t worst = -limit; // enter when ChomGan > worst >= 0
            return longestAtLeast<Words>(
                w, hits, current,
                static_cast<int>(std::min<int64_t>(worst + 1 + current, w.m_days + 1)));
        } else {
            const int64_t worst = limit; // enter when ChomGan < worst
            if (worst <= 0)
                return false;
            return !longestAtLeast<Words>(
                w, hits, current,
                static_cast<int>(std::min<int64_t>(worst + current, w.m_days + 1)));
        }
    }
};

// Slots without a dedicated test: measure the set fully.
struct ByAnySlot {
    static constexpr bool kNeedsHits = true;
    template <int Dir, int Words>
    static bool passes(const BlockWorker& w, const uint64_t* hits, int position, int64_t limit) {
        if (limit == BlockWorker::kOpen)
            return true;
        return Dir * MeasureValue(w.measuresFromHits(hits, position), w.m_sortSlot) < limit;
    }
};

BlockWorker::BlockWorker(const HitTables& tables, int k, int sortSlot, int sortDirection,
                         RankBlock block, int capacity)
    : m_tables(tables), m_k(k), m_sortSlot(sortSlot), m_sortDirection(sortDirection >= 0 ? 1 : -1),
      m_block(block), m_capacity(std::max(1, capacity)), m_days(tables.days()),
      m_words(tables.words()), m_levels(tables.levels()) {
    m_levelCounts.assign(static_cast<std::size_t>(k) * tables.paddedDays(), 0);
    m_levelTotals.assign(k, 0);
    m_need.assign(static_cast<std::size_t>(m_levels + 1) * m_words, 0);
    m_hitsScratch.assign(m_words, 0);
    m_runScratch.assign(m_words, 0);
    // Room for the whole buffer up front, so the walk never allocates.
    const auto reserve = static_cast<std::size_t>(std::min<int64_t>(m_capacity, block.size()));
    m_heap.reserve(reserve);
    m_measures.resize(reserve);
}

void BlockWorker::rebuildLevels(int from, const int* positions) {
    const int padded = m_tables.paddedDays();
    for (int t = from; t < m_k - 1; ++t) {
        const uint8_t* below = m_levelCounts.data() + static_cast<std::size_t>(t) * padded;
        uint8_t* level = m_levelCounts.data() + static_cast<std::size_t>(t + 1) * padded;
        const uint8_t* column = m_tables.counts(positions[t]);
        for (int i = 0; i < padded; ++i)
            level[i] = static_cast<uint8_t>(below[i] + column[i]);
        m_levelTotals[t + 1] = m_levelTotals[t] + m_tables.total(positions[t]);
    }
    const int top = m_k - 1;
    m_tables.needMasks(m_levelCounts.data() + static_cast<std::size_t>(top) * padded,
                       m_need.data());
    m_prefixTotal = m_levelTotals[top];
}

void BlockWorker::addProgress(int64_t sets) {
    m_processed += sets;
    const int64_t thousands = m_processed / 1000;
    if (thousands != m_reportedThousands) {
        m_progress->fetch_add((thousands - m_reportedThousands) * 1000, std::memory_order_relaxed);
        m_reportedThousands = thousands;
    }
}

void BlockWorker::run(std::atomic<int64_t>& progress, const std::atomic<bool>& stop) {
    m_progress = &progress;
    m_stop = &stop;
    const int dir = m_sortDirection;
    if (m_words == 1) {
        if (dir < 0)
            dispatchSlot<-1, 1>();
        else
            dispatchSlot<1, 1>();
    } else {
        if (dir < 0)
            dispatchSlot<-1, 0>();
        else
            dispatchSlot<1, 0>();
    }
}

template <int Dir, int Words> void BlockWorker::dispatchSlot() {
    switch (m_sortSlot) {
    case 2:
        return walk<ByWin, Dir, Words>();
    case 5:
        return walk<ByTongSoNhay, Dir, Words>();
    case 6:
        return walk<ByTyLeVeDeu, Dir, Words>();
    case 10:
        return walk<ByDangGan, Dir, Words>();
    case 11:
        return walk<ByChomGan, Dir, Words>();
    default:
        return walk<ByAnySlot, Dir, Words>();
    }
}

template <class Policy, int Dir, int Words> void BlockWorker::walk() {
    if (m_block.size() <= 0 || m_stop->load(std::memory_order_relaxed))
        return;
    const int k = m_k;
    int p[kMaxSetSize];
    CombinationByRank(m_block.first, 100, k, p);
    int64_t rank = m_block.first;
    int64_t remaining = m_block.size();
    rebuildLevels(0, p);
    for (;;) {
        // One group: the prefix p[0..k-2] fixed, the last position running on.
        const int first = p[k - 1];
        const int last = static_cast<int>(std::min<int64_t>(99, first + remaining - 1));
        scan<Policy, Dir, Words>(first, last, rank);
        const int sets = last - first + 1;
        rank += sets;
        remaining -= sets;
        addProgress(sets);
        if (remaining == 0 || m_stop->load(std::memory_order_relaxed))
            return;
        // Next prefix in rank order; the levels right of the changed position are
        // rebuilt. (A bound on a prefix could skip its whole subtree here.)
        int i = k - 2;
        while (p[i] == 100 - k + i)
            --i;
        ++p[i];
        for (int t = i + 1; t < k; ++t)
            p[t] = p[t - 1] + 1;
        rebuildLevels(i, p);
    }
}

template <class Policy, int Dir, int Words>
void BlockWorker::scan(int first, int last, int64_t firstRank) {
    const int words = WordCount<Words>(m_words);
    const int levels = m_levels;
    const uint64_t* need = m_need.data();
    uint64_t local[Words ? Words : 1];
    uint64_t* hits = Words ? local : m_hitsScratch.data();
    for (int position = first; position <= last; ++position) {
        if constexpr (Policy::kNeedsHits) {
            const uint64_t* atLeast = m_tables.atLeast(position);
            for (int w = 0; w < words; ++w) {
                uint64_t h = need[w];
                for (int v = 1; v <= levels; ++v)
                    h |= need[v * words + w] & atLeast[(v - 1) * words + w];
                hits[w] = h;
            }
        }
        if (Policy::template passes<Dir, Words>(*this, hits, position, m_limit)) [[unlikely]] {
            if constexpr (!Policy::kNeedsHits) {
                const uint64_t* atLeast = m_tables.atLeast(position);
                for (int w = 0; w < words; ++w) {
                    uint64_t h = need[w];
                    for (int v = 1; v <= levels; ++v)
                        h |= need[v * words + w] & atLeast[(v - 1) * words + w];
                    hits[w] = h;
                }
            }
            keep(hits, position, firstRank + (position - first));
        }
    }
}

SetMeasures BlockWorker::measuresFromHits(const uint64_t* hits, int position) const {
    SetMeasures m;
    m.TongSoNhay = m_prefixTotal + m_tables.total(position);
    m.Win = PopCount<0>(hits, m_words);
    m.Miss = m_days - m.Win;
    m.TyLeWinHundredths = RoundedHundredths(static_cast<int64_t>(m.Win) * 100, m_days);
    // Runs from the newest day (bit 0) to the oldest; the first one is current.
    int64_t missSum = 0;
    int64_t missRuns = 0;
    for (int pos = 0; pos < m_days;) {
        const bool hit = (hits[pos / 64] >> (pos % 64)) & 1;
        const int end = NextChange(hits, m_days, pos, hit);
        const int length = end - pos;
        if (pos == 0) {
            (hit ? m.DangThong : m.DangGan) = length;
        } else if (hit) {
            m.MaxThong = std::max(m.MaxThong, length);
        } else {
            m.MaxGan = std::max(m.MaxGan, length);
            missSum += length;
            ++missRuns;
        }
        pos = end;
    }
    m.ChomGan = std::max(0, m.MaxGan - m.DangGan);
    m.TyLeVeDeuHundredths = missRuns > 0 ? RoundedHundredths(missSum, missRuns) : 0;
    return m;
}

void BlockWorker::keep(const uint64_t* hits, int position, int64_t rank) {
    const SetMeasures m = measuresFromHits(hits, position);
    const int64_t key = m_sortDirection * MeasureValue(m, m_sortSlot);
    auto worse = [](const HeapEntry& a, const HeapEntry& b) {
        return HeapBefore(a.key, a.rank, b.key, b.rank);
    };
    if (static_cast<int>(m_heap.size()) < m_capacity) {
        const auto slot = static_cast<int32_t>(m_heap.size());
        m_measures[slot] = m;
        m_heap.push_back({key, rank, slot});
        std::push_heap(m_heap.begin(), m_heap.end(), worse);
        if (static_cast<int>(m_heap.size()) == m_capacity)
            m_limit = m_heap.front().key;
        return;
    }
    if (!HeapBefore(key, rank, m_heap.front().key, m_heap.front().rank))
        return;
    std::pop_heap(m_heap.begin(), m_heap.end(), worse);
    HeapEntry& entry = m_heap.back();
    m_measures[entry.slot] = m;
    entry.key = key;
    entry.rank = rank;
    std::push_heap(m_heap.begin(), m_heap.end(), worse);
    m_limit = m_heap.front().key;
}

std::vector<KeptSet> BlockWorker::kept() const {
    std::vector<HeapEntry> entries = m_heap;
    std::sort(entries.begin(), entries.end(), [](const HeapEntry& a, const HeapEntry& b) {
        return HeapBefore(a.key, a.rank, b.key, b.rank);
    });
    std::vector<KeptSet> out;
    out.reserve(entries.size());
    for (const HeapEntry& e : entries)
        out.push_back({e.rank, m_measures[e.slot]});
    return out;
}
