/*
 * Holds the calling thread until the callback sets m_done, which is guarded by m_mutex; work that
 * ended before wait() began makes it return at once.
 */
#include "tools/common/BackgroundWait.h"

#include "tools/common/ToolSupport.h"

#include <QElapsedTimer>
#include <chrono>
#include <unistd.h>

std::function<void()> BackgroundWait::finishedCallback() {
    return [this] {
        std::lock_guard lock(m_mutex);
        m_done = true;
        // Notified under the lock, so the waiter cannot leave wait() while m_ended is still in use
        // here.
        m_ended.notify_all();
    };
}

void BackgroundWait::wait(const std::function<void()>& stop,
                          const std::function<QString()>& progress) {
    QElapsedTimer clock;
    clock.start();
    const bool showProgress = isatty(STDERR_FILENO);
    bool progressShown = false;
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            // The mutex is free only during this sleep; stop and progress run with it held, so
            // neither may call the finished callback itself.
            m_ended.wait_for(lock, std::chrono::milliseconds(100));
            if (Interrupted())
                stop();
            if (!m_done && showProgress && clock.elapsed() > 1000) {
                PrintErr(
                    QStringLiteral("\r%1  %2 giây ").arg(progress()).arg(clock.elapsed() / 1000));
                progressShown = true;
            }
        }
    }
    if (progressShown)
        PrintErr(QStringLiteral("\r\x1b[K"));
}
