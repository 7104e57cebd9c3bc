#pragma once

#include <cstdint>
#include <vector>

// What chance gives on one draw day.

// The number of sets of k distinct lô (out of the 100) whose summed count on a
// day reaches threshold, from that day's 100 lô counts (each >= 0; a real day's
// add up to 27). threshold <= 0: every set, C(100, k). Exact integer counting by
// a dynamic programme over the lô, never by sampling. k outside 0..10 gives 0.
int64_t HittingSetCount(const int32_t* dayCounts, int k, int threshold);

// The chance that `picked` distinct sets, drawn at random without replacement
// from `total` sets of which `hitting` hit, include at least one hit:
// 1 - C(total - hitting, picked) / C(total, picked).
double AnyHitChance(int64_t total, int64_t hitting, int picked);

// The chance that at least one of the given sets hits when the day's counts are
// handed to the 100 lô in a uniformly random order: the same sets, the same
// draw, but lô labels that carry no information. Each set alone then hits with
// exactly the chance a random set has (HittingSetCount / C(100, k)), so the
// expected hits are the same as for random sets; but sets that share lô hit
// and miss together, which this value keeps and AnyHitChance does not.
// sets holds the sets' lô values (0..99) one after another, k to a set.
struct ListChance {
    double value = 0;
    // Exact for threshold <= 1 (a hit is one of the list's lô being drawn);
    // otherwise estimated from kRelabellings random orders drawn from `seed`.
    bool exact = true;
};
inline constexpr int kRelabellings = 4000;
ListChance RelabelledAnyHitChance(const int32_t* dayCounts, const std::vector<int>& sets, int k,
                                  int threshold, uint64_t seed);

// A 95 % interval for the ratio theta of observed to expected hits over days
// (h_d, e_d). See HitRatioInterval in BacktestChance.cpp for the method.
struct RatioInterval {
    double low = 0;
    double high = 0;
    bool bounded = false; // false: the data do not bound the ratio from above
};
RatioInterval HitRatioInterval(const int64_t* hits, const double* expected, int days);
