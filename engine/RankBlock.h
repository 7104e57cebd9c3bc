#pragma once

#include <cstdint>

// Every worker keeps this many best rows of its block.
inline constexpr int kMaxBufferSize = 50000;

// One contiguous block of ranks, both ends included.
struct RankBlock {
    int64_t first = 0;
    int64_t last = 0;
    int64_t size() const { return last - first + 1; }
    bool operator==(const RankBlock&) const = default;
};
