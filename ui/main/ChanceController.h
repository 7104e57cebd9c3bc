#pragma once

#include "application/ChanceText.h"
#include "engine/ChanceRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

class QTimer;

// The chance histories behind the main window's last run, one piece of work at
// a time: its start, its progress every 500 ms, its stop and its end, all on
// the window's thread. The ChanceRun's workers never reach the window: the
// controller reads their counters on its timer and learns of their end from
// one queued call.
//
// A stop (STOP, a new run, closing the window) ends the work at once and
// delivers nothing: a stopped piece of work leaves no shares behind.
class ChanceController : public QObject {
    Q_OBJECT
public:
    explicit ChanceController(QObject* parent = nullptr);
    // Stops and joins the workers; signals nothing.
    ~ChanceController() override;

    bool isRunning() const { return m_run != nullptr; }

    // Stops any work still going (stopped() is emitted for it), then searches
    // the histories for rows whose values are `observed`. A setting the search
    // refuses throws KqxsError and leaves the controller idle.
    void start(const ChanceSettings& settings, std::vector<int64_t> observed);
    // Ends the work at once; stopped() follows when there was some.
    void stop();

signals:
    // Every 500 ms while the histories are searched: how many are done, of how
    // many, their sets evaluated and the time since the start.
    void progressed(const ChanceProgress& progress);
    // All histories searched: per row, how many were as good.
    void finished(const std::vector<int64_t>& counts, int histories);
    void stopped();

private:
    void ended(quint64 id);
    ChanceProgress currentProgress() const;

    std::unique_ptr<ChanceRun> m_run;
    quint64 m_id = 0; // the current work's; an end with another id is overtaken
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock; // since the current work's start
};
