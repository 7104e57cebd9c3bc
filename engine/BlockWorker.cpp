#include "BlockWorker.h"

#include "SortOrder.h"

#include <algorithm>
#include <bit>

namespace {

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
        for (int w = 0; w < WordCount<Words>(words); ++w)
            if (hits[w] != 0)
                return 64 * w + std::countr_zero(hits[w]);
        return days;
    }
}

// Misses of completed runs: the miss bits without the newest run of misses,
// which is every miss bit below the lowest hit (all of them when nothing hit).
inline void CompletedMisses(const uint64_t* hits, const uint64_t* valid, int words, uint64_t* out) {
    uint64_t noHitBelow = ~uint64_t{0};
    for (int w = 0; w < words; ++w) {
        const uint64_t h = hits[w];
        const uint64_t newest = ~h & (h - 1) & noHitBelow;
        out[w] = ~h & valid[w] & ~newest;
        noHitBelow &= -static_cast<uint64_t>(h == 0);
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

// Whether x holds `length` consecutive one bits (1 <= length <= 65): each step
// ands x with itself moved down by half the length still to cover, so after
// bit_width(length - 1) steps a bit survives exactly where such a run begins.
// A fixed step count (enough for the longest length) keeps the loop free of
// set-dependent branches; the surplus steps shift by zero.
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
// borders.
// scratch holds 2 * words words.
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

// Single-word completed misses: the miss days without the newest run of misses.
// h | (h - 1) is every hit plus that newest run (every bit when there is no hit
// at all).
inline uint64_t CompletedMissesOneWord(uint64_t hits, uint64_t valid) {
    return valid & ~(hits | (hits - 1));
}

} // namespace

// What the key tests of one group read, copied out of the worker so that the
// compiler keeps it in registers across the loop.
struct ScanContext {
    const BlockWorker* worker;
    const int64_t* totals; // by position
    const uint64_t* valid;
    uint64_t valid0;
    uint64_t* scratch; // words
    int64_t prefixTotal;
    int words;
    int days;
    int runSteps; // HasRunOneWord steps for lengths up to days + 1: bit_width(days)
    // ChomGan on one word: the width of the run test the limit asks for (0: no
    // such test), and at threshold 1 the starts of `runWidth` miss days in a row
    // of the prefix (groupRunStarts) and of each last lô by position
    // (loRunStarts, else null); a set's starts are the two anded.
    const uint64_t* loRunStarts;
    uint64_t groupRunStarts;
    int runWidth;
    // TyLeVeDeu on one word: see BlockWorker::gapSumBounds.
    const int32_t* gapSums;
};

// The sort-key tests, one per measure the window can order by. passes() tells
// whether the set whose day hits are `hits` (last lô at `position`) can enter the
// buffer, given the entry limit (BlockWorker::kOpen before the first cut): a key,
// the measure value times the direction, must be below it. value() is the
// measure value itself, asked only for sets that pass.

struct ByTongSoNhay {
    static constexpr bool kNeedsHits = false;
    template <int Words> static int64_t value(const ScanContext& w, const uint64_t*, int position) {
        return w.prefixTotal + w.totals[position];
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return Dir * value<Words>(w, hits, position) < limit;
    }
};

struct ByWin {
    static constexpr bool kNeedsHits = true;
    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        return PopCount<Words>(hits, WordCount<Words>(w.words));
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return Dir * value<Words>(w, hits, position) < limit;
    }
};

struct ByDangGan {
    static constexpr bool kNeedsHits = true;
    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        return TrailingMisses<Words>(hits, WordCount<Words>(w.words), w.days);
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return Dir * value<Words>(w, hits, position) < limit;
    }
};

struct ByTyLeVeDeu {
    static constexpr bool kNeedsHits = true;

