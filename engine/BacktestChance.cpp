#include "engine/BacktestChance.h"

#include "core/KqxsError.h"
#include "engine/NumberOrder.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

int64_t HittingSetCount(const int32_t* dayCounts, int k, int threshold) {
    if (k < 0 || k > kMaxSetSize)
        return 0;
    if (threshold <= 0)
        return CalculateCombinations(100, k);
    int64_t dayTotal = 0;
    for (int lo = 0; lo < 100; ++lo) {
        if (dayCounts[lo] < 0)
            throw KqxsError(QStringLiteral("lô %1 has a negative count").arg(lo));
        dayTotal += dayCounts[lo];
    }
    if (threshold > dayTotal)
        return 0;
    // ways[j][s]: sets of j of the lô seen so far whose counts sum to s, with s =
    // threshold standing for "threshold or more" (only reaching it matters). Sums
    // of real days stay below 28, so the table is at most 11 x 28 counters.
    const int cap = threshold;
    const std::size_t width = static_cast<std::size_t>(cap) + 1;
    std::vector<int64_t> ways(static_cast<std::size_t>(k + 1) * width, 0);
    ways[0] = 1;
    for (int lo = 0; lo < 100; ++lo) {
        const int64_t c = dayCounts[lo];
        // Larger j first: ways[j - 1] still holds the sets without this lô.
        for (int j = std::min(k, lo + 1); j >= 1; --j) {
            const int64_t* from = ways.data() + static_cast<std::size_t>(j - 1) * width;
            int64_t* to = ways.data() + static_cast<std::size_t>(j) * width;
            for (int s = cap; s >= 0; --s)
                if (from[s] != 0)
                    to[std::min<int64_t>(cap, s + c)] += from[s];
        }
    }
    return ways[static_cast<std::size_t>(k) * width + cap];
}

double AnyHitChance(int64_t total, int64_t hitting, int picked) {
    if (picked <= 0 || hitting <= 0)
        return 0;
    if (total - hitting < picked)
        return 1;
    // The chance that all picked sets miss, one draw after another: a product of
    // at most 500 factors in (0, 1], with no large binomials on the way.
    long double allMiss = 1;
    for (int i = 0; i < picked; ++i)
        allMiss *=
            static_cast<long double>(total - hitting - i) / static_cast<long double>(total - i);
    return static_cast<double>(1 - allMiss);
}

ListChance RelabelledAnyHitChance(const int32_t* dayCounts, const std::vector<int>& sets, int k,
                                  int threshold, uint64_t seed) {
    ListChance chance;
    if (sets.empty() || k < 1)
        return chance;
    if (threshold <= 0) {
        chance.value = 1;
        return chance;
    }
    // The lô the list uses, each once.
    std::vector<int> used(sets.begin(), sets.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const int u = static_cast<int>(used.size());
    if (threshold == 1) {
        // No set hits exactly when every lô of the list gets a count of 0: the
        // list's u lô all fall among the day's `zeros` undrawn ones.
        const int zeros = static_cast<int>(std::count(dayCounts, dayCounts + 100, 0));
        long double allMiss = 1;
        for (int i = 0; i < u; ++i)
            allMiss *= static_cast<long double>(std::max(0, zeros - i)) / (100 - i);
        chance.value = static_cast<double>(1 - allMiss);
        return chance;
    }
    // Above 1 whether a list misses depends on how its sets overlap, and no
    // counting formula covers every shape: estimate. Only the counts that land on
    // the list's lô matter, so each random order is drawn for those u lô alone
    // (the first u steps of a Fisher-Yates shuffle of the day's 100 counts).
    std::vector<int> slot(100, -1); // lô -> index among `used`
    for (int i = 0; i < u; ++i)
        slot[static_cast<std::size_t>(used[static_cast<std::size_t>(i)])] = i;
    std::vector<int> setSlots(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i)
        setSlots[i] = slot[static_cast<std::size_t>(sets[i])];
    const std::size_t setCount = sets.size() / static_cast<std::size_t>(k);
    std::mt19937_64 rng(seed);
    std::vector<int32_t> pool(dayCounts, dayCounts + 100);
    int hitOrders = 0;
    for (int r = 0; r < kRelabellings; ++r) {
        for (int i = 0; i < u; ++i) {
            const int j = i + static_cast<int>(rng() % static_cast<uint64_t>(100 - i));
            std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(j)]);
        }
        for (std::size_t s = 0; s < setCount; ++s) {
            int64_t sum = 0;
            for (int i = 0; i < k; ++i)
                sum += pool[static_cast<std::size_t>(setSlots[s * k + i])];
            if (sum >= threshold) {
                ++hitOrders;
                break;
            }
        }
    }
    chance.value = static_cast<double>(hitOrders) / kRelabellings;
    chance.exact = false;
    return chance;
}

// The interval is the set of ratios theta that the day-to-day variation does not
// reject at the 5 % level:
//
//     (H - theta E)^2 <= z^2 * sum_d (h_d - theta e_d)^2,  z = 1.96,
//
// a score (Fieller-type) interval for a ratio of sums. Why this form:
// - The sets of day d are chosen from the days before d, and d's draw is
//   independent of those days. If the sets hit theta times as often as chance,
//   each h_d - theta e_d has mean 0 given everything before d, so these terms are
//   martingale differences: uncorrelated, even though neighbouring days share most
//   of their window. Their sum H - theta E is then close to normal over many days,
//   with a variance that the sum of their squares estimates without any model of
//   how h_d spreads on one day (it does not follow a binomial law: the R sets of a
//   day overlap and hit together).
// - Testing each theta with its own residuals, rather than a delta-method
//   H / E +- z * se, keeps the interval inside [0, inf) and lopsided the way a
//   ratio is, which matters when hits are few.
// Solving the inequality is a quadratic in theta. When sum e_d^2 is so large
// against E that its leading coefficient is not positive, no upper bound follows
// from the data (a handful of days, or E = 0), and the interval is [0, inf). With few hits (a
// handful of days with h_d > 0) the normal approximation is rough and the interval only indicative;
// with no hit at all it collapses to [0, 0], as every interval built from observed variation does.
RatioInterval HitRatioInterval(const int64_t* hits, const double* expected, int days) {
    constexpr double z = 1.959963984540054;
    long double H = 0, E = 0, hh = 0, he = 0, ee = 0;
    for (int d = 0; d < days; ++d) {
        const long double h = static_cast<long double>(hits[d]);
        const long double e = expected[d];
        H += h;
        E += e;
        hh += h * h;
        he += h * e;
        ee += e * e;
    }
    const long double z2 = static_cast<long double>(z) * z;
    const long double a = E * E - z2 * ee;
    const long double b = H * E - z2 * he;
    const long double c = H * H - z2 * hh;
    RatioInterval interval;
    const double inf = std::numeric_limits<double>::infinity();
    if (a <= 0) {
        // So few days (or all of E on one or two of them) that even theta far
        // above H / E is not rejected: no interval worth showing.
        interval.low = 0;
        interval.high = inf;
        return interval;
    }
    // H / E itself always satisfies the inequality, so the roots are real.
    const long double disc = std::max<long double>(0, b * b - a * c);
    const long double root = std::sqrt(disc);
    interval.low = static_cast<double>(std::max<long double>(0, (b - root) / a));
    interval.high = static_cast<double>((b + root) / a);
    interval.bounded = true;
    return interval;
}
