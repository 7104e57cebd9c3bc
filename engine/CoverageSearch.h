#pragma once

#include "engine/HitTables.h"
#include "engine/NumberOrder.h"

#include <array>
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

    // tables at threshold 1 (one "at least" level: the lô's days). The passes
    // over a branch's lô run on AVX-512 where the processor has it, unless the
    // tables ask for the portable code.
    explicit CoverageSearch(const HitTables& tables);

    // Whether some m lô at positions next..99 appear together on at least
    // `need` days of `open` (words() words). gains[p - next] holds the days of
    // open on which the lô at p appears.
    Answer reaches(const uint64_t* open, int next, const int* gains, int m, int need, int budget);
    // The lô of a set `collect` lists: its m positions after the prefix, in no
    // particular order.
    using Completion = std::array<int8_t, kMaxSetSize>;
    // Every answer `reaches` could give, not just the first: each choice of m
    // lô at positions next..99 that appear together on at least `need` days of
    // open is appended to `found`, once. Yes when it lists one or more, No when
    // there is none; Unknown (found left as it was) when the budget runs out
    // or more than `most` qualify.
    Answer collect(const uint64_t* open, int next, const int* gains, int m, int need, int budget,
                   std::size_t most, std::vector<Completion>& found);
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
    // A branch's lô: word w of the days of lô i at base[i * lo + w * word].
    // The first branch reads the tables' rows (or the packed ones); the others
    // read their parent's plane.
    struct Rows {
        const uint64_t* base;
        std::size_t lo;
        std::size_t word;
        uint64_t at(int i, int w) const {
            return base[static_cast<std::size_t>(i) * lo + static_cast<std::size_t>(w) * word];
        }
    };
    // Each depth keeps the days of its lô in their search order word by word
    // (a plane of kPlaneWidth lô per word), so that a pass reads every lô's
    // word w from one run of memory.
    static constexpr int kPlaneWidth = 100;

    // The lô's days from `next` on, within `open` only: open day j becomes bit j.
    // Searches with many passes then read fewer words. Only the lô whose gain
    // lies in [lowest, highest] are packed (the others are never read).
    // Returns the word count.
    int pack(const uint64_t* open, int next, const int* gains, int lowest, int highest);

    // Either search from its start: `days` is the need (most) or the days
    // allowed.
    Answer start(bool most, const uint64_t* open, int next, const int* gains, int m, int days,
                 int budget);
    // `best`: the largest of the n gains. Collecting, rowPos[i] is the
    // position of the lô in row i and m_path[0..depth) those chosen above.
    template <int Words, bool Collect>
    Answer search(int depth, const uint64_t* open, Rows rows, const int8_t* rowPos,
                  const int* gains, int best, int n, int m, int need);
    // The lô of a branch going for fewest days: those with no more days than
    // are allowed (indices into the branch's rows), their days, the least and
    // largest of those.
    struct InRangeList {
        int index[100 + 16];
        int count[100 + 16];
        int kept = 0;
        int lo = 0;
        int hi = 0;
    };
    template <int Words>
    Answer searchFew(int depth, const uint64_t* open, Rows rows, const InRangeList& list, int m,
                     int allowed);
    // The last two lô: whether some pair covers `need` days of open.
    template <int Words, bool Collect>
    Answer searchPair(int depth, const uint64_t* open, Rows rows, const int8_t* rowPos,
                      const int* gains, int n, int need);
    // Collecting: a found set, m_path[0..depth) and then `last` (count of them).
    // False when that makes more than allowed.
    bool record(int depth, const int8_t* last, int count);
    // Collecting with nothing more needed: every m of the n rows.
    Answer recordAll(int depth, const int8_t* rowPos, int n, int m);
    // The days of the branch's lô at[0..kept) of rows, in that order, into the
    // plane of `depth`. Returns the plane.
    template <int Words> uint64_t* order(int depth, Rows rows, const int* at, int kept);
    // gains[j - from] = days of rest on which plane lô j appears, j in [from, to).
    // Returns the largest of them.
    template <int Words>
    int pass(const uint64_t* plane, const uint64_t* rest, int from, int to, int* gains) const;
    // The same keeping only the lô with at most `highest` days: their j - from
    // and counts into index and count; returns how many.
    template <int Words>
    int passWithin(const uint64_t* plane, const uint64_t* rest, int from, int to, int highest,
                   int* index, int* count, int& lo, int& hi) const;

    const HitTables& m_tables;
    int m_words;
    bool m_vector;                    // passes on AVX-512
    std::vector<uint64_t> m_open;     // one mask per depth
    std::vector<uint64_t> m_planes;   // one plane per depth
    std::vector<uint64_t> m_packed;   // 100 rows of words
    const uint64_t* m_rows = nullptr; // each lô's days: the tables' rows or m_packed
    std::size_t m_rowStride = 0;
    int m_searchWords = 0;
    int m_budget = 0;
    // Collecting: where the sets go, how many they may grow by, the chosen
    // lô's positions per depth and each depth's positions in plane order.
    std::vector<Completion>* m_found = nullptr;
    std::size_t m_foundMost = 0;
    std::size_t m_foundFrom = 0;
    int8_t m_path[kMaxSetSize] = {};
    int8_t m_positions[kMaxSetSize][100] = {};
};