    // Days in completed miss runs and the number of those runs.
    template <int Words>
    static void completedMisses(const ScanContext& w, const uint64_t* hits, int64_t& sum,
                                int64_t& count) {
        if constexpr (Words == 1) {
            const uint64_t completed = CompletedMissesOneWord(hits[0], w.valid0);
            sum = std::popcount(completed);
            count = std::popcount(completed & ~(completed >> 1));
        } else {
            uint64_t* completed = w.scratch;
            CompletedMisses(hits, w.valid, WordCount<Words>(w.words), completed);
            sum = PopCount<Words>(completed, WordCount<Words>(w.words));
            count = RunCount(completed, WordCount<Words>(w.words));
        }
    }

    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        int64_t sum, count;
        completedMisses<Words>(w, hits, sum, count);
        return count > 0 ? RoundedHundredths(sum, count) : 0;
    }

    // On one word the limit turns into a table by run count: see gapSumBounds.
    template <int Dir, int Words>
    static void prepare(BlockWorker& worker, ScanContext& w, int64_t limit) {
        if constexpr (Words == 1)
            w.gapSums = limit == BlockWorker::kOpen ? nullptr : worker.gapSumBounds(limit);
    }

    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int, int64_t limit) {
        if (limit == BlockWorker::kOpen)
            return true;
        if constexpr (Dir > 0) {
            if (limit <= 0) // nothing shows less than 0
                return false;
        }
        int64_t sum, count;
        completedMisses<Words>(w, hits, sum, count);
        if constexpr (Words == 1) {
            const bool reaches = sum >= w.gapSums[count];
            return Dir < 0 ? reaches : !reaches;
        }
        // The shown value in hundredths is floor((200 sum + count) / (2 count));
        // compared without dividing.
        // A set without a completed miss run shows 0 (and has sum 0, count 0).
        if constexpr (Dir < 0) {
            const int64_t worst = -limit; // enter when the value > worst >= 0
            return 200 * sum + count >= 2 * count * (worst + 1) + (count == 0);
        } else {
            const int64_t worst = limit; // enter when the value < worst
            return (200 * sum + count < 2 * count * worst) | ((count == 0) & (worst > 0));
        }
    }
};

struct ByChomGan {
    static constexpr bool kNeedsHits = true;

    // The width of the run test that decides entry under `limit`: the longest
    // completed miss run must reach it plus DangGan (0: nothing can enter going
    // up, see passes).
    template <int Dir> static int64_t entryWidth(int64_t limit) {
        return Dir < 0 ? 1 - limit : limit;
    }

    // At threshold 1 a set's miss days are the prefix's miss days without the
    // last lô's days, and the starts of a run of fixed width split the same way
    // (both anded), so with the width fixed by the limit the per-lô half is a
    // table worked out once per limit and the prefix half once per group.
    template <int Dir, int Words>
    static void prepare(BlockWorker& worker, ScanContext& w, int64_t limit) {
        w.loRunStarts = nullptr;
        w.runWidth = 0;
        if constexpr (Words == 1) {
            const int64_t width = entryWidth<Dir>(limit);
            if (limit == BlockWorker::kOpen || width < 1)
                return;
            w.runWidth = static_cast<int>(std::min<int64_t>(width, w.days + 1));
            if (!worker.m_masksOnly)
                return;
            w.loRunStarts = worker.missRunStarts(w.runWidth);
            w.groupRunStarts = RunStartsOneWord(worker.m_need[1], w.runWidth);
        }
    }

    // Whether the longest completed miss run is at least `length` days (several
    // words).
    template <int Words>
    static bool longestAtLeast(const ScanContext& w, const uint64_t* hits, int length) {
        uint64_t* completed = w.scratch;
        CompletedMisses(hits, w.valid, WordCount<Words>(w.words), completed);
        if (PopCount<Words>(completed, WordCount<Words>(w.words)) < length)
            return false;
        return HasRunInWords(completed, WordCount<Words>(w.words), length,
                             w.scratch + WordCount<Words>(w.words));
    }

