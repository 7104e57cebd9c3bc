#pragma once

#include "engine/NumberOrder.h"

#include <array>
#include <chrono>
#include <cstdint>

// Whether testing a subtree's bounds pays, prefix level by prefix level, as
// measured while a worker walks. A test costs its time whether it closes the
// subtree or not and saves the walk of the sets it closes; where tests seldom
// close (a weak bound, a loose limit) they can cost more than the walk they
// spare. A level whose tests do not pay is walked without them, but still
// tested now and then, so that it is tested again once the limit has tightened.
// Skipping a test only means walking sets a test might have skipped: the kept
// sets stay the same.
//
// Test times are sampled with the clock (one test in kTimedEvery, and every
// test of a level that does not pay, so that it learns again soon); what a set
// of the walk costs is the worker's time so far over the sets it visited.
// Counts are halved now and then, so the recent tests weigh most.
class BoundPayoff {
public:
    using Clock = std::chrono::steady_clock;

    void start() {
        m_start = Clock::now();
        m_levels = {};
    }

    // Whether to test a subtree at this level (0 .. kMaxSetSize - 1).
    bool shouldTest(int level) {
        Level& l = m_levels[static_cast<std::size_t>(level)];
        if (l.pays || l.timed < kLearning)
            return true;
        return ++l.declined % kRetestEvery == 0;
    }
    // Whether to time the test about to run at this level.
    bool timeNext(int level) const {
        const Level& l = m_levels[static_cast<std::size_t>(level)];
        return !l.pays || l.tests % kTimedEvery == 0;
    }
    // A test at this level ran: it closed `skippedSets` sets (0 when it left
    // the subtree open), took `nanoseconds` when timed (else negative); the
    // worker has visited `visitedSets` sets so far.
    void record(int level, int64_t skippedSets, int64_t nanoseconds, int64_t visitedSets) {
        Level& l = m_levels[static_cast<std::size_t>(level)];
        ++l.tests;
        l.skippedSets += skippedSets;
        if (nanoseconds < 0)
            return;
        ++l.timed;
        l.timedNanoseconds += nanoseconds;
        if (l.timed % kDecideEvery == 0)
            decide(l, visitedSets);
    }

private:
    static constexpr int64_t kTimedEvery = 32;
    static constexpr int64_t kLearning = 16;   // timed tests before a level may go untested
    static constexpr int64_t kDecideEvery = 4; // timed tests between decisions
    static constexpr int64_t kRetestEvery = 32;
    static constexpr int64_t kHalveAt = 4096; // tests

    struct Level {
        int64_t tests = 0;
        int64_t skippedSets = 0;
        int64_t timed = 0;
        int64_t timedNanoseconds = 0;
        int64_t declined = 0;
        bool pays = true;
    };

    void decide(Level& l, int64_t visitedSets) {
        if (visitedSets <= 0) {
            l.pays = true;
        } else {
            // Tests pay when the sets one closes on average would take longer
            // to walk than a test takes: skipped / tests * setTime >= testTime.
            const double walked =
                std::chrono::duration<double, std::nano>(Clock::now() - m_start).count();
            const double perSet = walked / static_cast<double>(visitedSets);
            const double perTest =
                static_cast<double>(l.timedNanoseconds) / static_cast<double>(l.timed);
            l.pays = static_cast<double>(l.skippedSets) * perSet >=
                     perTest * static_cast<double>(l.tests);
        }
        if (l.tests >= kHalveAt) {
            l.tests /= 2;
            l.skippedSets /= 2;
            l.timed = (l.timed + 1) / 2;
            l.timedNanoseconds /= 2;
        }
    }

    Clock::time_point m_start{};
    std::array<Level, kMaxSetSize> m_levels{};
};
