#pragma once

#include "HitTables.h"
#include "NumberOrder.h"
#include "RankBlock.h"
#include "SetStatistics.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

// A set a worker kept: its rank and its measures.
struct KeptSet {
    int64_t rank = 0;
    SetMeasures measures;
    bool operator==(const KeptSet&) const = default;
};

// Walks one contiguous rank block and keeps the `capacity` sets that come first
// in the order (sortSlot value times sortDirection ascending, then rank).
//
// The walk enumerates the block in rank order as a tree of prefixes: the per-day
// counts of each prefix level are kept in byte rows and only the levels right of
// the position that changed are rebuilt. For a fixed prefix the last position
// runs over up to 100 lô, and each of those sets costs a few word operations on
// day bit masks (HitTables) plus the test of its sort key against the worst kept
// set; only a set that passes is fully measured and stored. Because ranks rise
// during the walk, a later set with the same key as the worst kept one never
// displaces it, so the key test is strict and needs no rank.
class BlockWorker {
public:
    BlockWorker(const HitTables& tables, int k, int sortSlot, int sortDirection, RankBlock block,
                int capacity = kMaxBufferSize);

    // Walks the block until its end or until stop is seen set (checked after each
    // group of sets sharing a prefix). progress receives whole thousands of
    // evaluated sets as they complete.
    void run(std::atomic<int64_t>& progress, const std::atomic<bool>& stop);

    int64_t processed() const { return m_processed; }
    const RankBlock& block() const { return m_block; }
    // Kept sets, best first.
    std::vector<KeptSet> kept() const;

private:
    struct HeapEntry {
        int64_t key;
        int64_t rank;
        int32_t slot;
    };

    template <int Dir, int Words> void dispatchSlot();
    template <class Policy, int Dir, int Words> void walk();
    template <class Policy, int Dir, int Words> void scan(int first, int last, int64_t firstRank);

    void rebuildLevels(int from, const int* positions);
    void addProgress(int64_t sets);
    void keep(const uint64_t* hits, int position, int64_t rank);
    SetMeasures measuresFromHits(const uint64_t* hits, int position) const;

    friend struct ByTongSoNhay;
    friend struct ByWin;
    friend struct ByDangGan;
    friend struct ByTyLeVeDeu;
    friend struct ByChomGan;
    friend struct ByAnySlot;

    const HitTables& m_tables;
    int m_k;
    int m_sortSlot;
    int m_sortDirection;
    RankBlock m_block;
    int m_capacity;
    int m_days;
    int m_words;
    int m_levels;

    // While the buffer is not full every set enters; after that a set enters when
    // its key is below the worst kept key.
    static constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();
    int64_t m_limit = kOpen;
    std::vector<HeapEntry> m_heap; // max-heap: the worst kept set on top
    std::vector<SetMeasures> m_measures;

    std::vector<uint8_t> m_levelCounts; // k levels of paddedDays bytes; level 0 all zero
    std::vector<int64_t> m_levelTotals;
    std::vector<uint64_t> m_need;        // (levels + 1) * words, see HitTables::needMasks
    std::vector<uint64_t> m_hitsScratch; // words
    mutable std::vector<uint64_t> m_runScratch;
    int64_t m_prefixTotal = 0;

    int64_t m_processed = 0;
    int64_t m_reportedThousands = 0;
    std::atomic<int64_t>* m_progress = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
};
