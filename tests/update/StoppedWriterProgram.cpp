// Runs one range update whose writer ends the process inside its transaction,
// after the days are written and before the days to ask again are: what a
// kill at the worst moment leaves behind. Prints "stopping" first. Run by
// StoredDayTest.
//
// Arguments: the results file, the settings file, the first and last day
// (yyyy-mm-dd).
#include "core/NgayText.h"
#include "update/TKQXSAutoUpdater.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    TKQXSAutoUpdater::Environment environment;
    environment.configFile = arguments[2];
    environment.retrySleep = [](int) {};
    environment.dao.afterDaysWritten = [] {
        std::fputs("stopping\n", stderr);
        std::fflush(stderr);
        std::_Exit(3);
    };
    TKQXSAutoUpdater updater(arguments[1], environment);
    updater.setOnComplete([](bool, int, const QString&) { QCoreApplication::exit(0); });
    updater.UpdateDateRange(ParseNgayText(arguments[3]), ParseNgayText(arguments[4]));
    return QCoreApplication::exec();
}
