/*
 * Turns a day table into byte counts and day masks per position, with the newest day at bit 0, and
 * answers threshold questions on them. The constructor builds every table in dependency order; the
 * methods after it only read them. Prefix counts, one byte per day, go through hitMask,
 * reachableMask or needMasks to become day masks, and needMasksAdding carries need masks one lô
 * further without going back to bytes. measureSet takes one set the whole way: it sums the
 * columns, gets the hit mask and hands it to measures, which reads the runs. Byte and mask kernels
 * work on whole words, so m_valid keeps the padding after the last day out of the results.
 */
#include "engine/HitTables.h"

#include "core/KqxsError.h"
#include "engine/BitRuns.h"
#include "engine/NumberOrder.h"
#include "engine/WideByteMasks.h"

#include <algorithm>
#include <bit>
#include <emmintrin.h>
#include <immintrin.h>

namespace {

// Bits of 64 bytes that satisfy compare(bytes), bit b for byte b; bytes(part)
// gives bytes 16 * part .. 16 * part + 15.
template <typename Bytes, typename Compare> uint64_t ByteMaskOf(Bytes bytes, Compare compare) {
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(compare(bytes(part))));
        // Each part fills its own 16 bits, so part 2 lands in bits 32..47 and byte b of the 64
        // ends up at bit b.
        mask |= static_cast<uint64_t>(bits & 0xFFFFu) << (16 * part);
    }
    return mask;
}

// The same for the 64 bytes at p.
template <typename Compare> uint64_t ByteMask(const uint8_t* p, Compare compare) {
    return ByteMaskOf(
        [p](int part) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part)); },
        compare);
}

// Tables over more words of days than this do their byte work on AVX-512.
constexpr int kWideFromWords = 8;

// Words of a day mask: enough for the days, rounded up to a count the kernel
// has a fixed-size path for (the extra words stay zero and count no day).
int MaskWords(int days) {
    // 300 days need 5 words and get 6; past 512 days the exact count is used.
    const int needed = (days + 63) / 64;
    for (int words : {1, 2, 3, 4, 6, 8})
        if (needed <= words)
            return words;
    return needed;
}

} // namespace

