#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The life of a group of worker threads: start them, learn once that the last
// one has left its body, wait for that, join them. What the threads compute
// and how they are told to stop belong to the owner.
//
// Declare it as the owner's last member, so that it is destroyed (and its
// threads joined) before anything they use; the owner asks its threads to stop
// before that.
class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts count threads, thread i running body(i), and returns at once.
    // After the last body has returned, onFinished runs exactly once on that
    // thread; then wait() returns. onFinished must not destroy the owner nor
    // wait() for it. Throws KqxsError when the threads were already started.
    void start(int count, std::function<void(int)> body, std::function<void()> onFinished);
    bool started() const { return !m_threads.empty(); }
    // Every body has returned and onFinished has been called.
    bool isFinished() const { return m_finished.load(); }
    // Blocks until onFinished has returned; at once when nothing was started.
    void wait();
    // Joins every thread (they must be on their way out).
    void join();
    // The owner did the work on its own thread instead: finished, with
    // nothing to wait for.
    void markFinished() { m_finished.store(true); }

    // Worker threads of every group in the process whose body has not yet
    // returned: what the program itself still runs, whatever threads Qt or the
    // system keep (tests ask it after a window or a run is gone).
    static int liveThreads();

private:
    void bodyDone();

    std::function<void()> m_onFinished;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_finished{false};
    bool m_ended = false; // onFinished has returned; guarded by m_doneMutex
    std::mutex m_doneMutex;
    std::condition_variable m_doneCondition;
    std::vector<std::thread> m_threads;
};
