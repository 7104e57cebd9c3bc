#include "update/TaskThreads.h"

#include "update/AbandonedTasks.h"

TaskThreads::~TaskThreads() {
    release();
}

void TaskThreads::start(std::shared_ptr<TaskState> state, std::function<void()> body) {
    std::unique_ptr<QThread> thread(QThread::create([state, body = std::move(body)]() mutable {
        body();
        body = nullptr;
        state->finish();
    }));
    thread->setObjectName(QStringLiteral("KQXS update"));
    thread->start();
    m_threads.push_back({std::move(thread), std::move(state)});
}

void TaskThreads::joinEnded() {
    std::erase_if(m_threads,
                  [](const Entry& entry) { return AbandonedTasks::JoinIfEnded(*entry.thread); });
}

void TaskThreads::release() {
    // A task abandoned by its coordinator, or one that ended, ends at once;
    // one the cancel gave up on may still hang on something that does not
    // heed the abort.
    for (Entry& entry : m_threads) {
        if (entry.state->cancelWaitExpired && !entry.thread->isFinished())
            AbandonedTasks::Adopt(std::move(entry.thread));
        else
            entry.thread->wait();
    }
    m_threads.clear();
}