// Kernels only chooses how the work is done, through m_wide. The threshold may be zero or negative
// (every day hits) or above 255 (no day can).
HitTables::HitTables(const DayTable& table, int threshold, Kernels kernels)
    : m_days(table.days()), m_words(MaskWords(table.days())), m_threshold(threshold),
      m_kernels(kernels) {
    // At least one day is required: measures divides by m_days.
    if (m_days < 1)
        throw KqxsError(QStringLiteral("the day table holds no day"));

    int maxCount = 0;
    for (int d = 0; d < m_days; ++d) {
        int rowSum = 0;
        // Capping a whole day at 255 means that the sum over any distinct lô fits in a byte on
        // that day. The unsaturated byte additions in measureSet rely on this.
        for (int lo = 0; lo < DayTable::kColumns; ++lo) {
            const int32_t c = table.at(d, lo);
            if (c < 0)
                throw KqxsError(QStringLiteral("negative count on day %1").arg(d));
            rowSum += c;
            if (rowSum > 255)
                throw KqxsError(QStringLiteral("day %1 counts more than 255 prizes").arg(d));
            maxCount = std::max(maxCount, c);
        }
    }
    // Levels above the largest single count can never be reached.
    m_levels = threshold <= 0 ? 0 : std::min(threshold, maxCount);

    // The wide kernels take the threshold as a byte value, hence the limit of 255. With
    // kWideFromWords at 8, they start beyond 512 days.
    m_wide = kernels == Kernels::Fastest && m_words > kWideFromWords && threshold <= 255 &&
             WideByteMasks::Available();

    const int padded = paddedDays();
    // One bit per real day: 70 days fill word 0 and bits 0..5 of word 1. Masks made from bytes are
    // cut with this, because a padding byte of 0 would otherwise match a comparison with 0.
    m_valid.assign(m_words, 0);
    for (int i = 0; i < m_days; ++i)
        m_valid[i / 64] |= uint64_t{1} << (i % 64);

    m_counts.assign(static_cast<std::size_t>(100) * padded, 0);
    m_atLeast.assign(static_cast<std::size_t>(100) * m_levels * m_words, 0);
    m_totals.assign(100, 0);
    for (int pos = 0; pos < 100; ++pos) {
        const int lo = kNumberOrder[pos];
        uint8_t* bytes = m_counts.data() + static_cast<std::size_t>(pos) * padded;
        uint64_t* masks = m_atLeast.data() + static_cast<std::size_t>(pos) * m_levels * m_words;
        for (int i = 0; i < m_days; ++i) {
            // The table's last row is the newest day and becomes day 0, so runs read from bit 0
            // start at the present.
            const int c = table.at(m_days - 1 - i, lo);
            bytes[i] = static_cast<uint8_t>(c);
            m_totals[pos] += c;
            // A count of 2 with three levels sets the day in rows 1 and 2 but not in 3. The rows
            // are therefore nested, and "exactly c times" can be read as row c without row c + 1.
            for (int v = 1; v <= std::min(c, m_levels); ++v)
                masks[(v - 1) * m_words + i / 64] |= uint64_t{1} << (i % 64);
        }
    }

    // The same bits with the position running fastest: for one level and one day word, the 100 lô
    // lie side by side, so a pass over all of them reads one run of memory.
    m_atLeastPlanes.assign(m_atLeast.size(), 0);
    for (int pos = 0; pos < 100; ++pos)
        for (int v = 0; v < m_levels; ++v)
            for (int w = 0; w < m_words; ++w)
                m_atLeastPlanes[(static_cast<std::size_t>(v) * m_words + w) * 100 + pos] =
                    atLeast(pos)[v * m_words + w];

    // Row 100 stays zero and stands for "no lô left". It lets the loop start at position 99
    // without a special case, and it is why there are 101 rows. The walk must go downwards, since
    // each row is built from the one after it.
    m_suffixMax.assign(static_cast<std::size_t>(101) * padded, 0);
    for (int pos = 99; pos >= 0; --pos) {
        const uint8_t* own = counts(pos);
        const uint8_t* after = suffixMax(pos + 1);
        uint8_t* here = m_suffixMax.data() + static_cast<std::size_t>(pos) * padded;
        for (int i = 0; i < padded; ++i)
            here[i] = std::max(own[i], after[i]);
    }
    // Days on which at least one lô from this position on appears. It is built from the counts and
    // not from the "at least 1" rows, because those do not exist when m_levels is 0.
    m_suffixUnion.assign(static_cast<std::size_t>(101) * m_words, 0);
    for (int pos = 99; pos >= 0; --pos) {
        const uint8_t* own = counts(pos);
        for (int i = 0; i < m_days; ++i)
            if (own[i] > 0)
                m_suffixUnion[static_cast<std::size_t>(pos) * m_words + i / 64] |= uint64_t{1}
                                                                                   << (i % 64);
        for (int w = 0; w < m_words; ++w)
            m_suffixUnion[static_cast<std::size_t>(pos) * m_words + w] |=
                m_suffixUnion[static_cast<std::size_t>(pos + 1) * m_words + w];
    }
    // Entry m holds the sum of the m smallest or largest totals from this position on, which
    // bounds what m more lô can add to a set's total. If fewer than m lô are left, the sum stops
    // growing: with totals 5 and 9 left, the smallest sums are 5, 14, 14 and the largest 9, 14,
    // 14.
    m_largestTotals.assign(101, {});
    m_smallestTotals.assign(101, {});
    for (int pos = 0; pos < 100; ++pos) {
        std::vector<int64_t> rest(m_totals.begin() + pos, m_totals.end());
        std::sort(rest.begin(), rest.end());
        const int n = static_cast<int>(rest.size());
        for (int m = 1; m <= 10; ++m) {
            m_smallestTotals[pos][m] = m_smallestTotals[pos][m - 1] + (m <= n ? rest[m - 1] : 0);
            m_largestTotals[pos][m] = m_largestTotals[pos][m - 1] + (m <= n ? rest[n - m] : 0);
        }
    }
}

namespace {

template <int Words>
void CountAppearances(const uint64_t* rows, std::size_t stride, int words, const uint64_t* mask,
                      int from, int* out) {
    const int n = BitRuns::WordCount<Words>(words);
    for (int position = from; position < 100; ++position) {
        // The stride steps over all levels of a lô, so only its first row, "at least once", is
        // read.
        const uint64_t* appears = rows + static_cast<std::size_t>(position) * stride;
        int count = 0;
        for (int w = 0; w < n; ++w)
            count += std::popcount(appears[w] & mask[w]);
        out[position - from] = count;
    }
}

} // namespace