    // Whether the longest completed miss run reaches runWidth + DangGan, from the
    // starts of runWidth miss days in a row (from the tables at threshold 1). The
    // completed runs are the miss runs above the lowest hit (h - 1 is every bit
    // below it). With DangGan c <= runWidth, a run of
    // runWidth + c is two runs of runWidth starting c apart; a longer DangGan is
    // rare and measured directly.
    static bool longestReaches(const ScanContext& w, uint64_t h, int position) {
        const int current = std::countr_zero(h);
        const uint64_t completed = CompletedMissesOneWord(h, w.valid0);
        uint64_t starts;
        if (w.loRunStarts) {
            starts = w.groupRunStarts & w.loRunStarts[position] & ~(h - 1);
        } else {
            // Without the tables most sets lack the miss days for such a run
            // altogether once the limit is high, which one popcount shows.
            if (std::popcount(completed) < w.runWidth + current)
                return false;
            starts = RunStartsOneWord(completed, w.runWidth);
        }
        if (current <= w.runWidth) [[likely]]
            return (starts & (starts >> (current & 63))) != 0; // no hit: starts is 0
        return HasRunOneWord(completed, std::min(w.runWidth + current, w.days + 1), w.runSteps);
    }

    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        const int current = TrailingMisses<Words>(hits, WordCount<Words>(w.words), w.days);
        int longest;
        if constexpr (Words == 1) {
            longest = LongestRunOneWord(CompletedMissesOneWord(hits[0], w.valid0));
        } else {
            uint64_t* completed = w.scratch;
            CompletedMisses(hits, w.valid, WordCount<Words>(w.words), completed);
            longest = LongestRunInWords(completed, WordCount<Words>(w.words));
        }
        return std::max(0, longest - current);
    }

    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        if (limit == BlockWorker::kOpen)
            return true;
        if constexpr (Dir > 0) {
            if (limit <= 0)
                return false;
        }
        if constexpr (Words == 1) { // prepare() has set runWidth for this limit
            return (Dir < 0) == longestReaches(w, hits[0], position);
        } else {
            // ChomGan = max(0, MaxGan - DangGan).
            const int current = TrailingMisses<Words>(hits, WordCount<Words>(w.words), w.days);
            // Entry needs (going down) or forbids (going up) a completed miss run
            // of entryWidth + DangGan days.
            const int length =
                static_cast<int>(std::min<int64_t>(entryWidth<Dir>(limit) + current, w.days + 1));
            return (Dir < 0) == longestAtLeast<Words>(w, hits, length);
        }
    }
};

// Slots without a dedicated test: measure the set fully.
struct ByAnySlot {
    static constexpr bool kNeedsHits = true;
    template <int Words>
    static int64_t value(const ScanContext& w, const uint64_t* hits, int position) {
        return MeasureValue(w.worker->measuresFromHits(hits, w.prefixTotal + w.totals[position]),
                            w.worker->sortSlot());
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return limit == BlockWorker::kOpen || Dir * value<Words>(w, hits, position) < limit;
    }
};

namespace {

bool EntryBefore(const BlockWorker::Entry& a, const BlockWorker::Entry& b) {
    return a.key < b.key || (a.key == b.key && a.rank < b.rank);
}

} // namespace

BlockWorker::BlockWorker(const HitTables& tables, int k, int sortSlot, int sortDirection,
                         RankBlock block, int capacity, bool prune)
    : m_tables(tables), m_k(k), m_sortSlot(sortSlot), m_sortDirection(sortDirection >= 0 ? 1 : -1),
      m_block(block), m_capacity(std::max(1, capacity)), m_days(tables.days()),
      m_words(tables.words()), m_levels(tables.levels()) {
    m_levelCounts.assign(static_cast<std::size_t>(k) * tables.paddedDays(), 0);
    m_levelTotals.assign(k, 0);
    m_need.assign(static_cast<std::size_t>(m_levels + 1) * m_words, 0);
    m_hitsScratch.assign(m_words, 0);
    m_runScratch.assign(3 * static_cast<std::size_t>(m_words), 0);
    m_prune = prune;
    // TongSoNhay is a sum of per-lô totals: the walk needs no day counts for it.
    m_needsDays = sortSlot != kSlotTongSoNhay;
    m_cutAt = 2 * static_cast<std::size_t>(m_capacity);
    m_masksOnly = tables.threshold() == 1 && m_levels == 1;
    m_levelHits.assign(static_cast<std::size_t>(k) * m_words, 0);
    m_boundScratch.assign(3 * static_cast<std::size_t>(m_words), 0);
    m_needScratch.assign(m_need.size(), 0);
    m_reachCounts.assign(static_cast<std::size_t>(tables.paddedDays()), 0);
    // Room for the whole buffer up front, so the walk never allocates.
    m_entries.reserve(
        static_cast<std::size_t>(std::min<int64_t>(2 * int64_t{m_capacity}, block.size())));

    // The largest value the sort measure can take decides whether cuts can count.
    int64_t maxValue;
    switch (sortSlot) {
    case 4:
        maxValue = 10000;
        break;
    case 6:
        maxValue = 100 * int64_t{m_days};
        break;
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        maxValue = m_days;
        break;
    default:
        maxValue = tables.largestTotals(0, k);
        break;
    }
    if (maxValue + 1 <= 4 * int64_t{m_capacity} + 4096) {
        m_minKey = m_sortDirection < 0 ? -maxValue : 0;
        m_keyCounts.assign(static_cast<std::size_t>(maxValue + 1), 0);
    }
}

