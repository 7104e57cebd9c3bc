/*
 * Runs a group of threads and counts them down as their bodies return; the one that brings the
 * counter to zero sets the finished flag, runs the callback and then wakes wait(). Because the
 * flag comes first, isFinished() can be true while wait() still blocks. The threads are still
 * ending after that wake-up, so join() is needed before they are destroyed.
 */
#include "engine/WorkerThreads.h"

#include "core/KqxsError.h"

namespace {
std::atomic<int> g_liveThreads{0};
} // namespace

int WorkerThreads::liveThreads() {
    return g_liveThreads.load();
}

WorkerThreads::~WorkerThreads() {
    join();
}

void WorkerThreads::start(int count, std::function<void(int)> body,
                          std::function<void()> onFinished) {
    if (!m_threads.empty() || m_finished.load())
        throw KqxsError(QStringLiteral("the workers have already been started"));
    m_onFinished = std::move(onFinished);
    // Stored before the first thread exists, because a quick body may count down while later
    // threads are still being started.
    m_running.store(count);
    m_threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        g_liveThreads.fetch_add(1);
        m_threads.emplace_back([this, body, i] {
            body(i);
            bodyDone();
            // Falls only after bodyDone(), so the thread running onFinished still counts as live,
            // and wait() may return just before the drop.
            g_liveThreads.fetch_sub(1);
        });
    }
}

void WorkerThreads::bodyDone() {
    if (m_running.fetch_sub(1) != 1)
        return;
    // The last one out: whatever the bodies wrote is final.
    m_finished.store(true);
    if (m_onFinished)
        m_onFinished();
    {
        std::lock_guard lock(m_doneMutex);
        m_ended = true;
    }
    m_doneCondition.notify_all();
}

void WorkerThreads::wait() {
    if (m_threads.empty())
        return;
    std::unique_lock lock(m_doneMutex);
    m_doneCondition.wait(lock, [this] { return m_ended; });
}

void WorkerThreads::join() {
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}
