#pragma once

#include "core/NgayText.h"

#include <QObject>
#include <QString>

// What an update task reports, emitted on the task's thread. The coordinator
// receives it through queued connections, so its handlers run on its own
// thread, in the order the task emitted, and the task never waits for them.
// The object belongs to the state the task shares with its coordinator, and
// may outlive the coordinator: its signals then reach nobody.
class TaskReports : public QObject {
    Q_OBJECT
signals:
    void progressed(DayNumber date, int processed, int total, const QString& message);
    void completed(bool success, int count, const QString& message);
};
