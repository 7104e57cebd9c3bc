#include "engine/BlockWorker.h"

#include "engine/BitRuns.h"

#include <algorithm>
#include <bit>
#include <type_traits>

BlockWorker::BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                         RankBlock block, int capacity, bool prune)
    : BlockWorker(tables, k, sortSlot, sortDirection, block, capacity, prune, nullptr, nullptr) {}

BlockWorker::BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                         SubtreeQueue& queue, SharedLimit& limit, int capacity, bool prune)
    : BlockWorker(tables, k, sortSlot, sortDirection, {1, CalculateCombinations(100, k)}, capacity,
                  prune, &queue, &limit) {}

BlockWorker::BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                         RankBlock block, int capacity, bool prune, SubtreeQueue* queue,
                         SharedLimit* shared)
    : m_tables(tables), m_k(k), m_sortSlot(sortSlot), m_sortDirection(sortDirection >= 0 ? 1 : -1),
      m_block(block), m_queue(queue), m_shared(shared), m_days(tables.days()),
      m_words(tables.words()), m_levels(tables.levels()), m_prune(prune),
      m_needsDays(sortSlot != ResultSlot::TongSoNhay),
      m_largestKey(m_sortDirection < 0 ? 0 : LargestValue(sortSlot, tables, k)),
      m_kept(capacity, block.size(), m_sortDirection < 0 ? -LargestValue(sortSlot, tables, k) : 0,
             m_largestKey, prune || queue,
             queue ? KeptSets::Offers::Any : KeptSets::Offers::InRankOrder),
      m_prefix(tables, k, m_needsDays), m_bounds(tables, k, sortSlot, m_sortDirection),
      m_keyTables(tables, m_sortDirection) {
    m_need.assign(static_cast<std::size_t>(m_levels + 1) * m_words, 0);
    m_hitsScratch.assign(static_cast<std::size_t>(m_words), 0);
    m_runScratch.assign(3 * static_cast<std::size_t>(m_words), 0);
    m_lists = queue != nullptr && m_bounds.mayList();
    m_wideGroups = m_needsDays && m_k >= 2 && tables.wide() && !m_prefix.masksOnly();
    if (m_wideGroups && tables.addsMasks())
        m_parentNeed.assign(static_cast<std::size_t>(m_levels + 1) * m_words, 0);
    if (tables.wide() && GroupHitCounts::HasAvx512()) {
        m_groupCounts = GroupHitCounts::Avx512;
        m_counted.assign(100, 0);
    }
}

