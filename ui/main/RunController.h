#pragma once

#include "engine/ResultRow.h"
#include "engine/StatisticRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DayTable;
class QTimer;

// What the window shows when a run ends: its order and row count, read from
// its inputs at that moment (they may differ from those the run started with).
struct CollectionChoice {
    ResultSlot sortSlot = ResultSlot::TongSoNhay;
    int sortDirection = -1;
    int count = 0;
};

// The life of one statistics run at a time, for the main window: its start
// (with the guard against a click that arrives while the start lets pending
// events run), the progress ticks, the stop, the end and the shutdown at close.
//
// The engine's workers never reach the window: the controller reads their
// atomic progress counter on its 500 ms timer and learns that they ended from
// one queued call, then tells the window through its signals, all on the
// window's thread.
//
// A run asked for N rows (at most a buffer) looks for just the N best sets in
// its own order. Should the window's choice at the end ask for more, or another
// order, the run holds too little to answer it; the controller then walks the
// sets once more, each worker keeping the best of its block as a full walk does,
// and delivers the end after that walk (the progress starts again from 0). The
// rows are then those the blocks' buffers give for that choice.
class RunController : public QObject {
    Q_OBJECT
public:
    explicit RunController(QObject* parent = nullptr);
    // Stops and joins the workers of a run still going; signals nothing.
    ~RunController() override;

    // Starting, running or delivering its end (the window's FIsProcessing).
    bool isBusy() const { return m_state != State::Idle; }
    bool hasWorkers() const { return m_run != nullptr; }
    // The progress timer is running (only while workers run).
    bool isTicking() const;
    int64_t total() const { return m_total; }
    // Sets decided so far by the current run (0 when it has no workers).
    int64_t progress() const;
    // Whole seconds since the start of the current or last run.
    int elapsedSeconds() const;

    // Starts a run: busyChanged(true), the progress reset, one round of pending
    // events, then `prepare` cuts the day table the workers will read (nullptr:
    // too few days, the start ends quietly; the table must stay unchanged until
    // the run ends), then the timer and the workers. A click handled during that
    // round stops the start (see stop) or even begins another one; this start
    // then goes no further. An error ends the start with startFailed.
    void start(const RunSettings& settings, const std::function<const DayTable*()>& prepare);
    // Stops the current run. Running: the workers are asked to stop and joined,
    // and ended(true) delivers the rows gathered so far before this returns.
    // Starting: the start goes no further. Either way the controller is idle
    // after it; a late end of the stopped run is ignored.
    void stop();
    // Lets the workers go without delivering their end (closing the window).
    void shutDown();
    // Reads the choice the end will be collected with (unset: the run's own).
    void setCollectionChoice(std::function<CollectionChoice()> read) {
        m_readChoice = std::move(read);
    }

    // The rows of the ending run, merged, ordered, cut to count and numbered
    // from 1; valid only inside a handler of ended.
    std::vector<ResultRow> collect(ResultSlot sortSlot, int sortDirection, int count) const;

signals:
    void busyChanged(bool busy);
    // Every 500 ms while the workers run.
    void progressed(int64_t done, int64_t total, int elapsedSeconds);
    // Once per run whose workers started: they have all ended (stopped: the user
    // stopped them). busyChanged(false) follows.
    void ended(bool stopped);
    // An error while preparing or starting, with its message; busyChanged(false)
    // follows.
    void startFailed(const QString& message);

private:
    enum class State { Idle, Starting, Running, Ending };

    void finished(quint64 runId);
    void startRun(const DayTable& table, const RunSettings& settings);
    void end(bool stopped);
    void setIdle();

    State m_state = State::Idle;
    quint64 m_runId = 0; // the current run's; a start or an end with another id is overtaken
    std::unique_ptr<StatisticRun> m_run;
    std::function<CollectionChoice()> m_readChoice;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    int64_t m_total = 0;
};
