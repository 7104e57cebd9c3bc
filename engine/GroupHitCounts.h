#pragma once

#include <cstdint>

// The hit days of every set of one group: the sets that share a prefix, the
// last lô running over the positions first..last. From the group's need masks
// (HitTables::needMasks: need[0] the days the prefix already hits, need[v] the
// days that hit when the last lô adds at least v there, levels() + 1 rows of
// `words` words) and the lô's "at least v" rows (HitTables::atLeast), set j has
// the popcount of need[0] | need[1] & atLeast[0] | ... | need[levels] &
// atLeast[levels - 1] at the lô's position.
//
// Over many words (long windows) this is where a walk that nothing prunes
// spends its time. Counting a whole group at once lets the day words of a set
// go eight at a time through AVX-512 with its vector popcount, on processors
// that have it; elsewhere the walk tests its sets one by one (BlockWorker).
namespace GroupHitCounts {

// counts[position - first] for first <= position <= last. atLeastRows is
// HitTables::atLeast(0): a lô's rows are levels * words words apart.
using Kernel = void (*)(const uint64_t* need, const uint64_t* atLeastRows, int levels, int words,
                        int first, int last, int32_t* counts);

void Avx512(const uint64_t* need, const uint64_t* atLeastRows, int levels, int words, int first,
            int last, int32_t* counts);

// Whether this processor runs Avx512 (AVX-512 F with VPOPCNTDQ).
bool HasAvx512();

} // namespace GroupHitCounts