void BlockWorker::rebuildLevels(int from, const int*) {
    // Levels are rebuilt on demand: a subtree skipped at a shallow level never
    // pays for the deeper ones.
    m_builtLevels = std::min(m_builtLevels, from);
    m_needBuilt = false;
}

void BlockWorker::ensureLevels(int upTo, const int* positions) {
    const int padded = m_tables.paddedDays();
    for (int t = m_builtLevels; t < upTo; ++t) {
        m_levelTotals[t + 1] = m_levelTotals[t] + m_tables.total(positions[t]);
        if (!m_needsDays)
            continue;
        if (m_masksOnly) {
            const uint64_t* below = m_levelHits.data() + static_cast<std::size_t>(t) * m_words;
            uint64_t* level = m_levelHits.data() + static_cast<std::size_t>(t + 1) * m_words;
            const uint64_t* days = m_tables.atLeast(positions[t]);
            for (int w = 0; w < m_words; ++w)
                level[w] = below[w] | days[w];
            continue;
        }
        const uint8_t* below = m_levelCounts.data() + static_cast<std::size_t>(t) * padded;
        uint8_t* level = m_levelCounts.data() + static_cast<std::size_t>(t + 1) * padded;
        const uint8_t* column = m_tables.counts(positions[t]);
        for (int i = 0; i < padded; ++i)
            level[i] = static_cast<uint8_t>(below[i] + column[i]);
    }
    m_builtLevels = std::max(m_builtLevels, upTo);
}

// Threshold 1 from the hit masks: days already hit, and days a lô still can hit.
void BlockWorker::prefixNeedMasks(int level, uint64_t* out) const {
    const uint64_t* hits = m_levelHits.data() + static_cast<std::size_t>(level) * m_words;
    const uint64_t* valid = m_tables.validMask();
    for (int w = 0; w < m_words; ++w) {
        out[w] = hits[w];
        out[m_words + w] = valid[w] & ~hits[w];
    }
}

void BlockWorker::ensureGroup(const int* positions) {
    if (m_needBuilt)
        return;
    const int top = m_k - 1;
    ensureLevels(top, positions);
    if (m_masksOnly)
        prefixNeedMasks(top, m_need.data());
    else if (m_needsDays)
        m_tables.needMasks(m_levelCounts.data() +
                               static_cast<std::size_t>(top) * m_tables.paddedDays(),
                           m_need.data());
    m_prefixTotal = m_levelTotals[top];
    m_needBuilt = true;
}

void BlockWorker::addProgress(int64_t sets) {
    m_processed += sets;
    if (m_processed >= (m_reportedThousands + 1) * 1000)
        publishProgress();
}

void BlockWorker::addSkipped(int64_t sets) {
    m_processed += sets;
    m_skipped += sets;
    // Skips come by the million and fast: publish them when a million is
    // pending (or with the next visited group, or at the end), not each time.
    if (m_processed >= (m_reportedThousands + 1000) * 1000)
        publishProgress();
}

void BlockWorker::publishProgress() {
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
    // Fixed word counts let the compiler unroll every loop over a day mask; the
    // tables round their word count up to one of these.
    auto dispatch = [&]<int Words>() {
        if (dir < 0)
            dispatchSlot<-1, Words>();
        else
            dispatchSlot<1, Words>();
    };
    switch (m_words) {
    case 1:
        dispatch.template operator()<1>();
        break;
    case 2:
        dispatch.template operator()<2>();
        break;
    case 3:
        dispatch.template operator()<3>();
        break;
    case 4:
        dispatch.template operator()<4>();
        break;
    case 6:
        dispatch.template operator()<6>();
        break;
    case 8:
        dispatch.template operator()<8>();
        break;
    default:
        dispatch.template operator()<0>();
        break;
    }
    publishProgress();
    cutToCapacity();
    sortKept();
}

