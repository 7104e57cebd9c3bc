#pragma once

// The lô of a search branch picked by their counts (days within what is still
// open) and put in the order of those counts, as the overlap search
// (CoverageSearch) needs at every node: the picking sixteen lô at a time on
// AVX-512 where asked, the order by a counting sort.
namespace CountOrder {

// The lô i < n whose count lies in [lowest, highest], their counts, and the
// least and largest of those counts; returns how many. index and count have
// room for 16 more. vector: the AVX-512 code (the caller checks the processor).
int InRangeOf(bool vector, const int* gains, int n, int lowest, int highest, int* index, int* count,
              int& lo, int& hi);

// The lô of an in-range list (index, count: kept of them, counts lo..hi) in
// the order of their counts (most first when `descending`, ties by index):
// their indices into `at`, their counts into g, both with room for 16 more.
// vector: AVX-512 for narrow ranges (the caller checks the processor).
void SortInRange(bool vector, const int* index, const int* count, int kept, int lo, int hi,
                 bool descending, int* at, int* g);

// The indices i < n whose count lies in [lowest, highest], in the order of
// their counts as above, into `at`, and their counts into g (room for 16
// more); returns how many.
int SortByCount(bool vector, const int* gains, int n, int lowest, int highest, bool descending,
                int* at, int* g);

} // namespace CountOrder
