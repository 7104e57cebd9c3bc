/*
 * Checks bit-mask primitives that count hits, measure runs and find misses, where bit 0 is the
 * newest day and a set bit is a hit. Small masks with results worked out by hand cover the edges:
 * empty and full words, runs over word borders, and windows that end inside a word. The last test
 * then compares the primitives with slow loops that go bit by bit, on 2000 random masks of one to
 * four words. Functions for one word and for several are held to the same results where both
 * apply.
 */
#include "engine/BitRuns.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace BitRuns;

namespace {

// A mask written bit 0 first ('1' set), padded with zeros to `words` words.
std::vector<uint64_t> Bits(const std::string& text, int words = 1) {
    // The text reads from the lowest bit up, the reverse of a binary number: "00101" sets bits 2
    // and 4, the value 20. It must not be longer than 64 * words, as the index into the mask isn't
    // checked.
    std::vector<uint64_t> mask(static_cast<std::size_t>(words), 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '1')
            mask[i / 64] |= uint64_t{1} << (i % 64);
    return mask;
}

// Bits lo..hi (inclusive) set.
std::vector<uint64_t> Span(int lo, int hi, int words) {
    // Bit i lives in word i / 64 at place i % 64, so Span(70, 70, 2) sets bit 6 of the second
    // word. A hi below lo gives an empty mask; hi must stay under 64 * words.
    std::vector<uint64_t> mask(static_cast<std::size_t>(words), 0);
    for (int i = lo; i <= hi; ++i)
        mask[static_cast<std::size_t>(i / 64)] |= uint64_t{1} << (i % 64);
    return mask;
}

bool Bit(const std::vector<uint64_t>& x, int i) {
    return (x[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1;
}

// The plain definitions the primitives must match.
int PlainLongestRun(const std::vector<uint64_t>& x) {
    // The count falls back to 0 at each clear bit and carries on from one word to the next:
    // "0110111001" has runs of 2, 3 and 1, so the result is 3.
    int longest = 0, run = 0;
    for (int i = 0; i < 64 * static_cast<int>(x.size()); ++i) {
        run = Bit(x, i) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

int PlainRunCount(const std::vector<uint64_t>& x) {
    // A run is counted at its lowest bit, the one with no set bit below it. The test for i == 0
    // comes first so that bit -1 is never read.
    int runs = 0;
    for (int i = 0; i < 64 * static_cast<int>(x.size()); ++i)
        runs += Bit(x, i) && (i == 0 || !Bit(x, i - 1));
    return runs;
}

// Days 0..days-1 valid; completed misses are the misses above the lowest hit.
std::vector<uint64_t> PlainCompletedMisses(const std::vector<uint64_t>& hits, int days) {
    std::vector<uint64_t> out(hits.size(), 0);
    // Misses before the first hit found belong to the run still going on and are left out. With
    // hits on days 2, 5 and 6 of eight, days 3, 4 and 7 are set and days 0 and 1 are not.
    bool hitBelow = false;
    for (int i = 0; i < days; ++i) {
        if (Bit(hits, i))
            hitBelow = true;
        else if (hitBelow)
            out[static_cast<std::size_t>(i / 64)] |= uint64_t{1} << (i % 64);
    }
    return out;
}

// Masks with runs of every length: random runs of ones and zeros.
std::vector<uint64_t> RandomRuns(std::mt19937& rng, int words) {
    std::vector<uint64_t> x(static_cast<std::size_t>(words), 0);
    std::uniform_int_distribution<int> length(1, 80);
    std::bernoulli_distribution one(0.5);
    for (int i = 0; i < 64 * words;) {
        // Gives pieces of 1 to 9 bits or of 2 to 81, so masks mix short runs with ones longer than
        // a word. Neighbouring pieces of the same value join into still longer runs. A piece has
        // at least one bit, so the loop always ends.
        const int n = length(rng) % (one(rng) ? 9 : 81) + 1;
        const bool set = one(rng);
        for (int j = i; j < std::min(i + n, 64 * words); ++j)
            if (set)
                x[static_cast<std::size_t>(j / 64)] |= uint64_t{1} << (j % 64);
        i += n;
    }
    return x;
}

} // namespace

TEST(BitRuns, CountsAndTrailingMisses) {
    struct Case {
        const char* bits;
        int words, days;
        int popCount, trailingMisses, runCount, longest;
    };
    // With no hit, the trailing misses equal the days of the window, not the 64 bits of the word:
    // 40 in the last case.
    const Case cases[] = {
        {"", 1, 5, 0, 5, 0, 0},          {"1", 1, 1, 1, 0, 1, 1},
        {"00101", 1, 5, 2, 2, 2, 1},     {"0110111001", 1, 10, 6, 1, 3, 3},
        {"0000000", 1, 40, 0, 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::vector<uint64_t> x = Bits(c.bits, c.words);
        // The form with template argument 0 is called for any word count; those with 1 or 2 are
        // called only for masks of that many words and must give the same result.
        EXPECT_EQ(PopCount<0>(x.data(), c.words), c.popCount);
        EXPECT_EQ(TrailingMisses<0>(x.data(), c.words, c.days), c.trailingMisses);
        if (c.words == 1) {
            EXPECT_EQ(PopCount<1>(x.data(), 1), c.popCount);
            EXPECT_EQ(TrailingMisses<1>(x.data(), 1, c.days), c.trailingMisses);
            EXPECT_EQ(LongestRunOneWord(x[0]), c.longest);
        }
        EXPECT_EQ(RunCount(x.data(), c.words), c.runCount);
        EXPECT_EQ(LongestRunInWords(x.data(), c.words), c.longest);
    } // Bit 70 is the only hit: 70 misses in a row below it, across a border.
    const std::vector<uint64_t> x = Span(70, 70, 2);
    // All 64 bits of the first word and the 6 below bit 70 in the second: 64 + 6 = 70.
    EXPECT_EQ(TrailingMisses<0>(x.data(), 2, 100), 70);
    EXPECT_EQ(TrailingMisses<2>(x.data(), 2, 100), 70);
    EXPECT_EQ(PopCount<2>(x.data(), 2), 1);
}

TEST(BitRuns, LongestRunOneWordAtTheEdges) {
    struct Case {
        uint64_t x;
        int longest;
    };
    // A full word has no zero to end its run. The three F digits side by side make 12 bits, and
    // the last mask fills bits 32 to 62, which is 31.
    const Case cases[] = {{0, 0},
                          {~uint64_t{0}, 64},
                          {~uint64_t{0} >> 1, 63},
                          {~uint64_t{0} << 1, 63},
                          {uint64_t{1} << 63, 1},
                          {0x5555555555555555u, 1},
                          {0xF0F0FFF0F0F0F0F0u, 12},
                          {0x7FFFFFFF00000000u, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(LongestRunOneWord(c.x), c.longest) << std::hex << c.x;
}

TEST(BitRuns, CompletedMissesLeaveOutTheNewestMissRun) {
    struct Case {
        const char* hits;
        int days;
        const char* completed;
    };
    const Case cases[] = {
        {"00100110", 8, "00011001"}, // the two newest misses are the current run
        {"1001", 4, "0110"},         //
        {"", 6, ""},                 // nothing hit: every miss is current
        {"111", 3, ""},              // nothing missed
        {"0001", 6, "000011"},       // valid days beyond the hit are completed misses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        const std::vector<uint64_t> hits = Bits(c.hits);
        // The valid mask marks the days of the window; without it, the zeros above the last day
        // would look like misses.
        const std::vector<uint64_t> valid = Span(0, c.days - 1, 1);
        std::vector<uint64_t> out(1);
        CompletedMisses(hits.data(), valid.data(), 1, out.data());
        EXPECT_EQ(out, Bits(c.completed));
        EXPECT_EQ(CompletedMissesOneWord(hits[0], valid[0]), Bits(c.completed)[0]);
    }
    // A hit in the second word: the first word's misses are all current.
    const int days = 100;
    // Days 64 to 79 share a word with the hit but lie below it, so they are current as well. Only
    // 81 to 99 remain.
    const std::vector<uint64_t> hits = Span(80, 80, 2);
    std::vector<uint64_t> out(2);
    CompletedMisses(hits.data(), Span(0, days - 1, 2).data(), 2, out.data());
    EXPECT_EQ(out, Span(81, days - 1, 2));
}

TEST(BitRuns, RunTestsOnOneWord) {
    struct Case {
        const char* bits;
        int length;
        bool has;
        const char* starts;
    };
    // A start is a bit from which the whole length is set. In "1101111" with length 2, these are
    // bits 0, 3, 4 and 5; bit 1 has a zero above it, and bit 6 is the last one set.
    const Case cases[] = {
        {"0111110", 3, true, "0111"},    {"0111110", 5, true, "01"},
        {"0111110", 6, false, ""},       {"1101111", 1, true, "1101111"},
        {"1101111", 2, true, "1001110"}, {"1101111", 4, true, "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " length " << c.length);
        const uint64_t x = Bits(c.bits)[0];
        EXPECT_EQ(HasRunOneWord(x, c.length, 7), c.has);
        EXPECT_EQ(RunStartsOneWord(x, c.length), Bits(c.starts)[0]);
    }
    // A full word holds one run of 64, starting at bit 0, and none of 65. These lengths need care,
    // since shifting a 64-bit value by 64 or more is undefined in C++.
    EXPECT_TRUE(HasRunOneWord(~uint64_t{0}, 64, 7));
    EXPECT_FALSE(HasRunOneWord(~uint64_t{0}, 65, 7));
    EXPECT_EQ(RunStartsOneWord(~uint64_t{0}, 64), uint64_t{1});
    EXPECT_EQ(RunStartsOneWord(~uint64_t{0}, 65), uint64_t{0});
}

TEST(BitRuns, RunsAcrossWordBorders) {
    const int words = 3;
    struct Case {
        int lo, hi; // the one run of the mask
        int length;
        bool has;
    };
    // The run 60..130 takes 4 bits of the first word, all 64 of the second and 3 of the third, 71
    // in all. The run 32..95 is 64 long yet fills no word, so looking for a full word would not
    // find it. Length 0 is always met.
    const Case cases[] = {
        {60, 130, 71, true}, {60, 130, 72, false}, {32, 95, 64, true},   {32, 95, 65, false},
        {0, 191, 191, true}, {0, 191, 192, true},  {0, 191, 193, false}, {63, 64, 2, true},
        {63, 64, 3, false},  {5, 5, 0, true},      {5, 5, 1, true},
    };
    std::vector<uint64_t> scratch(2 * words);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " length " << c.length);
        const std::vector<uint64_t> x = Span(c.lo, c.hi, words);
        EXPECT_EQ(HasRunInWords(x.data(), words, c.length, scratch.data()), c.has);
        EXPECT_EQ(LongestRunInWords(x.data(), words), c.hi - c.lo + 1);
        EXPECT_EQ(RunCount(x.data(), words), 1);
    }
    std::vector<uint64_t> shifted(words);
    const std::vector<uint64_t> x = Span(60, 130, words);
    // 70 is one whole word and 6 bits: bits 60 to 69 drop out and 70 to 130 move to 0 to 60. The
    // shift by 64 below moves whole words only, with no bits to carry between neighbours.
    ShiftDown(x.data(), words, 70, shifted.data());
    EXPECT_EQ(shifted, Span(0, 60, words));
    ShiftDown(x.data(), words, 64, shifted.data());
    EXPECT_EQ(shifted, Span(0, 66, words));
}

TEST(BitRuns, NextChangeFindsRunEnds) {
    const std::vector<uint64_t> x = Span(3, 70, 2);
    // The last argument is the value of the run at the start position; the result is the first
    // position with the other value, or the bit limit if there is none. So 3 to 70 ends at 71, and
    // the zeros after it end at 100, not at 128.
    EXPECT_EQ(NextChange(x.data(), 100, 0, false), 3);
    EXPECT_EQ(NextChange(x.data(), 100, 3, true), 71);
    EXPECT_EQ(NextChange(x.data(), 100, 71, false), 100);
    EXPECT_EQ(NextChange(x.data(), 50, 10, true), 50); // the run outlasts nbits
}

// Every primitive against its plain definition on masks of random runs, one to
// four words.
TEST(BitRuns, MatchThePlainDefinitionsOnRandomMasks) {
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 2000; ++trial) {
        const int words = 1 + trial % 4;
        const std::vector<uint64_t> x = RandomRuns(rng, words);
        const int longest = PlainLongestRun(x);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " longest " << longest);
        ASSERT_EQ(LongestRunInWords(x.data(), words), longest);
        ASSERT_EQ(RunCount(x.data(), words), PlainRunCount(x));
        std::vector<uint64_t> scratch(2 * static_cast<std::size_t>(words));
        // The lengths just around the longest run are where the answer flips. For a mask without
        // any set bit they are -1, 0 and 1, and the first two must count as present.
        for (int length : {longest - 1, longest, longest + 1}) {
            ASSERT_EQ(HasRunInWords(x.data(), words, length, scratch.data()), length <= longest)
                << length;
            if (words == 1 && length >= 1 && length <= 65) {
                ASSERT_EQ(HasRunOneWord(x[0], length, 7), length <= longest) << length;
                uint64_t starts = 0;
                // The bound keeps a run from reaching past bit 63; for length 65 the loop doesn't
                // run at all and no start is expected.
                for (int i = 0; i + length <= 64; ++i) {
                    bool all = true;
                    for (int j = i; j < i + length; ++j)
                        all = all && Bit(x, j);
                    starts |= static_cast<uint64_t>(all) << i;
                }
                ASSERT_EQ(RunStartsOneWord(x[0], length), starts) << length;
            }
        }
        // Takes off 0 to 63 days, so the window often ends inside the last word but always reaches
        // into it.
        const int days = 64 * words - trial % 64;
        std::vector<uint64_t> completed(static_cast<std::size_t>(words));
        // Here x may still have hits past the last day; they must not change the result, as the
        // plain loop stops at that day.
        CompletedMisses(x.data(), Span(0, days - 1, words).data(), words, completed.data());
        ASSERT_EQ(completed, PlainCompletedMisses(x, days));
        // Hit masks hold no day beyond the window.
        std::vector<uint64_t> hits = x;
        const std::vector<uint64_t> valid = Span(0, days - 1, words);
        for (int w = 0; w < words; ++w)
            hits[static_cast<std::size_t>(w)] &= valid[static_cast<std::size_t>(w)];
        // The limit on days stops the search when the window has no hit, and the expected value is
        // then days itself.
        int trailing = 0;
        while (trailing < days && !Bit(hits, trailing))
            ++trailing;
        ASSERT_EQ(TrailingMisses<0>(hits.data(), words, days), trailing);
    }
}
