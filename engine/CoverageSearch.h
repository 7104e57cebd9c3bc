#pragma once

#include "engine/HitTables.h"

#include <cstdint>
#include <vector>

// At threshold 1 a set hits a day as soon as one of its lô appears: the days m
// added lô bring to a prefix are the union of their days within the days the
// prefix misses, not the sum of each lô's count there. This answers exactly
// whether some m lô from the positions after a prefix cover at least a number
// of those days, or at most a number of them.
//
// The search goes depth first: it takes the lô in the order of their days
// within what is still open (most first), fixes one as the first of the m, and
// asks the same of the lô after it on the days that lô leaves open. A branch
// ends as soon as the m best counts left cannot add up to what is still
// needed, and a lô is left out once it cannot take part in any answer (its
// count plus m - 1 times the best count stays below the need). Each pass over
// the lô of a branch (and each lô's row of the last two lô's pairs) costs one
// unit of a budget; a search that spends it gives no answer, and the caller
// falls back on a weaker bound.
class CoverageSearch {
public:
    enum class Answer { Yes, No, Unknown };

    // tables at threshold 1 (one "at least" level: the lô's days).
    explicit CoverageSearch(const HitTables& tables);

    // Whether some m lô at positions next..99 appear together on at least
    // `need` days of `open` (words() words). gains[p - next] holds the days of
    // open on which the lô at p appears.
    Answer reaches(const uint64_t* open, int next, const int* gains, int m, int need, int budget);
    // Whether some m lô at positions next..99 appear together on at most
    // `allowed` days of open; gains as above. The lô go fewest days first, and
    // a lô with more days than are allowed takes part in no answer.
    Answer staysWithin(const uint64_t* open, int next, const int* gains, int m, int allowed,
                       int budget);

    // The bits of `bits` at the places of the one bits of `mask`, packed to
    // the low end in their order (the BMI2 pext instruction where the
    // processor has it).
    static uint64_t PackBits(uint64_t bits, uint64_t mask);
    // The same without BMI2, one mask bit at a time.
    static uint64_t PackBitsPlain(uint64_t bits, uint64_t mask);

private:
    // The lô's days from `next` on, within `open` only: open day j becomes bit j.
    // Searches with many passes then read fewer words. Returns the word count.
    int pack(const uint64_t* open, int next);
    const uint64_t* daysOf(int position) const {
        return m_rows + static_cast<std::size_t>(position) * m_rowStride;
    }

    // Either search from its start: `days` is the need (most) or the days
    // allowed.
    Answer start(bool most, const uint64_t* open, int next, const int* gains, int m, int days,
                 int budget);
    template <int Words>
    Answer search(int depth, const uint64_t* open, const int* positions, const int* gains, int n,
                  int m, int need);
    template <int Words>
    Answer searchFew(int depth, const uint64_t* open, const int* positions, const int* gains, int n,
                     int m, int allowed);
    // The last two lô: whether some pair covers `need` days of open.
    template <int Words>
    Answer searchPair(const uint64_t* open, const int* positions, const int* gains, int n,
                      int need);

    const HitTables& m_tables;
    int m_words;
    std::vector<uint64_t> m_open;     // one mask per depth
    std::vector<uint64_t> m_packed;   // 100 rows of words
    const uint64_t* m_rows = nullptr; // each lô's days: the tables' rows or m_packed
    std::size_t m_rowStride = 0;
    int m_searchWords = 0;
    int m_budget = 0;
};