// Needs at least one level, as m_atLeast is empty without any. The result for position p goes to
// out[p - from], so out must hold 100 - from values.
void HitTables::appearancesWithin(const uint64_t* mask, int from, int* out) const {
    // A fixed word count lets the loop over a lô's words unroll.
    const uint64_t* rows = m_atLeast.data();
    const std::size_t stride = static_cast<std::size_t>(m_levels) * m_words;
    switch (m_words) {
    case 1:
        return CountAppearances<1>(rows, stride, m_words, mask, from, out);
    case 2:
        return CountAppearances<2>(rows, stride, m_words, mask, from, out);
    case 4:
        return CountAppearances<4>(rows, stride, m_words, mask, from, out);
    case 6:
        return CountAppearances<6>(rows, stride, m_words, mask, from, out);
    default:
        return CountAppearances<0>(rows, stride, m_words, mask, from, out);
    }
}

// A threshold of 0 or less goes to thresholdMask even on wide tables, since that is where the
// "every real day hits" case is handled. Counts must be readable for 64 bytes per mask word,
// padding included.
void HitTables::hitMask(const uint8_t* counts, uint64_t* out) const {
    if (m_wide && m_threshold >= 1)
        return WideByteMasks::AtLeast(counts, m_valid.data(), m_words, m_threshold, out);
    thresholdMask(out, [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + at));
    });
}

void HitTables::reachableMask(const uint8_t* prefixCounts, int position, int remaining,
                              uint64_t* out) const {
    // This is an upper bound: it lets the best single count of the day be used again for every lô
    // still to come. A clear bit proves that the day cannot be hit; a set bit promises nothing.
    // With a prefix count of 1, a best count of 2 and two lô remaining, the sum is 5, so a
    // threshold of 5 keeps the day and 6 drops it.
    const uint8_t* best = suffixMax(position);
    thresholdMask(out, [&](std::size_t at) {
        __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prefixCounts + at));
        const __m128i most = _mm_loadu_si128(reinterpret_cast<const __m128i*>(best + at));
        for (int r = 0; r < remaining; ++r)
            sum = _mm_adds_epu8(sum, most); // stops at 255, past every threshold
        return sum;
    });
}

template <typename Counts> void HitTables::thresholdMask(uint64_t* out, Counts counts) const {
    const int t = m_threshold;
    for (int w = 0; w < m_words; ++w) {
        if (t <= 0) {
            out[w] = m_valid[w];
        } else if (t > 255) {
            // A day's counts add up to at most 255, so no set can reach such a threshold.
            out[w] = 0;
        } else {
            const __m128i limit = _mm_set1_epi8(static_cast<char>(t));
            // Unsigned bytes: count >= t exactly when max(count, t) == count.
            out[w] =
                m_valid[w] &
                ByteMaskOf([&](int part) { return counts(64 * std::size_t(w) + 16 * part); },
                           [&](__m128i b) { return _mm_cmpeq_epi8(_mm_max_epu8(b, limit), b); });
        }
    }
}

// Row 0 gets the days already hit, row v those exactly v short. With threshold 3 and two levels, a
// count of 2 goes to row 1 and a count of 1 to row 2. A count of 0 goes to no row, because no
// single lô adds 3 on any day.
void HitTables::needMasks(const uint8_t* prefixCounts, uint64_t* out) const {
    hitMask(prefixCounts, out);
    const int t = m_threshold;
    if (m_wide) { // the threshold is at most 255, so is every t - v
        for (int v = 1; v <= m_levels; ++v)
            WideByteMasks::Equal(prefixCounts, m_valid.data(), m_words, t - v,
                                 out + static_cast<std::size_t>(v) * m_words);
        return;
    }
    for (int w = 0; w < m_words; ++w) {
        const uint8_t* p = prefixCounts + 64 * w;
        const uint64_t valid = m_valid[w];
        for (int v = 1; v <= m_levels; ++v) {
            const int need = t - v; // >= 0, as v <= t
            // No byte can equal such a value, and the cast below would wrap it: 256 would become 0
            // and match the days the prefix misses entirely.
            if (need > 255) {
                out[v * m_words + w] = 0;
                continue;
            }
            const __m128i value = _mm_set1_epi8(static_cast<char>(need));
            out[v * m_words + w] =
                valid & ByteMask(p, [&](__m128i b) { return _mm_cmpeq_epi8(b, value); });
        }
    }
}

