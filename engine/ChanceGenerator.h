#pragma once

#include <cstdint>

// The random source of chance histories: xoshiro256** (Blackman and Vigna,
// 2018), its state filled by SplitMix64 from a seed and a stream number.
//
// Every chance history draws from a stream of its own, worked out from the seed
// and the history's index alone, so the lô of a history never depend on which
// worker draws it, in what order, or how many workers there are. The stream
// number goes through SplitMix64's finaliser, a bijection, before it meets the
// seed: neighbouring histories start far apart in the generator's state.
class ChanceGenerator {
public:
    ChanceGenerator(uint64_t seed, uint64_t stream);

    uint64_t next() {
        const uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // A lô, uniform over 0..99: Lemire's multiply-and-shift, with the rare low
    // products that would favour some lô drawn again, so that no lô is favoured
    // at all.
    int lo() {
        constexpr uint64_t kRange = 100;
        constexpr uint64_t kReject = (0 - kRange) % kRange; // 2^64 mod 100
        unsigned __int128 product = static_cast<unsigned __int128>(next()) * kRange;
        while (static_cast<uint64_t>(product) < kReject)
            product = static_cast<unsigned __int128>(next()) * kRange;
        return static_cast<int>(product >> 64);
    }

    // SplitMix64's output function (Steele, Lea and Flood): a bijection of 64-bit words.
    static uint64_t mix(uint64_t z);

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t m_s[4];
};