void BlockWorker::run(std::atomic<int64_t>& progress, const std::atomic<bool>& stop) {
    m_progress = &progress;
    m_stop = &stop;
    m_payoff.start();
    const int dir = m_sortDirection;
    // Fixed word counts let the compiler unroll every loop over a day mask; the
    // tables round their word count up to one of these.
    auto dispatch = [&]<int Words>() {
        if (dir < 0)
            walkBySortKey<-1, Words>();
        else
            walkBySortKey<1, Words>();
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
    m_kept.finish();
}

template <int Dir, int Words> void BlockWorker::walkBySortKey() {
    WithSortKey(m_sortSlot, [this]<class Policy>() {
        if (m_queue)
            walkQueue<Policy, Dir, Words>();
        else
            walk<Policy, Dir, Words>();
    });
}

template <class Policy, int Dir, int Words> void BlockWorker::walkQueue() {
    while (const SubtreeQueue::Subtree* subtree = m_queue->next()) {
        if (m_stop->load(std::memory_order_relaxed))
            return;
        const KeptSets::Limit limit = entryLimit();
        if (!limit.open() && subtree->bestKey >= limit.keyFor(subtree->ranks.first)) {
            addSkipped(subtree->ranks.size());
            continue;
        }
        m_block = subtree->ranks;
        walk<Policy, Dir, Words>();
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
    prefixChanged(0);
    if (m_prune && !skipClosedSubtrees(0, p, rank, remaining))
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
        const int changed = NextPrefix(p, k, k - 2);
        prefixChanged(changed);
        if ((m_prune && !skipClosedSubtrees(changed, p, rank, remaining)) ||
            m_stop->load(std::memory_order_relaxed))
            return;
    }
}

void BlockWorker::prefixChanged(int from) {
    m_prefix.invalidateFrom(from);
    if (from <= m_k - 3) // the level below the groups' lost a lô
        m_parentNeedBuilt = false;
    m_bounds.forget(from);
    m_needBuilt = false;
}

void BlockWorker::ensureGroup(const int* p) {
    if (m_needBuilt)
        return;
    const int top = m_k - 1;
    m_needBuilt = true;
    // On wide tables with day counts, a group whose prefix level nothing has
    // built yet gets its masks straight from the level below and its last lô.
    if (m_wideGroups && !m_prefix.built(top)) {
        m_prefix.ensure(top - 1, p);
        if (m_parentNeed.empty()) {
            m_prefix.needMasksWith(top - 1, p[top - 1], m_need.data());
        } else {
            // From the level below's masks, kept while its lô stay: word
            // operations on the lô's rows rather than its day counts.
            if (!m_parentNeedBuilt) {
                m_prefix.needMasks(top - 1, m_parentNeed.data());
                m_parentNeedBuilt = true;
            }
            m_tables.needMasksAdding(m_parentNeed.data(), p[top - 1], m_need.data());
        }
        m_prefixTotal = m_prefix.total(top - 1) + m_tables.total(p[top - 1]);
        return;
    }
    m_prefix.ensure(top, p);
    if (m_needsDays)
        m_prefix.needMasks(top, m_need.data());
    m_prefixTotal = m_prefix.total(top);
}

// Skips, from `from` on, every subtree whose bounds close it: the sets from the
// current one to the last with the same first level + 1 positions are counted
// as evaluated and the walk moves to the set after them. False when the block
// is used up. Only with pruning on (the walk checks, to spare a call per group).
bool BlockWorker::skipClosedSubtrees(int from, int* p, int64_t& rank, int64_t& remaining) {
    const KeptSets::Limit limit = entryLimit();
    if (limit.open())
        return true;
    const int k = m_k;
    for (int level = from; level < k - 1; ++level) {
        // The subtree's sets from the current one on have this rank or larger.
        // What its parent's bound learnt closes most siblings before their
        // prefix counts are built.
        const int64_t keyLimit = limit.keyFor(rank);
        bool tested = false;
        int64_t testNanoseconds = -1;
        if (!m_bounds.closedByParent(level, p, keyLimit)) {
            if (!m_payoff.shouldTest(level))
                continue;
            m_prefix.ensure(level + 1, p);
            const bool timed = m_payoff.timeNext(level);
            const BoundPayoff::Clock::time_point start =
                timed ? BoundPayoff::Clock::now() : BoundPayoff::Clock::time_point{};
            // Sets kept in any order (a queue's worker) may also come from a
            // list of the subtree's few candidates, when the walk is at its start.
            bool whole = m_lists;
            for (int t = level + 1; whole && t < k; ++t)
                whole = p[t] == p[t - 1] + 1;
            whole = whole && remaining >= TabledCombinations(99 - p[level], k - 1 - level);
            const bool closed =
                whole ? m_bounds.closedOrListed(m_prefix, level, p, keyLimit, m_listed)
                      : m_bounds.closed(m_prefix, level, p, keyLimit);
            if (closed && whole && !m_listed.lo.empty())
                keepListed(level, p);
            if (timed)
                testNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      BoundPayoff::Clock::now() - start)
                                      .count();
            if (!closed) {
                m_payoff.record(level, 0, testNanoseconds, m_processed - m_skipped);
                continue;
            }
            tested = true;
        }
        // From the current set to the last of the subtree (p[0..level] then the
        // largest positions): the whole subtree when the current set is its
        // first, as after every prefix change; counted by ranks at the block's
        // start.
        bool first = true;
        for (int t = level + 1; t < k; ++t)
            first = first && p[t] == p[t - 1] + 1;
        for (int t = level + 1; t < k; ++t)
            p[t] = 100 - k + t; // the last set of the subtree
        int64_t sets = std::min(remaining, first ? TabledCombinations(99 - p[level], k - 1 - level)
                                                 : RankOfCombination(p, 100, k) - rank + 1);
        if (!tested) {
            // The next siblings the parent's bounds close too, all at once.
            while (sets < remaining && p[level] < 100 - k + level) {
                ++p[level];
                if (!m_bounds.closedByParent(level, p, limit.keyFor(rank + sets))) {
                    --p[level];
                    break;
                }
                sets = std::min(remaining, sets + TabledCombinations(99 - p[level], k - 1 - level));
            }
        }
        rank += sets;
        remaining -= sets;
        addSkipped(sets);
        if (tested)
            m_payoff.record(level, sets, testNanoseconds, m_processed - m_skipped);
        if (remaining == 0)
            return false;
        const int changed = NextPrefix(p, k, level);
        prefixChanged(changed);
        level = changed - 1; // check again from the changed level
    }
    return true;
}

