#include "engine/CoverageSearch.h"
#include "engine/HitTables.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

// The fewest (fewest set) or most days of `open` that m lô from positions next..99 cover together,
// by trying every choice.
int MostCovered(const HitTables& tables, const std::vector<uint64_t>& open, int next, int m,
                bool fewest = false) {
    const int words = tables.words();
    int best = fewest ? 1 << 30 : 0;
    std::vector<int> choice(static_cast<std::size_t>(m));
    auto visit = [&](auto&& self, int depth, int from, std::vector<uint64_t> covered) -> void {
        if (depth == m) {
            int c = 0;
            for (int w = 0; w < words; ++w)
                c += std::popcount(covered[w] & open[w]);
            best = fewest ? std::min(best, c) : std::max(best, c);
            return;
        }
        for (int p = from; p <= 100 - (m - depth); ++p) {
            std::vector<uint64_t> more = covered;
            for (int w = 0; w < words; ++w)
                more[w] |= tables.atLeast(p)[w];
            self(self, depth + 1, p + 1, more);
        }
    };
    visit(visit, 0, next, std::vector<uint64_t>(static_cast<std::size_t>(words), 0));
    return best;
}

// Every choice of m lô from positions next..99 that covers at least `need`
// days of open, each as its positions in ascending order, by trying them all.
std::vector<std::vector<int>>
AllCovering(const HitTables& tables, const std::vector<uint64_t>& open, int next, int m, int need) {
    std::vector<std::vector<int>> out;
    std::vector<int> choice;
    auto visit = [&](auto&& self, int from, std::vector<uint64_t> covered) -> void {
        if (static_cast<int>(choice.size()) == m) {
            int c = 0;
            for (int w = 0; w < tables.words(); ++w)
                c += std::popcount(covered[w] & open[w]);
            if (c >= need)
                out.push_back(choice);
            return;
        }
        for (int p = from; p <= 100 - (m - static_cast<int>(choice.size())); ++p) {
            std::vector<uint64_t> more = covered;
            for (int w = 0; w < tables.words(); ++w)
                more[w] |= tables.atLeast(p)[w];
            choice.push_back(p);
            self(self, p + 1, more);
            choice.pop_back();
        }
    };
    visit(visit, next, std::vector<uint64_t>(static_cast<std::size_t>(tables.words()), 0));
    return out;
}

