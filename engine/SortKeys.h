#pragma once

#include "engine/BitRuns.h"
#include "engine/HitTables.h"
#include "engine/KeptSets.h"
#include "engine/ResultSlot.h"
#include "engine/SetMeasures.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

// The sort-key tests of the set kernel, one policy per measure the window can
// order by (and one that measures a set fully for the others). A group scan
// (BlockWorker) runs one policy over the sets that share a prefix; the policy's
// passes() tells whether the set whose day hits are `hits` (last lô at
// `position`) can enter the buffer under the entry limit (KeptSets::kOpen
// before the first cut): its key, the measure value times the direction, must
// be below it. value() is the measure value itself, asked only for sets that
// pass. A policy may have prepare(), work done once per limit rather than once
// per set. Every policy must give the entries the plain evaluation gives.

// What the key tests of one group read, copied out of the worker so that the
// compiler keeps it in registers across the loop.
struct ScanContext {
    const HitTables* tables;
    ResultSlot slot;
    const int64_t* totals; // by position
    const uint64_t* valid;
    uint64_t valid0;
    uint64_t* scratch; // 3 * words
    int64_t prefixTotal;
    int words;
    int days;
    int runSteps; // HasRunOneWord steps for lengths up to days + 1: bit_width(days)
    // The group's need masks (HitTables::needMasks); at threshold 1 with hit
    // masks (masksOnly), need + words holds the prefix's miss days.
    const uint64_t* need;
    bool masksOnly;
    // ChomGan on one word: the width of the run test the limit asks for (0: no
    // such test), and at threshold 1 the starts of `runWidth` miss days in a row
    // of the prefix (groupRunStarts) and of each last lô by position
    // (loRunStarts, else null); a set's starts are the two anded.
    const uint64_t* loRunStarts;
    uint64_t groupRunStarts;
    int runWidth;
    // TyLeVeDeu on one word: see KeyTestTables::gapSumBounds.
    const int32_t* gapSums;
};

// Tables the key tests work out once per entry limit, kept across groups until
// the limit moves.
class KeyTestTables {
public:
    KeyTestTables(const HitTables& tables, int direction);

    // One-word threshold-1 tables of where `width` miss days in a row begin: for
    // each position, among the days its lô does not appear on (see ByChomGan).
    const uint64_t* missRunStarts(int width);
    // One-word TyLeVeDeu under an entry limit (not kOpen, above 0 going up): by
    // the number of completed miss runs (0..32), the least number of days in
    // them with which a set enters going down, or no longer enters going up.
    const int32_t* gapSumBounds(int64_t limit);

private:
    const HitTables& m_tables;
    int m_direction;
    std::array<uint64_t, 100> m_missRunStarts{};
    int m_missRunWidth = 0; // 0: m_missRunStarts not built
    std::array<int32_t, 33> m_gapSumBounds{};
    int64_t m_gapSumLimit = KeptSets::kOpen; // the limit m_gapSumBounds was built for
};

// The largest value a slot's measure can take over the tables' days (sets of k
// lô); keys lie between 0 and it times the direction.
int64_t LargestValue(ResultSlot slot, const HitTables& tables, int k);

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
        return BitRuns::PopCount<Words>(hits, BitRuns::WordCount<Words>(w.words));
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return Dir * value<Words>(w, hits, position) < limit;
    }
};