void BlockWorker::keepListed(int level, const int* p) {
    const int k = m_k;
    for (std::size_t i = 0; i < m_listed.lo.size(); ++i) {
        int q[kMaxSetSize];
        std::copy(p, p + level + 1, q);
        // The added lô come after the prefix; in order among themselves.
        for (int t = level + 1; t < k; ++t) {
            const int lo = m_listed.lo[i][static_cast<std::size_t>(t - level - 1)];
            int at = t;
            for (; at > level + 1 && q[at - 1] > lo; --at)
                q[at] = q[at - 1];
            q[at] = lo;
        }
        const int64_t rank = RankOfCombination(q, 100, k);
        const int64_t key = m_listed.keys[i];
        const KeptSets::Limit own = m_kept.entryLimit();
        if (key >= entryLimit().keyFor(rank))
            continue;
        m_kept.keep(key, rank);
        if (m_shared && m_kept.entryLimit() != own)
            m_shared->offer(m_kept.entryLimit());
    }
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
    const int words = BitRuns::WordCount<Words>(m_words);
    const int levels = Levels >= 0 ? Levels : m_levels;
    const uint64_t* need = m_need.data();
    uint64_t local[Words ? Words : 1];
    uint64_t* hits = Words ? local : m_hitsScratch.data();
    ScanContext context{&m_tables,
                        m_sortSlot,
                        m_tables.totals(),
                        m_tables.validMask(),
                        m_tables.validMask()[0],
                        m_runScratch.data(),
                        m_prefixTotal,
                        m_words,
                        m_days,
                        static_cast<int>(std::bit_width(static_cast<unsigned>(m_days))),
                        need,
                        m_prefix.masksOnly(),
                        nullptr,
                        0,
                        0,
                        nullptr};
    // Work a policy does once per limit rather than once per set.
    auto prepare = [&](int64_t limit) {
        if constexpr (requires {
                          Policy::template prepare<Dir, Words>(context, m_keyTables, limit);
                      })
            Policy::template prepare<Dir, Words>(context, m_keyTables, limit);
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
    // Over many words of days a ByWin group is counted at once by the fastest
    // kernel (GroupHitCounts) where that pays, and its sets only compared.
    constexpr bool kCountable = std::is_same_v<Policy, ByWin> && Words == 0;
    const int32_t* counted = nullptr;
    if constexpr (kCountable) {
        if (m_groupCounts) {
            m_groupCounts(need, atLeastRows, levels, words, first, last, m_counted.data());
            counted = m_counted.data();
        }
    }
    int position = first;
    while (position <= last) {
        // One key limit for the positions up to `end`: those whose rank comes
        // before the limit's also enter on a tie with its key.
        const KeptSets::Limit own = m_kept.entryLimit();
        const KeptSets::Limit limit = entryLimit();
        const int64_t rank = firstRank + (position - first);
        int end = last;
        if (rank < limit.rank)
            end = static_cast<int>(std::min<int64_t>(last, position + (limit.rank - 1 - rank)));
        // A tie with the largest key a set can have, settled by rank, lets every
        // set in: the policies' tests take that as the open limit, not as a
        // limit one above the range they were built for.
        const int64_t keyLimit =
            limit.keyFor(rank) > m_largestKey ? KeptSets::kOpen : limit.keyFor(rank);
        prepare(keyLimit);
        if constexpr (kCountable) {
            if (counted) {
                for (; position <= end; ++position) {
                    const int64_t key = Dir * int64_t{counted[position - first]};
                    if (key < keyLimit) [[unlikely]] {
                        m_kept.keep(key, firstRank + (position - first));
                        if (m_kept.entryLimit() != own) {
                            if (m_shared)
                                m_shared->offer(m_kept.entryLimit());
                            ++position;
                            break;
                        }
                    }
                }
                continue;
            }
        }
        for (; position <= end; ++position) {
            if constexpr (Policy::kNeedsHits)
                computeHits(position);
            if (Policy::template passes<Dir, Words>(context, hits, position, keyLimit))
                [[unlikely]] {
                m_kept.keep(Dir * Policy::template value<Words>(context, hits, position),
                            firstRank + (position - first));
                if (m_kept.entryLimit() != own) {
                    if (m_shared)
                        m_shared->offer(m_kept.entryLimit());
                    ++position;
                    break;
                }
            }
        }
    }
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

SetMeasures BlockWorker::measure(int64_t rank) const {
    int p[kMaxSetSize];
    CombinationByRank(rank, 100, m_k, p);
    return m_tables.measureSet(p, m_k);
}

std::vector<KeptSet> BlockWorker::kept() const {
    std::vector<KeptSet> out;
    out.reserve(m_kept.entries().size());
    for (const Entry& e : m_kept.entries())
        out.push_back({e.rank, measure(e.rank)});
    return out;
}
