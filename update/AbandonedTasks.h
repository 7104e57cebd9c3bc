#pragma once

#include <QObject>
#include <QThread>
#include <memory>
#include <vector>

// Threads of update tasks that their coordinator went without: a cancel that
// gave up on them left them running. Their coordinator abandoned them first,
// so each aborts its download, skips its pauses and hands nothing more to the
// main thread, and ends soon. They are held by a child of the application
// object and joined as its destruction begins, from a post routine: later,
// once the application object has torn down its own parts, Qt (its SQL
// connections among others) is no longer safe to use from another thread,
// and a task still finishing its last query there crashes the program.
class AbandonedTasks : public QObject {
    Q_OBJECT
public:
    static void Adopt(std::unique_ptr<QThread> thread);
    // Joins a thread that has ended; false while it still runs.
    static bool JoinIfEnded(QThread& thread);
    ~AbandonedTasks() override;

private:
    explicit AbandonedTasks(QObject* parent) : QObject(parent) {}
    // The post routine: the application object is still whole when it runs.
    static void JoinAll();
    void Join();

    std::vector<std::unique_ptr<QThread>> m_threads;
};
