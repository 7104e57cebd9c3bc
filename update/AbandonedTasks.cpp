/*
 * Holds threads that outlive their owner in one child of the application object, which Adopt
 * creates on first use. A later Adopt first drops the threads that have ended. Those still running
 * are waited for in Join, reached from the post routine or from the destructor.
 */
#include "update/AbandonedTasks.h"

#include <QCoreApplication>

bool AbandonedTasks::JoinIfEnded(QThread& thread) {
    // isFinished() can turn true shortly before the thread has wound down; wait() covers that gap,
    // so the QThread may then be destroyed.
    return thread.isFinished() && thread.wait();
}

void AbandonedTasks::Adopt(std::unique_ptr<QThread> thread) {
    QCoreApplication* app = QCoreApplication::instance();
    // Only a child of the application object in its own thread: without
    // one, the abandoned task is waited for here.
    if (!app || QThread::currentThread() != app->thread()) {
        thread->wait();
        return;
    }
    auto* tasks = app->findChild<AbandonedTasks*>(QString(), Qt::FindDirectChildrenOnly);
    if (!tasks) {
        tasks = new AbandonedTasks(app);
        qAddPostRoutine(&AbandonedTasks::JoinAll);
    }
    std::erase_if(tasks->m_threads,
                  [](const std::unique_ptr<QThread>& t) { return JoinIfEnded(*t); });
    tasks->m_threads.push_back(std::move(thread));
}

AbandonedTasks::~AbandonedTasks() {
    qRemovePostRoutine(&AbandonedTasks::JoinAll);
    Join();
}

void AbandonedTasks::JoinAll() {
    if (QCoreApplication* app = QCoreApplication::instance())
        if (auto* tasks = app->findChild<AbandonedTasks*>(QString(), Qt::FindDirectChildrenOnly))
            tasks->Join();
}

void AbandonedTasks::Join() {
    for (const std::unique_ptr<QThread>& thread : m_threads)
        thread->wait();
    // Emptied so that a second Join, from the destructor after the post routine, finds nothing to
    // wait for.
    m_threads.clear();
}
