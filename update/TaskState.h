#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The end of one update task, waited for by CancelUpdate.
class TaskState {
public:
    void finish() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [this] { return m_finished; });
    }
    // A task that one cancel has already waited out is not waited for again:
    // closing the program cancels up to three times in a row, and a download
    // that hangs would otherwise hold the window for the sum of those waits.
    // Its coordinator does not wait for it either when it goes.
    std::atomic<bool> cancelWaitExpired{false};

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_finished = false;
};
