#pragma once

#include "engine/HitTables.h"
#include "engine/RankBlock.h"
#include "engine/ResultSlot.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The work of a run whose workers look for the same N best sets of all: the
// subtrees of sets sharing their first lô (their first two from k = 3 on), each
// a contiguous block of ranks, handed out one at a time to whichever worker is
// free, so that no worker is left alone with what remains.
//
// They go out best first: by the best key their bounds allow (SubtreeBounds),
// ties by rank. The subtrees most likely to hold the best sets are walked
// first and tighten the shared limit early, and a subtree whose bound no longer
// beats the limit when its turn comes is skipped whole.
class SubtreeQueue {
public:
    struct Subtree {
        RankBlock ranks;
        int64_t bestKey = 0; // no set of the subtree has a smaller key
    };

    SubtreeQueue(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection);

    // The next subtree to walk, or null when every one has been handed out.
    // Any thread.
    const Subtree* next() {
        const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
        return i < m_subtrees.size() ? &m_subtrees[i] : nullptr;
    }
    // Every subtree, in the order they are handed out.
    const std::vector<Subtree>& subtrees() const { return m_subtrees; }

private:
    std::vector<Subtree> m_subtrees;
    alignas(64) std::atomic<std::size_t> m_next{0};
};
