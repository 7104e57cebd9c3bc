#pragma once

#include "update/TaskState.h"

#include <QThread>
#include <functional>
#include <memory>
#include <vector>

// The threads of one coordinator's update tasks: the running task's, and
// those of earlier tasks not joined yet. Each task runs on a thread of its
// own, never on one of Qt's global pool: it waits on the network for long
// times, and Qt's painting waits for the threads of that pool.
class TaskThreads {
public:
    TaskThreads() = default;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    // Lets go of every thread as release() does.
    ~TaskThreads();

    // Runs `body` on a new thread. The body (and all it holds) is released on
    // that thread before `state` reports the task's end, so that whoever saw
    // the end holds the last reference to what the body shared.
    void start(std::shared_ptr<TaskState> state, std::function<void()> body);
    // Joins the threads of tasks that have ended. One still finishing (this
    // may run from its completion handler) is left for later.
    void joinEnded();
    // Joins every thread, except one whose task the cancel gave up on and
    // that still runs: that one goes on after its coordinator, and is joined
    // as the application object begins to go (AbandonedTasks).
    void release();

private:
    struct Entry {
        std::unique_ptr<QThread> thread;
        std::shared_ptr<TaskState> state;
    };
    std::vector<Entry> m_threads;
};
