#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The end of a group of worker threads: each worker leaves once, and the last
// to leave marks the work finished, runs the owner's callback and wakes those
// who wait. The callback runs on that worker's thread, before any wait returns.
class WorkersEnd {
public:
    // Before the workers start: how many will leave, and what runs after the last.
    void arm(int workers, std::function<void()> onFinished);
    // Called by each worker as it ends.
    void leave();
    // Marks the work finished with no worker threads (nothing to wait for).
    void markFinished() { m_finished.store(true); }
    // Blocks until the last worker has left and the callback has returned;
    // returns at once when never armed.
    void wait();
    bool finished() const { return m_finished.load(); }

private:
    std::function<void()> m_onFinished;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_finished{false};
    bool m_armed = false;
    bool m_ended = false; // the callback has returned; guarded by m_mutex
    std::mutex m_mutex;
    std::condition_variable m_endedCondition;
};