void BlockWorker::sortKept() {
    if (m_keyCounts.empty() || m_entries.size() < 2) {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return EntryBefore(a, b); });
        return;
    }
    // The counting path keeps entries in rank order, so a stable counting sort
    // by key gives key order with ties by rank.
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
    if (skipClosedSubtrees(0, p, rank, remaining) < 0)
        return;
    for (;;) {
        // One group: the prefix p[0..k-2] fixed, the last position running on.
        ensureGroup(p);
        const int first = p[k - 1];
        const int last = static_cast<int>(std::min<int64_t>(99, first + remaining - 1));
        scanGroup<Policy, Dir, Words>(first, last, rank);
        const int sets = last - first + 1;
        rank += sets;
        remaining -= sets;
        addProgress(sets);
        if (remaining == 0 || m_stop->load(std::memory_order_relaxed))
            return;
        // Next prefix in rank order; the levels right of the changed position are
        // rebuilt, then subtrees that cannot enter are skipped.
        int i = k - 2;
        while (p[i] == 100 - k + i)
            --i;
        ++p[i];
        for (int t = i + 1; t < k; ++t)
            p[t] = p[t - 1] + 1;
        rebuildLevels(i, p);
        if (skipClosedSubtrees(i, p, rank, remaining) < 0 ||
            m_stop->load(std::memory_order_relaxed))
            return;
    }
}

// Skips, from `from` on, every subtree whose bounds close it: the sets from the
// current one to the last with the same first level + 1 positions are counted
// as evaluated and the walk moves to the set after them. Returns -1 when the
// block is used up, else 0.
int BlockWorker::skipClosedSubtrees(int from, int* p, int64_t& rank, int64_t& remaining) {
    if (!m_prune || m_limit == kOpen)
        return 0;
    const int k = m_k;
    for (int level = from; level < k - 1; ++level) {
        if (!subtreeClosed(level, p))
            continue;
        // From the current set to the last of the subtree (p[0..level] then the
        // largest positions): the whole subtree when the current set is its
        // first, as after every rebuild; counted by ranks at the block's start.
        bool first = true;
        for (int t = level + 1; t < k; ++t)
            first = first && p[t] == p[t - 1] + 1;
        int64_t sets;
        if (first) {
            sets = TabledCombinations(99 - p[level], k - 1 - level);
            for (int t = level + 1; t < k; ++t)
                p[t] = 100 - k + t;
        } else {
            for (int t = level + 1; t < k; ++t)
                p[t] = 100 - k + t;
            sets = RankOfCombination(p, 100, k) - rank + 1;
        }
        sets = std::min(sets, remaining);
        rank += sets;
        remaining -= sets;
        addSkipped(sets);
        if (remaining == 0)
            return -1;
        int i = level;
        while (p[i] == 100 - k + i)
            --i;
        ++p[i];
        for (int t = i + 1; t < k; ++t)
            p[t] = p[t - 1] + 1;
        rebuildLevels(i, p);
        level = i - 1; // check again from the changed level
    }
    return 0;
}

