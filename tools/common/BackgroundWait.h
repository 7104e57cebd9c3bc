#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

// The main thread's wait for background work (a run, a backtest) that reports
// its end through finishedCallback(). Every 100 ms a Ctrl+C (see
// CatchInterrupt) is passed on to `stop`; after the first second, when stderr is
// a terminal, `progress` is shown there on one line with the seconds so far, and
// the line is cleared at the end.
class BackgroundWait {
public:
    // To be called once, on any thread, when the work has ended.
    std::function<void()> finishedCallback();
    void wait(const std::function<void()>& stop, const std::function<QString()>& progress);

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};
