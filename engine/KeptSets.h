#pragma once

#include "engine/PopulatedAllocator.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The buffer of one worker: the sets that may still be among the `capacity`
// best of its block, as (key, rank) pairs, where the key is the sort value
// times the direction (smaller keys come first, ties by smaller rank), and the
// entry limit a new set must beat.
//
// Sets are offered in rank order (Offers::InRankOrder, one block walked from its
// start). Because ranks rise, a later set whose key equals the worst kept key
// never displaces a kept one, so entry is a strict test on the key alone, and so
// is closing a whole subtree of later sets. Offered in any order (Offers::Any, a
// worker that takes subtrees from a shared queue), the limit is the worst kept
// (key, rank) pair: a set with the limit's key still enters when its rank is
// smaller.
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

    // A set enters when its (key, rank) comes before (key, rank) of the limit.
    // Open (every set enters) is kOpen with rank 0.
    struct Limit {
        int64_t key = kOpen;
        int64_t rank = 0;
        bool open() const { return key == kOpen; }
        // The key a set of this rank must stay below: one more where a tie with
        // the limit's key is settled for the set by its smaller rank.
        int64_t keyFor(int64_t setRank) const { return key + (setRank < rank); }
        bool operator==(const Limit&) const = default;
        bool operator<(const Limit& other) const {
            return key < other.key || (key == other.key && rank < other.rank);
        }
    };

    enum class Offers { InRankOrder, Any };

    // Keys lie in minKey..maxKey; at most `sets` sets will be offered (room for
    // them, up to twice the capacity, is taken now so that keep() never
    // allocates). With cutOften the buffer is cut again after a sixteenth of it
    // has come in, which keeps the limit tight for skipping subtrees.
    KeptSets(int capacity, int64_t sets, int64_t minKey, int64_t maxKey, bool cutOften,
             Offers offers = Offers::InRankOrder);

    int capacity() const { return m_capacity; }
    // Offered in rank order: a set enters when its key is below this.
    int64_t limit() const { return m_limit; }
    // In either order: a set enters when it comes before this.
    Limit entryLimit() const { return {m_limit, m_limitRank}; }

    // Offers a set that comes before entryLimit(); in rank order, ranks rise from
    // call to call.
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
    bool m_inRankOrder;
    int64_t m_limit = kOpen;
    int64_t m_limitRank = 0; // offered in any order: the rank of the worst kept set
    std::size_t m_cutAt;     // buffer size that triggers a cut
    Entries m_entries;       // up to 2 * capacity
    // Keys run from m_minKey to m_minKey + m_keyCounts.size() - 1 when counting is
    // used; empty otherwise.
    int64_t m_minKey = 0;
    std::vector<int32_t> m_keyCounts; // by key, of the entries in the buffer
    int64_t m_better = 0;             // entries whose key is below m_limit
};