// Whether no set of the subtree of p[0..level] can enter the buffer. Adding a
// lô never lowers a day's count, so over the subtree: the prefix's hit days are
// hit in every set, and a day can hit at all only if the prefix count plus m
// times the largest count still available reaches the threshold (m lô remain).
// From those two masks: Win and DangGan lie between their values on them;
// every miss run of a set lies inside a miss run of the prefix, which bounds
// MaxGan, ChomGan and the mean gap; TongSoNhay lies between the prefix total
// plus the m smallest and plus the m largest remaining totals. A subtree is
// closed when even its best possible key is not below the entry limit (a tie
// loses: every set of the subtree has a larger rank than those kept).
bool BlockWorker::subtreeClosed(int level, const int* p) {
    ensureLevels(level + 1, p);
    const int m = m_k - 1 - level;
    const int padded = m_tables.paddedDays();
    const int words = m_words;
    const uint8_t* prefix = m_levelCounts.data() + static_cast<std::size_t>(level + 1) * padded;
    uint64_t* sure = m_boundScratch.data();
    uint64_t* reach = sure + words;
    uint64_t* misses = reach + words;
    const bool descending = m_sortDirection < 0;
    // Only the side of the bound the direction needs is worked out.
    const uint64_t* levelHits = m_levelHits.data() + static_cast<std::size_t>(level + 1) * words;
    auto sureHits = [&] {
        if (m_masksOnly)
            std::copy(levelHits, levelHits + words, sure);
        else
            m_tables.hitMask(prefix, sure);
    };
    auto reachableHits = [&] {
        if (m_masksOnly) {
            const uint64_t* any = m_tables.suffixUnion(p[level] + 1);
            for (int w = 0; w < words; ++w)
                reach[w] = levelHits[w] | any[w];
            return;
        }
        const uint8_t* best = m_tables.suffixMax(p[level] + 1);
        for (int i = 0; i < padded; ++i)
            m_reachCounts[i] = static_cast<uint8_t>(std::min(255, prefix[i] + m * best[i]));
        m_tables.hitMask(m_reachCounts.data(), reach);
    };
    auto longestPrefixMiss = [&] {
        for (int w = 0; w < words; ++w)
            misses[w] = ~sure[w] & m_tables.validMask()[w];
        return LongestRunInWords(misses, words);
    };

    int64_t bound; // the best value any set of the subtree can have
    switch (m_sortSlot) {
    case 2: // Win
    case 3: // Miss
    case 4: // TyLeWin
    {
        // Win is largest with every reachable day, smallest with the sure ones.
        const bool largestWin = descending == (m_sortSlot != 3);
        if (largestWin)
            reachableHits();
        else
            sureHits();
        int win = PopCount<0>(largestWin ? reach : sure, words);
        auto valueOf = [&](int w) {
            return m_sortSlot == 2   ? int64_t{w}
                   : m_sortSlot == 3 ? int64_t{m_days - w}
                                     : RoundedHundredths(int64_t{w} * 100, m_days);
        };
        if (m_sortDirection * valueOf(win) >= m_limit)
            return true;
        if (!largestWin) {
            // Every set of the subtree adds at least one more lô, so it hits at
            // least on the days of the prefix with its best single next lô.
            uint64_t* need = m_needScratch.data();
            if (m_masksOnly)
                prefixNeedMasks(level + 1, need);
            else
                m_tables.needMasks(prefix, need);
            const int levels = m_levels;
            int fewest = m_days;
            for (int position = p[level] + 1; position < 100; ++position) {
                const uint64_t* atLeast = m_tables.atLeast(position);
                int n = 0;
                for (int w = 0; w < words; ++w) {
                    uint64_t h = need[w];
                    for (int v = 1; v <= levels; ++v)
                        h |= need[v * words + w] & atLeast[(v - 1) * words + w];
                    n += std::popcount(h);
                }
                fewest = std::min(fewest, n);
            }
            win = fewest;
        }
        bound = valueOf(win);
        break;
    }
    case 6: // TyLeVeDeu: the mean of completed miss runs is at most the longest
        if (!descending)
            return 0 >= m_limit;
        sureHits();
        bound = 100 * int64_t{longestPrefixMiss()};
        break;
    case 9: // MaxGan
        if (!descending)
            return 0 >= m_limit;
        sureHits();
        bound = longestPrefixMiss();
        break;
    case 10: // DangGan shrinks as hits grow
        if (descending) {
            sureHits();
            bound = TrailingMisses<0>(sure, words, m_days);
        } else {
            reachableHits();
            bound = TrailingMisses<0>(reach, words, m_days);
        }
        break;
    case 11: // ChomGan = MaxGan - DangGan, at most the longest prefix miss run
             // less the shortest possible current miss run
        if (!descending)
            return 0 >= m_limit;
        sureHits();
        reachableHits();
        bound = std::max(0, longestPrefixMiss() - TrailingMisses<0>(reach, words, m_days));
        break;
    case 7: // MaxThong, DangThong: no bound but the range of a day count
    case 8:
        bound = descending ? m_days : 0;
        break;
    default: { // TongSoNhay
        const int64_t prefixTotal = m_levelTotals[level + 1];
        bound = prefixTotal + (descending ? m_tables.largestTotals(p[level] + 1, m)
                                          : m_tables.smallestTotals(p[level] + 1, m));
        break;
    }
    }
    return m_sortDirection * bound >= m_limit;
}