// Unlike hitMask and needMasks, this goes to WideByteMasks without looking at m_wide; the choice
// of path is left to the caller.
void HitTables::needMasksOfSum(const uint8_t* a, const uint8_t* b, uint64_t* out) const {
    WideByteMasks::NeedMasksOfSum(a, b, m_valid.data(), m_words, m_threshold, m_levels, out);
}

namespace {

// needMasksAdding with Levels levels (the threshold): a day lacking v that the
// lô appears on exactly c times lacks v - c, a hit once c reaches v.
template <int Levels>
void AddMasks(const uint64_t* need, const uint64_t* atLeast, int words, uint64_t* out) {
    for (int w = 0; w < words; ++w) {
        uint64_t at[Levels + 2]; // at[c]: the lô there at least c times
        at[0] = ~uint64_t{0};
        for (int c = 1; c <= Levels; ++c)
            at[c] = atLeast[(c - 1) * words + w];
        at[Levels + 1] = 0;
        uint64_t hit = need[w];
        for (int v = 1; v <= Levels; ++v)
            hit |= need[v * words + w] & at[v];
        out[w] = hit;
        for (int u = 1; u <= Levels; ++u) {
            uint64_t lacking = 0;
            // Starts at v = u because a lô never increases what a day lacks. A day lacking 3 on
            // which the lô appears exactly twice passes need[3] & at[2] & ~at[3], and so lands in
            // row 1.
            for (int v = u; v <= Levels; ++v)
                lacking |= need[v * words + w] & at[v - u] & ~at[v - u + 1];
            out[u * words + w] = lacking;
        }
    }
}

// The same eight words at a time on AVX-512 (wide tables only); the last,
// partial group of eight through a mask.
template <int Levels>
__attribute__((target("avx512f"))) void
AddMasksAvx512(const uint64_t* need, const uint64_t* atLeast, int words, uint64_t* out) {
    // With 12 words, the second group uses lanes 0..3 only.
    const __mmask8 tail =
        words % 8 == 0 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << (words % 8)) - 1);
    for (int w = 0; w < words; w += 8) {
        const __mmask8 lanes = w + 8 <= words ? __mmask8{0xFF} : tail;
        __m512i at[Levels + 2];
        at[0] = _mm512_set1_epi64(-1);
        for (int c = 1; c <= Levels; ++c)
            at[c] = _mm512_maskz_loadu_epi64(lanes, atLeast + (c - 1) * words + w);
        at[Levels + 1] = _mm512_setzero_si512();
        __m512i lacks[Levels + 1];
        for (int v = 0; v <= Levels; ++v)
            lacks[v] = _mm512_maskz_loadu_epi64(lanes, need + v * words + w);
        __m512i hit = lacks[0];
        for (int v = 1; v <= Levels; ++v)
            hit = _mm512_ternarylogic_epi64(hit, lacks[v], at[v], 0xF8); // hit | (n & a)
        // The store is masked as well: the words after this row belong to the next level's row,
        // whose first words a full store would overwrite.
        _mm512_mask_storeu_epi64(out + w, lanes, hit);
        for (int u = 1; u <= Levels; ++u) {
            // 0x40 sets only the truth table entry for n = 1, a = 1, b = 0, which selects the days
            // where the lô appears exactly v - u times.
            __m512i lacking = _mm512_setzero_si512();
            for (int v = u; v <= Levels; ++v)
                lacking = _mm512_or_si512( // lacking | (n & a & ~b)
                    lacking, _mm512_ternarylogic_epi64(lacks[v], at[v - u], at[v - u + 1], 0x40));
            _mm512_mask_storeu_epi64(out + u * words + w, lanes, lacking);
        }
    }
}

template <int Levels>
void AddMasksOf(bool wide, const uint64_t* need, const uint64_t* atLeast, int words,
                uint64_t* out) {
    if (wide)
        AddMasksAvx512<Levels>(need, atLeast, words, out);
    else
        AddMasks<Levels>(need, atLeast, words, out);
}

} // namespace

