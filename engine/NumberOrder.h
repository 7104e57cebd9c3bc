#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The fixed, shuffled order of the 100 lô. A set is a strictly increasing choice
// of positions in this order; its text lists the lô in position order, so the
// set of 45 and 98 reads "98,45". Every set text and every rank depends on it:
// never reorder it.
inline constexpr std::array<int, 100> kNumberOrder = {
    98, 45, 58, 83, 90, 94, 39, 52, 2,  38, 47, 24, 53, 74, 26, 95, 15, 31, 20, 72,
    12, 85, 92, 0,  11, 88, 29, 44, 1,  50, 32, 16, 21, 36, 61, 62, 67, 49, 14, 84,
    48, 73, 5,  40, 89, 91, 6,  79, 97, 87, 75, 81, 27, 13, 28, 78, 65, 86, 8,  59,
    93, 51, 46, 68, 22, 23, 4,  41, 55, 77, 9,  7,  69, 30, 54, 66, 10, 3,  99, 57,
    18, 56, 80, 35, 34, 43, 60, 71, 82, 19, 25, 76, 37, 64, 63, 42, 17, 70, 96, 33};

// Largest set size a run accepts.
inline constexpr int kMaxSetSize = 10;

// A lô as two digits with a leading zero: 5 -> "05".
QString LoText(int lo);
// The lô texts in number order (FHundredNumbers); kNumberOrder is FHundredNumbers2.
const std::array<QString, 100>& FHundredNumbers();

// C(n, k) for 0 <= k <= n <= 100 with a result below 2^63 (every k for n = 100
// up to 10, and far beyond); exact integer arithmetic. 0 outside 0 <= k <= n.
int64_t CalculateCombinations(int n, int k);
// C(n, k) for 0 <= n <= 100 and 0 <= k <= 10 from a table (0 when k > n).
int64_t TabledCombinations(int n, int k);
// The positions of the set of the given rank (1..C(n, k)), lexicographic order of
// positions, strictly increasing. Throws KqxsError for a rank out of range.
std::vector<int> GetCombinationByRank(int64_t rank, int n, int k);
// Same, into positions[0..k-1], without allocating.
void CombinationByRank(int64_t rank, int n, int k, int* positions);
// The rank (1-based) of strictly increasing positions; inverse of GetCombinationByRank.
int64_t RankOfCombination(const int* positions, int n, int k);
// Moves k strictly increasing positions (of 100) to the first set in rank order
// after every set that shares positions[0..level]: the rightmost of
// positions[0..level] that can still grow grows by one and the positions right
// of it follow on consecutively. Returns the index of the position that grew.
// Such a set must exist (not the last prefix of its length).
inline int NextPrefix(int* positions, int k, int level) {
    int i = level;
    while (positions[i] == 100 - k + i)
        --i;
    ++positions[i];
    for (int t = i + 1; t < k; ++t)
        positions[t] = positions[t - 1] + 1;
    return i;
}

// The set text of k positions: their lô texts joined by "," with no blank.
QString SetText(const int* positions, int k);