template <class Policy, int Dir, int Words>
void BlockWorker::scanGroup(int first, int last, int64_t firstRank) {
    // The usual thresholds 1 to 3 get a hit test with a fixed number of terms.
    switch (m_levels) {
    case 1:
        return scan<Policy, Dir, Words, 1>(first, last, firstRank);
    case 2:
        return scan<Policy, Dir, Words, 2>(first, last, firstRank);
    case 3:
        return scan<Policy, Dir, Words, 3>(first, last, firstRank);
    default:
        return scan<Policy, Dir, Words, -1>(first, last, firstRank);
    }
}

template <class Policy, int Dir, int Words, int Levels>
void BlockWorker::scan(int first, int last, int64_t firstRank) {
    const int words = WordCount<Words>(m_words);
    const int levels = Levels >= 0 ? Levels : m_levels;
    const uint64_t* need = m_need.data();
    uint64_t local[Words ? Words : 1];
    uint64_t* hits = Words ? local : m_hitsScratch.data();
    ScanContext context{this,
                        m_tables.totals(),
                        m_tables.validMask(),
                        m_tables.validMask()[0],
                        m_runScratch.data(),
                        m_prefixTotal,
                        m_words,
                        m_days,
                        static_cast<int>(std::bit_width(static_cast<unsigned>(m_days))),
                        nullptr,
                        0,
                        0,
                        nullptr};
    // Work a policy does once per limit rather than once per set.
    auto prepare = [&](int64_t limit) {
        if constexpr (requires { Policy::template prepare<Dir, Words>(*this, context, limit); })
            Policy::template prepare<Dir, Words>(*this, context, limit);
    };
    // The lô's masks by position, the address worked out here: through the tables
    // the loop would reload their layout after every call it makes.
    const uint64_t* const atLeastRows = m_tables.atLeast(0);
    const std::size_t rowWords = static_cast<std::size_t>(levels) * words;
    auto computeHits = [&](int position) {
        const uint64_t* atLeast = atLeastRows + static_cast<std::size_t>(position) * rowWords;
        for (int w = 0; w < words; ++w) {
            uint64_t h = need[w];
            for (int v = 1; v <= levels; ++v)
                h |= need[v * words + w] & atLeast[(v - 1) * words + w];
            hits[w] = h;
        }
    };
    int64_t limit = m_limit;
    prepare(limit);
    for (int position = first; position <= last; ++position) {
        if constexpr (Policy::kNeedsHits)
            computeHits(position);
        if (Policy::template passes<Dir, Words>(context, hits, position, limit)) [[unlikely]] {
            keep(Dir * Policy::template value<Words>(context, hits, position),
                 firstRank + (position - first));
            if (limit != m_limit) {
                limit = m_limit;
                prepare(limit);
            }
        }
    }
}

void BlockWorker::keep(int64_t key, int64_t rank) {
    m_entries.push_back({key, rank});
    if (!m_keyCounts.empty()) {
        ++m_keyCounts[static_cast<std::size_t>(key - m_minKey)];
        if (++m_better >= m_capacity)
            tightenLimit();
    }
    if (m_entries.size() >= m_cutAt)
        cutToCapacity();
}

// Counting keys: once `capacity` entries beat the limit, the limit moves down to
// the key of the capacity-th best entry at once, rather than at the next cut.
// A later set with that key has a larger rank than all of them and cannot get
// in, so from here on far fewer sets pass the test; the rows beyond the limit
// stay in the buffer until the cut.
void BlockWorker::tightenLimit() {
    std::size_t worst = m_limit == kOpen ? m_keyCounts.size() - 1
                                         : static_cast<std::size_t>(m_limit - m_minKey - 1);
    int64_t atOrBelow = m_better; // entries with a key up to `worst`
    while (atOrBelow - m_keyCounts[worst] >= m_capacity)
        atOrBelow -= m_keyCounts[worst--];
    m_limit = m_minKey + static_cast<int64_t>(worst);
    m_better = atOrBelow - m_keyCounts[worst];
}

