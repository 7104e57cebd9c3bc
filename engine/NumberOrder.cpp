/*
 * Converts between the rank of a set and its positions in kNumberOrder, and turns positions into
 * text. A rank counts from 1 in lexicographic order of the positions. Both directions scan
 * positions x upward and use C(n - x - 1, sets' remaining places) as the number of sets that put x
 * in the current place: unranking subtracts these groups, ranking adds them up. The binomials and
 * the lô texts are tables built on first use and only read afterwards.
 */
#include "engine/NumberOrder.h"

#include "core/KqxsError.h"

QString LoText(int lo) {
    return QStringLiteral("%1").arg(lo, 2, 10, QLatin1Char('0'));
}

const std::array<QString, 100>& FHundredNumbers() {
    static const std::array<QString, 100> texts = [] {
        std::array<QString, 100> t;
        for (int i = 0; i < 100; ++i)
            t[i] = LoText(kNumberOrder[i]);
        return t;
    }();
    return texts;
}

int64_t CalculateCombinations(int n, int k) {
    if (k < 0 || n < 0 || k > n)
        return 0;
    if (k == 0 || k == n)
        return 1;
    // C(n, k) = C(n, n - k), so the shorter product is enough: C(100, 98) takes 2 steps instead of
    // 98.
    const int m = k < n - k ? k : n - k;
    // Each partial product C(n, i + 1) is a whole number, so dividing right after
    // multiplying is exact; 128 bits keep the product clear of overflow.
    unsigned __int128 value = 1;
    for (int i = 0; i < m; ++i)
        value = value * static_cast<unsigned>(n - i) / static_cast<unsigned>(i + 1);
    return static_cast<int64_t>(value);
}

namespace {

// C(n, j) for n = 0..100 and j = 0..kMaxSetSize: unranking reads it up to 100
// times per set, so it is a table rather than a product.
struct BinomialTable {
    int64_t c[101][kMaxSetSize + 1] = {};
    BinomialTable() {
        for (int n = 0; n <= 100; ++n)
            for (int j = 0; j <= kMaxSetSize; ++j)
                c[n][j] = CalculateCombinations(n, j);
    }
};

const BinomialTable& Binomials() {
    static const BinomialTable table;
    return table;
}

} // namespace

int64_t TabledCombinations(int n, int k) {
    return Binomials().c[n][k];
}

void CombinationByRank(int64_t rank, int n, int k, int* positions) {
    const bool tabled = n >= 0 && n <= 100 && k >= 0 && k <= kMaxSetSize;
    const auto& table = Binomials();
    const int64_t total = tabled ? table.c[n][k] : CalculateCombinations(n, k);
    if (k < 0 || k > n || rank < 1 || rank > total)
        throw KqxsError(
            QStringLiteral("rank %1 is outside 1..%2 for k = %3").arg(rank).arg(total).arg(k));
    // With n = 100, k = 2 and rank 100, r starts at 99. Position 0 begins C(99, 1) = 99 sets, so r
    // drops to 0; position 1 begins 98, so it is taken, then 2: the result is {1, 2}.
    int64_t r = rank - 1;
    int chosen = 0;
    for (int x = 0; x < n && chosen < k; ++x) {
        const int64_t c = tabled ? table.c[n - x - 1][k - chosen - 1]
                                 : CalculateCombinations(n - x - 1, k - chosen - 1);
        if (r < c)
            positions[chosen++] = x;
        else
            r -= c;
    }
}

std::vector<int> GetCombinationByRank(int64_t rank, int n, int k) {
    // A negative k gets an empty vector here, so that the call below can reject it with KqxsError.
    std::vector<int> positions(static_cast<std::size_t>(k > 0 ? k : 0));
    CombinationByRank(rank, n, k, positions.data());
    return positions;
}

int64_t RankOfCombination(const int* positions, int n, int k) {
    const bool tabled = n >= 0 && n <= 100 && k >= 0 && k <= kMaxSetSize;
    const auto& table = Binomials();
    int64_t rank = 1;
    int x = 0;
    for (int chosen = 0; chosen < k; ++chosen) {
        for (; x < positions[chosen]; ++x)
            rank += tabled ? table.c[n - x - 1][k - chosen - 1]
                           : CalculateCombinations(n - x - 1, k - chosen - 1);
        // Steps past the chosen position, which the next place cannot use again.
        ++x;
    }
    return rank;
}

QString SetText(const int* positions, int k) {
    QString text;
    text.reserve(k * 3);
    const auto& texts = FHundredNumbers();
    for (int i = 0; i < k; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += texts[positions[i]];
    }
    return text;
}
