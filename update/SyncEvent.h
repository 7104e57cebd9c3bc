#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A signalled/non-signalled flag that threads can wait on with a time limit.
// An auto-reset event clears itself when it releases one waiter; a manual-reset
// event stays set until reset.
class SyncEvent {
public:
    enum class Reset { Auto, Manual };
    explicit SyncEvent(Reset mode) : m_auto(mode == Reset::Auto) {}

    void set() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_set = true;
        }
        if (m_auto)
            m_changed.notify_one();
        else
            m_changed.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = false;
    }
    bool isSet() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_set;
    }
    // True when the event was set within the time; an auto-reset event is then cleared.
    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_changed.wait_for(guard, timeout, [this] { return m_set; }))
            return false;
        if (m_auto)
            m_set = false;
        return true;
    }

private:
    const bool m_auto;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};