struct ByDangGan {
    static constexpr bool kNeedsHits = true;
    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        return BitRuns::TrailingMisses<Words>(hits, BitRuns::WordCount<Words>(w.words), w.days);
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
            const uint64_t completed = BitRuns::CompletedMissesOneWord(hits[0], w.valid0);
            sum = std::popcount(completed);
            count = std::popcount(completed & ~(completed >> 1));
        } else {
            const int words = BitRuns::WordCount<Words>(w.words);
            uint64_t* completed = w.scratch;
            BitRuns::CompletedMisses(hits, w.valid, words, completed);
            sum = BitRuns::PopCount<Words>(completed, words);
            count = BitRuns::RunCount(completed, words);
        }
    }

    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        int64_t sum, count;
        completedMisses<Words>(w, hits, sum, count);
        return count > 0 ? RoundedHundredths(sum, count) : 0;
    }

    // On one word the limit turns into a table by run count: see gapSumBounds.
    template <int Dir, int Words>
    static void prepare(ScanContext& w, KeyTestTables& tables, int64_t limit) {
        if constexpr (Words == 1)
            w.gapSums = limit == KeptSets::kOpen ? nullptr : tables.gapSumBounds(limit);
    }

    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int, int64_t limit) {
        if (limit == KeptSets::kOpen)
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
    static void prepare(ScanContext& w, KeyTestTables& tables, int64_t limit) {
        w.loRunStarts = nullptr;
        w.runWidth = 0;
        if constexpr (Words == 1) {
            const int64_t width = entryWidth<Dir>(limit);
            if (limit == KeptSets::kOpen || width < 1)
                return;
            w.runWidth = static_cast<int>(std::min<int64_t>(width, w.days + 1));
            if (!w.masksOnly)
                return;
            w.loRunStarts = tables.missRunStarts(w.runWidth);
            w.groupRunStarts = BitRuns::RunStartsOneWord(w.need[1], w.runWidth);
        }
    }

    // Whether the longest completed miss run is at least `length` days (several
    // words).
    template <int Words>
    static bool longestAtLeast(const ScanContext& w, const uint64_t* hits, int length) {
        const int words = BitRuns::WordCount<Words>(w.words);
        uint64_t* completed = w.scratch;
        BitRuns::CompletedMisses(hits, w.valid, words, completed);
        if (BitRuns::PopCount<Words>(completed, words) < length)
            return false;
        return BitRuns::HasRunInWords(completed, words, length, w.scratch + words);
    }

    // Whether the longest completed miss run reaches runWidth + DangGan, from the
    // starts of runWidth miss days in a row (from the tables at threshold 1). The
    // completed runs are the miss runs above the lowest hit (h - 1 is every bit
    // below it). With DangGan c <= runWidth, a run of runWidth + c is two runs of
    // runWidth starting c apart; a longer DangGan is rare and measured directly.
    static bool longestReaches(const ScanContext& w, uint64_t h, int position) {
        const int current = std::countr_zero(h);
        const uint64_t completed = BitRuns::CompletedMissesOneWord(h, w.valid0);
        uint64_t starts;
        if (w.loRunStarts) {
            starts = w.groupRunStarts & w.loRunStarts[position] & ~(h - 1);
        } else {
            // Without the tables most sets lack the miss days for such a run
            // altogether once the limit is high, which one popcount shows.
            if (std::popcount(completed) < w.runWidth + current)
                return false;
            starts = BitRuns::RunStartsOneWord(completed, w.runWidth);
        }
        if (current <= w.runWidth) [[likely]]
            return (starts & (starts >> (current & 63))) != 0; // no hit: starts is 0
        return BitRuns::HasRunOneWord(completed, std::min(w.runWidth + current, w.days + 1),
                                      w.runSteps);
    }

    template <int Words> static int64_t value(const ScanContext& w, const uint64_t* hits, int) {
        const int words = BitRuns::WordCount<Words>(w.words);
        const int current = BitRuns::TrailingMisses<Words>(hits, words, w.days);
        int longest;
        if constexpr (Words == 1) {
            longest =
                BitRuns::LongestRunOneWord(BitRuns::CompletedMissesOneWord(hits[0], w.valid0));
        } else {
            uint64_t* completed = w.scratch;
            BitRuns::CompletedMisses(hits, w.valid, words, completed);
            longest = BitRuns::LongestRunInWords(completed, words);
        }
        return std::max(0, longest - current);
    }

    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        if (limit == KeptSets::kOpen)
            return true;
        if constexpr (Dir > 0) {
            if (limit <= 0)
                return false;
        }
        if constexpr (Words == 1) { // prepare() has set runWidth for this limit
            return (Dir < 0) == longestReaches(w, hits[0], position);
        } else {
            // ChomGan = max(0, MaxGan - DangGan).
            const int current =
                BitRuns::TrailingMisses<Words>(hits, BitRuns::WordCount<Words>(w.words), w.days);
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
        return MeasureValue(w.tables->measures(hits, w.prefixTotal + w.totals[position]), w.slot);
    }
    template <int Dir, int Words>
    static bool passes(const ScanContext& w, const uint64_t* hits, int position, int64_t limit) {
        return limit == KeptSets::kOpen || Dir * value<Words>(w, hits, position) < limit;
    }
};

// Calls visit.template operator()<Policy>() with the policy of a slot.
template <class Visit> void WithSortKey(ResultSlot slot, Visit&& visit) {
    switch (slot) {
    case ResultSlot::Win:
        return visit.template operator()<ByWin>();
    case ResultSlot::TongSoNhay:
        return visit.template operator()<ByTongSoNhay>();
    case ResultSlot::TyLeVeDeu:
        return visit.template operator()<ByTyLeVeDeu>();
    case ResultSlot::DangGan:
        return visit.template operator()<ByDangGan>();
    case ResultSlot::ChomGan:
        return visit.template operator()<ByChomGan>();
    default:
        return visit.template operator()<ByAnySlot>();
    }
}