// What collect listed from `from` on, each in ascending order, sorted.
std::vector<std::vector<int>> Listed(const std::vector<CoverageSearch::Completion>& found,
                                     std::size_t from, int m) {
    std::vector<std::vector<int>> out;
    for (std::size_t i = from; i < found.size(); ++i) {
        std::vector<int> set(found[i].begin(), found[i].begin() + m);
        std::sort(set.begin(), set.end());
        out.push_back(set);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The days a prefix of the lô at `prefix` misses.
std::vector<uint64_t> MissedDays(const HitTables& tables, const std::vector<int>& prefix) {
    std::vector<uint64_t> open(tables.validMask(), tables.validMask() + tables.words());
    for (int p : prefix)
        for (int w = 0; w < tables.words(); ++w)
            open[w] &= ~tables.atLeast(p)[w];
    return open;
}

// A table to search, and its name for the trace.
struct Case {
    DayTable table;
    const char* name;
};

// Calls visit(tables, search, open, next, gains, label) on each table, on
// the fastest kernel and the portable one, for `trials` prefixes of random lô
// (0 to prefixes - 1 of them) and the positions from firstNext + trial % 3 on.
template <class Visit>
void ForEachSearch(std::mt19937& rng, const std::vector<Case>& cases, int trials, int prefixes,
                   int firstNext, Visit visit) {
    for (const Case& c : cases) {
        for (const HitTables::Kernels kernels :
             {HitTables::Kernels::Fastest, HitTables::Kernels::Portable}) {
            const HitTables tables(c.table, 1, kernels);
            CoverageSearch search(tables);
            std::uniform_int_distribution<int> anyLo(0, 79);
            for (int trial = 0; trial < trials; ++trial) {
                std::vector<int> prefix;
                for (int i = 0; i < trial % prefixes; ++i)
                    prefix.push_back(anyLo(rng));
                const std::vector<uint64_t> open = MissedDays(tables, prefix);
                const int next = firstNext + trial % 3;
                int gains[100];
                tables.appearancesWithin(open.data(), next, gains);
                const std::string label =
                    std::string(c.name) + " trial " + std::to_string(trial) +
                    (kernels == HitTables::Kernels::Portable ? " portable" : "");
                visit(tables, search, open, next, gains, label);
            }
        }
    }
}

} // namespace

// The search says yes exactly up to the most days m lô can cover (and down to
// the fewest they must cover), on random
// and real days, whatever lô the prefix holds, with one to six lô to add, on
// the fastest kernel and the portable one; a search cut short by its budget
// never answers wrongly.
TEST(CoverageSearch, AnswersExactlyWhetherTheLoCanCoverTheNeededDays) {
    std::mt19937 rng(2323);
    std::vector<Case> cases;
    cases.push_back({RandomDayTable(40, rng, 30), "random 40"});
    cases.push_back({RandomDayTable(130, rng), "random 130"});
    cases.push_back({ArchiveDays(365), "real 365"});
    ForEachSearch(
        rng, cases, 12, 6, 80,
        [](const HitTables& tables, CoverageSearch& search, const std::vector<uint64_t>& open,
           int next, const int* gains, const std::string& label) {
            for (int m = 1; m <= 6; ++m) {
                SCOPED_TRACE(testing::Message() << label << " m=" << m);
                const int most = MostCovered(tables, open, next, m);
                using A = CoverageSearch::Answer;
                EXPECT_EQ(search.reaches(open.data(), next, gains, m, most, 1 << 30), A::Yes);
                EXPECT_EQ(search.reaches(open.data(), next, gains, m, most + 1, 1 << 30), A::No);
                EXPECT_EQ(search.reaches(open.data(), next, gains, m, 0, 1 << 30), A::Yes);
                const int least = MostCovered(tables, open, next, m, true);
                EXPECT_EQ(search.staysWithin(open.data(), next, gains, m, least, 1 << 30), A::Yes);
                EXPECT_EQ(search.staysWithin(open.data(), next, gains, m, least - 1, 1 << 30),
                          A::No);
                for (int allowed : {least - 2, least - 1, least, least + 4}) {
                    const A cut = search.staysWithin(open.data(), next, gains, m, allowed, 2);
                    if (cut != A::Unknown) {
                        EXPECT_EQ(cut == A::Yes, least <= allowed) << "allowed " << allowed;
                    }
                }
                for (int need : {most - 3, most, most + 1, most + 5}) {
                    const A cut = search.reaches(open.data(), next, gains, m, need, 2);
                    if (cut != A::Unknown) {
                        EXPECT_EQ(cut == A::Yes, most >= need) << "need " << need;
                    }
                }
            }
        });
    // More lô than the positions left: no set at all.
    const HitTables tables(RandomDayTable(20, rng), 1);
    CoverageSearch search(tables);
    const std::vector<uint64_t> open = MissedDays(tables, {});
    int gains[100];
    tables.appearancesWithin(open.data(), 98, gains);
    EXPECT_EQ(search.reaches(open.data(), 98, gains, 3, 0, 100), CoverageSearch::Answer::No);
}

// Collecting lists every choice that reaches the need, each once, on both
// kernels and whatever the need (all choices once nothing more is needed); one
// more set than it may list, or a budget too small, gives Unknown and leaves
// the list as it was.
TEST(CoverageSearch, ListsEveryChoiceThatCoversTheNeededDays) {
    std::mt19937 rng(4242);
    std::vector<Case> cases;
    cases.push_back({RandomDayTable(40, rng, 30), "random 40"});
    cases.push_back({ArchiveDays(365), "real 365"});
    ForEachSearch(
        rng, cases, 8, 4, 81,
        [](const HitTables& tables, CoverageSearch& search, const std::vector<uint64_t>& open,
           int next, const int* gains, const std::string& label) {
            for (int m = 1; m <= 6; ++m) {
                const int most = MostCovered(tables, open, next, m);
                for (int need : {most + 1, most, most - 2, most - 8, 0}) {
                    SCOPED_TRACE(testing::Message() << label << " m=" << m << " need " << need);
                    const std::vector<std::vector<int>> expected =
                        AllCovering(tables, open, next, m, need);
                    std::vector<CoverageSearch::Completion> found(1); // kept as it is
                    using A = CoverageSearch::Answer;
                    const A all =
                        search.collect(open.data(), next, gains, m, need, 1 << 30, 1 << 20, found);
                    EXPECT_EQ(all, expected.empty() ? A::No : A::Yes);
                    EXPECT_EQ(Listed(found, 1, m), expected);
                    if (expected.empty())
                        continue;
                    found.resize(1);
                    EXPECT_EQ(search.collect(open.data(), next, gains, m, need, 1 << 30,
                                             expected.size() - 1, found),
                              A::Unknown);
                    EXPECT_EQ(found.size(), 1u);
                    const A cut =
                        search.collect(open.data(), next, gains, m, need, 1, 1 << 20, found);
                    EXPECT_EQ(Listed(found, 1, m),
                              cut == A::Unknown ? std::vector<std::vector<int>>{} : expected);
                }
            }
        });
}

// The packing of a lô's days within the open days, with and without BMI2.
TEST(CoverageSearch, PacksTheBitsOfTheOpenDaysInTheirOrder) {
    std::mt19937_64 rng(99);
    for (int trial = 0; trial < 2000; ++trial) {
        const uint64_t mask = trial == 0 ? 0 : trial == 1 ? ~uint64_t{0} : rng() & rng();
        const uint64_t bits = rng();
        uint64_t expected = 0;
        int at = 0;
        for (int b = 0; b < 64; ++b)
            if (mask >> b & 1)
                expected |= (bits >> b & 1) << at++;
        ASSERT_EQ(CoverageSearch::PackBitsPlain(bits, mask), expected);
        ASSERT_EQ(CoverageSearch::PackBits(bits, mask), expected);
    }
}
