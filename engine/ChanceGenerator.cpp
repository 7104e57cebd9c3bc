#include "engine/ChanceGenerator.h"

namespace {
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
} // namespace

uint64_t ChanceGenerator::mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

ChanceGenerator::ChanceGenerator(uint64_t seed, uint64_t stream) {
    // SplitMix64 from a start of this seed and stream; its four outputs are
    // never all zero, the one state xoshiro256** cannot leave.
    uint64_t state = mix(seed + kGolden) ^ mix(stream * kGolden + 1);
    for (uint64_t& word : m_s) {
        state += kGolden;
        word = mix(state);
    }
}
