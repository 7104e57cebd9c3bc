#pragma once

#include "PopulatedAllocator.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The buffer of one worker: the sets that may still be among the `capacity`
// best of its block, as (key, rank) pairs, where the key is the sort value
// times the direction (smaller keys come first, ties by smaller rank), and the
// entry limit a new set's key must beat.
//
// Sets are offered in rank order. Because ranks rise, a later set whose key
// equals the worst kept key never displaces a kept one, so entry is a strict
// test on the key alone, and so is closing a whole subtree of later sets.
//
// Passing sets are appended until the buffer holds twice its capacity, then it
// is cut back to the best `capacity` and the limit tightens to the worst kept
// key (with frequent cuts, again after every sixteenth of a buffer). Keys of a
// small range are cut by counting (a histogram finds the limit, one ordered pass
// keeps the rows, ties at the limit by rank for free); wider ones by a linear
// selection.
class KeptSets {
public:
    struct Entry {
        int64_t key;
        int64_t rank;
    };
    using Entries = std::vector<Entry, PopulatedAllocator<Entry>>;

    // The entry limit before the first cut: every set enters.
    static constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();

    // Keys lie in minKey..maxKey; at most `sets` sets will be offered (room for
    // them, up to twice the capacity, is taken now so that keep() never
    // allocates). With cutOften the buffer is cut again after a sixteenth of it
    // has come in, which keeps the limit tight for skipping subtrees.
    KeptSets(int capacity, int64_t sets, int64_t minKey, int64_t maxKey, bool cutOften);

    int capacity() const { return m_capacity; }
    // A set enters when its key is below this.
    int64_t limit() const { return m_limit; }

    // Offers a set whose key is below limit(); ranks rise from call to call.
    void keep(int64_t key, int64_t rank) {
        m_entries.push_back({key, rank});
        if (!m_keyCounts.empty()) {
            ++m_keyCounts[static_cast<std::size_t>(key - m_minKey)];
            if (++m_better >= m_capacity)
                tightenLimit();
        }
        if (m_entries.size() >= m_cutAt)
            cutToCapacity();
    }

    // Cuts to capacity and orders the kept sets best first; call once, after the
    // last keep().
    void finish();
    // The kept sets; best first (key, then rank) once finished.
    const Entries& entries() const { return m_entries; }

private:
    void tightenLimit();
    void cutToCapacity();
    void cutByCounting();
    void cutBySelection();
    void sortByCounting();

    int m_capacity;
    bool m_cutOften;
    int64_t m_limit = kOpen;
    std::size_t m_cutAt; // buffer size that triggers a cut
    Entries m_entries;   // up to 2 * capacity
    // Keys run from m_minKey to m_minKey + m_keyCounts.size() - 1 when counting is
    // used; empty otherwise.
    int64_t m_minKey = 0;
    std::vector<int32_t> m_keyCounts; // by key, of the entries in the buffer
    int64_t m_better = 0;             // entries whose key is below m_limit
};
