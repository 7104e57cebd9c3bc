#pragma once

#include <QThreadPool>
#include <algorithm>

// Extra threads for Qt's global thread pool while something of ours may hold
// some of them for a long time.
//
// Qt's raster painting hands the spans of a large area to the global pool and
// waits for them. The update coordinator runs its task and its day steps on
// that same pool, where they wait on the network, on the fetcher's lock, or
// for the main thread to run their deliveries. On a machine with few cores
// they can hold every thread of the pool, and then no window paints (or the
// main thread waits for ever) until they let go. The room adds as many
// threads as the coordinator may hold, and takes them away again when it goes.
class ThreadPoolRoom {
public:
    explicit ThreadPoolRoom(int threads)
        : m_pool(QThreadPool::globalInstance()), m_threads(std::max(threads, 1)) {
        m_pool->setMaxThreadCount(m_pool->maxThreadCount() + m_threads);
    }
    ~ThreadPoolRoom() { m_pool->setMaxThreadCount(m_pool->maxThreadCount() - m_threads); }
    ThreadPoolRoom(const ThreadPoolRoom&) = delete;
    ThreadPoolRoom& operator=(const ThreadPoolRoom&) = delete;

private:
    QThreadPool* m_pool;
    int m_threads;
};