void BlockWorker::cutToCapacity() {
    if (m_entries.size() <= static_cast<std::size_t>(m_capacity))
        return;
    if (m_keyCounts.empty())
        cutBySelection();
    else
        cutByCounting();
    // Skipping subtrees feeds on a tight limit: once the buffer is full, cut
    // again after a sixteenth of it has come in rather than a whole buffer.
    if (m_prune)
        m_cutAt = static_cast<std::size_t>(m_capacity) +
                  std::max<std::size_t>(256, static_cast<std::size_t>(m_capacity) / 16);
}

void BlockWorker::cutByCounting() {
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

void BlockWorker::cutBySelection() {
    const auto capacity = static_cast<std::size_t>(m_capacity);
    std::nth_element(m_entries.begin(), m_entries.begin() + (capacity - 1), m_entries.end(),
                     EntryBefore);
    m_entries.resize(capacity);
    // The cut leaves the worst kept entry last; rank order among the kept rows is
    // not needed on this path, where ties are settled by comparing ranks.
    m_limit = m_entries.back().key;
}

const uint64_t* BlockWorker::missRunStarts(int width) {
    if (width != m_missRunWidth) {
        const uint64_t valid = m_tables.validMask()[0];
        for (int position = 0; position < 100; ++position)
            m_missRunStarts[position] =
                RunStartsOneWord(valid & ~m_tables.atLeast(position)[0], width);
        m_missRunWidth = width;
    }
    return m_missRunStarts.data();
}

// The shown TyLeVeDeu in hundredths, floor((200 sum + count) / (2 count)) for
// count runs holding sum days, rises with sum, so against a limit each count
// has a least sum: going down a set enters when its value exceeds the worst kept
// w, that is 200 sum >= count (2w + 1); going up it enters below the worst
// kept, that is unless 200 sum >= count (2w - 1). A set without a completed run
// shows 0: its bound is never reached, so it enters only going up.
const int32_t* BlockWorker::gapSumBounds(int64_t limit) {
    if (limit != m_gapSumLimit) {
        const int64_t step = m_sortDirection < 0 ? 2 * -limit + 1 : 2 * limit - 1;
        const int32_t never = 65; // more days than a word holds
        m_gapSumBounds[0] = never;
        for (int count = 1; count < static_cast<int>(m_gapSumBounds.size()); ++count)
            m_gapSumBounds[count] =
                static_cast<int32_t>(std::min<int64_t>(never, (count * step + 199) / 200));
        m_gapSumLimit = limit;
    }
    return m_gapSumBounds.data();
}

SetMeasures BlockWorker::measure(int64_t rank) const {
    int p[kMaxSetSize];
    CombinationByRank(rank, 100, m_k, p);
    const int padded = m_tables.paddedDays();
    uint8_t countsOnStack[1024];
    std::vector<uint8_t> countsOnHeap;
    uint8_t* counts = countsOnStack;
    if (padded > 1024) {
        countsOnHeap.resize(static_cast<std::size_t>(padded));
        counts = countsOnHeap.data();
    }
    std::fill(counts, counts + padded, 0);
    int64_t total = 0;
    for (int i = 0; i < m_k; ++i) {
        const uint8_t* column = m_tables.counts(p[i]);
        for (int b = 0; b < padded; ++b)
            counts[b] = static_cast<uint8_t>(counts[b] + column[b]);
        total += m_tables.total(p[i]);
    }
    // The days whose count reaches the threshold.
    uint64_t hitsOnStack[16];
    std::vector<uint64_t> hitsOnHeap;
    uint64_t* hits = hitsOnStack;
    if (m_words > 16) {
        hitsOnHeap.resize(static_cast<std::size_t>(m_words));
        hits = hitsOnHeap.data();
    }
    m_tables.hitMask(counts, hits);
    return measuresFromHits(hits, total);
}

std::vector<KeptSet> BlockWorker::kept() const {
    std::vector<KeptSet> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back({e.rank, measure(e.rank)});
    return out;
}

SetMeasures BlockWorker::measuresFromHits(const uint64_t* hits, int64_t total) const {
    SetMeasures m;
    m.TongSoNhay = total;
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