// Relies on the levels reaching up to the threshold. With fewer, a day lacking more than m_levels
// is in no row, and it could not enter one after this lô brought it closer.
void HitTables::needMasksAdding(const uint64_t* need, int position, uint64_t* out) const {
    switch (m_levels) {
    case 0:
        std::copy(need, need + m_words, out);
        return;
    case 1:
        return AddMasksOf<1>(m_wide, need, atLeast(position), m_words, out);
    case 2:
        return AddMasksOf<2>(m_wide, need, atLeast(position), m_words, out);
    case 3:
        return AddMasksOf<3>(m_wide, need, atLeast(position), m_words, out);
    case 4:
        return AddMasksOf<4>(m_wide, need, atLeast(position), m_words, out);
    case 5:
        return AddMasksOf<5>(m_wide, need, atLeast(position), m_words, out);
    default: // 6: addsMasks() allows no more
        return AddMasksOf<6>(m_wide, need, atLeast(position), m_words, out);
    }
}

// p holds k positions in search order, not lô numbers. They must be distinct, or the byte sums
// could pass 255 and wrap.
SetMeasures HitTables::measureSet(const int* p, int k) const {
    const int padded = paddedDays();
    uint8_t countsOnStack[1024];
    std::vector<uint8_t> countsOnHeap;
    uint8_t* sum = countsOnStack;
    if (padded > 1024) {
        countsOnHeap.resize(static_cast<std::size_t>(padded));
        sum = countsOnHeap.data();
    }
    // The padding is cleared too, since hitMask reads whole 64-byte blocks.
    std::fill(sum, sum + padded, 0);
    int64_t setTotal = 0;
    for (int i = 0; i < k; ++i) {
        const uint8_t* column = counts(p[i]);
        for (int b = 0; b < padded; ++b)
            sum[b] = static_cast<uint8_t>(sum[b] + column[b]);
        setTotal += total(p[i]);
    }
    uint64_t hitsOnStack[16];
    std::vector<uint64_t> hitsOnHeap;
    uint64_t* hits = hitsOnStack;
    if (m_words > 16) {
        hitsOnHeap.resize(static_cast<std::size_t>(m_words));
        hits = hitsOnHeap.data();
    }
    hitMask(sum, hits);
    return measures(hits, setTotal);
}

// hits must have no bit set past the last day, because the popcount takes in all m_words words.
SetMeasures HitTables::measures(const uint64_t* hits, int64_t total) const {
    SetMeasures m;
    m.TongSoNhay = total;
    m.Win = BitRuns::PopCount<0>(hits, m_words);
    m.Miss = m_days - m.Win;
    m.TyLeWinHundredths = RoundedHundredths(static_cast<int64_t>(m.Win) * 100, m_days);
    // Runs from the newest day (bit 0) to the oldest; the first one is current.
    int64_t missSum = 0;
    int64_t missRuns = 0;
    // If days 0 and 1 miss, 2 hits, 3 to 5 miss and 6 hits, then DangGan is 2, MaxThong 1 and
    // MaxGan 3, and the average is taken over the single miss run of 3.
    for (int pos = 0; pos < m_days;) {
        const bool hit = (hits[pos / 64] >> (pos % 64)) & 1;
        const int end = BitRuns::NextChange(hits, m_days, pos, hit);
        const int length = end - pos;
        // The current run goes only into DangThong or DangGan. It is still open, so it counts
        // neither towards the longest runs nor towards the average.
        if (pos == 0) {
            (hit ? m.DangThong : m.DangGan) = length;
        } else if (hit) {
            m.MaxThong = std::max(m.MaxThong, length);
        } else {
            m.MaxGan = std::max(m.MaxGan, length);
            missSum += length;
            ++missRuns;
        }
        pos = end;
    }
    // How far the current miss run is from the longest earlier one, 3 - 2 = 1 in the example
    // above, and 0 once it has caught up.
    m.ChomGan = std::max(0, m.MaxGan - m.DangGan);
    // Without an earlier miss run there is nothing to average, and the check avoids a division by
    // zero.
    m.TyLeVeDeuHundredths = missRuns > 0 ? RoundedHundredths(missSum, missRuns) : 0;
    return m;
}
