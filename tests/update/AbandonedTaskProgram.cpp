// Destroys a coordinator while its task hangs in a pause that does not heed
// the abort, then lets the application object go; prints a line when each has
// gone, and whether the application object was still whole when the pause
// ended. Run by CoordinatorTest: the task must end before the application
// object tears down its parts, and so before main returns.
//
// Arguments: the results file, the settings file.
#include "core/NgayText.h"
#include "update/TKQXSAutoUpdater.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>

int main(int argc, char** argv) {
    // Outlives the application object, which the task may outlast a little.
    std::atomic<bool> pausing{false};
    {
        QCoreApplication app(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.size() != 3)
            return 2;
        TKQXSAutoUpdater::Environment environment;
        environment.configFile = arguments[2];
        environment.cancelWaitMs = 100;
        environment.retrySleep = [&pausing](int) {
            pausing = true;
            QThread::msleep(1000);
            std::fputs(QCoreApplication::instance() ? "pause ended, application object whole\n"
                                                    : "pause ended, application object gone\n",
                       stderr);
        };
        {
            TKQXSAutoUpdater updater(arguments[1], environment);
            updater.UpdateDateRange(DayNumberFromDate(QDate(2024, 3, 1)),
                                    DayNumberFromDate(QDate(2024, 3, 2)));
            while (!pausing)
                QThread::msleep(5);
        }
        std::fputs("coordinator gone\n", stderr);
    }
    std::fputs("application gone\n", stderr);
    return 0;
}
