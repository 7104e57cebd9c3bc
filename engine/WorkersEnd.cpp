/*
 * Counts workers down, and the one that reaches zero sets the finished flag, runs the callback and
 * only then sets m_ended under the mutex, so finished() can be true while wait() still blocks.
 */
#include "WorkersEnd.h"

void WorkersEnd::arm(int workers, std::function<void()> onFinished) {
    m_onFinished = std::move(onFinished);
    m_running.store(workers);
    m_armed = true;
}

void WorkersEnd::leave() {
    if (m_running.fetch_sub(1) != 1)
        return;
    // The last worker out: everything the workers wrote is final.
    m_finished.store(true);
    if (m_onFinished)
        m_onFinished();
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_endedCondition.notify_all();
}

void WorkersEnd::wait() {
    if (!m_armed)
        return;
    std::unique_lock lock(m_mutex);
    m_endedCondition.wait(lock, [this] { return m_ended; });
}
