#include "engine/CoverageSearch.h"
#include "engine/HitTables.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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

// The days a prefix of the lô at `prefix` misses.
std::vector<uint64_t> MissedDays(const HitTables& tables, const std::vector<int>& prefix) {
    std::vector<uint64_t> open(tables.validMask(), tables.validMask() + tables.words());
    for (int p : prefix)
        for (int w = 0; w < tables.words(); ++w)
            open[w] &= ~tables.atLeast(p)[w];
    return open;
}

} // namespace

// The search says yes exactly up to the most days m lô can cover (and down to
// the fewest they must cover), on random
// and real days, whatever lô the prefix holds, with one to six lô to add, on
// the fastest kernel and the portable one; a search cut short by its budget
// never answers wrongly.
TEST(CoverageSearch, AnswersExactlyWhetherTheLoCanCoverTheNeededDays) {
    std::mt19937 rng(2323);
    struct Case {
        DayTable table;
        const char* name;
    };
    std::vector<Case> cases;
    cases.push_back({RandomDayTable(40, rng, 30), "random 40"});
    cases.push_back({RandomDayTable(130, rng), "random 130"});
    cases.push_back({ArchiveDays(365), "real 365"});
    for (const Case& c : cases) {
        for (const HitTables::Kernels kernels :
             {HitTables::Kernels::Fastest, HitTables::Kernels::Portable}) {
            const HitTables tables(c.table, 1, kernels);
            CoverageSearch search(tables);
            std::uniform_int_distribution<int> anyLo(0, 79);
            for (int trial = 0; trial < 12; ++trial) {
                std::vector<int> prefix;
                for (int i = 0; i < trial % 6; ++i)
                    prefix.push_back(anyLo(rng));
                const std::vector<uint64_t> open = MissedDays(tables, prefix);
                const int next = 80 + trial % 3;
                int gains[100];
                tables.appearancesWithin(open.data(), next, gains);
                for (int m = 1; m <= 6; ++m) {
                    SCOPED_TRACE(testing::Message()
                                 << c.name << " trial " << trial << " m=" << m << " portable "
                                 << (kernels == HitTables::Kernels::Portable));
                    const int most = MostCovered(tables, open, next, m);
                    using A = CoverageSearch::Answer;
                    EXPECT_EQ(search.reaches(open.data(), next, gains, m, most, 1 << 30), A::Yes);
                    EXPECT_EQ(search.reaches(open.data(), next, gains, m, most + 1, 1 << 30),
                              A::No);
                    EXPECT_EQ(search.reaches(open.data(), next, gains, m, 0, 1 << 30), A::Yes);
                    const int least = MostCovered(tables, open, next, m, true);
                    EXPECT_EQ(search.staysWithin(open.data(), next, gains, m, least, 1 << 30),
                              A::Yes);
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
            }
        }
    }
    // More lô than the positions left: no set at all.
    const HitTables tables(RandomDayTable(20, rng), 1);
    CoverageSearch search(tables);
    const std::vector<uint64_t> open = MissedDays(tables, {});
    int gains[100];
    tables.appearancesWithin(open.data(), 98, gains);
    EXPECT_EQ(search.reaches(open.data(), 98, gains, 3, 0, 100), CoverageSearch::Answer::No);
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
