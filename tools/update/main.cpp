// kqxs-update: brings the results file up to date without a window, for use
// from a scheduler. Reads and writes KQXSUpdater.ini and KQXSUpdater.log where
// the program keeps them (FilePlaces), like the program.
//
//   kqxs-update [--db PATH] [--from YYYY-MM-DD --to YYYY-MM-DD] [--busy-timeout MS]
//
// Exit status: 0 when every day of the range is stored or known to have no
// draw; 1 otherwise (the days not stored are listed with their reasons, or one
// line says the results file cannot be read); 2 for a usage error, a range
// after the latest published draw or before 2005-01-01, or a missing results
// file.

#include "application/FilePlaces.h"
#include "core/KQXSDatabase.h"
#include "core/NgayText.h"
#include "update/TKQXSAutoUpdater.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usageError(const QString& message) {
    err() << "kqxs-update: " << message << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kqxs-update"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fetches missing draw days into the results file."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("Results file (default: the program's "
                                                     "KQXS.db)."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption fromOption(QStringLiteral("from"),
                                        QStringLiteral("First day of a range to fill."),
                                        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption toOption(QStringLiteral("to"),
                                      QStringLiteral("Last day of a range to fill."),
                                      QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption busyOption(
        QStringLiteral("busy-timeout"),
        QStringLiteral("How long a write waits for a results file another program holds "
                       "locked, in milliseconds (default 10000)."),
        QStringLiteral("MS"));
    parser.addOptions({dbOption, fromOption, toOption, busyOption});
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(fromOption) != parser.isSet(toOption))
        return usageError(QStringLiteral("--from and --to go together"));

    std::optional<std::pair<DayNumber, DayNumber>> range;
    if (parser.isSet(fromOption)) {
        const DayNumber from = ParseNgayText(parser.value(fromOption));
        const DayNumber to = ParseNgayText(parser.value(toOption));
        if (from == 0 || to == 0)
            return usageError(QStringLiteral("dates are written YYYY-MM-DD"));
        if (from > to)
            return usageError(QStringLiteral("--from is later than --to"));
        range.emplace(from, to);
    }
    TKQXSAutoUpdater::Environment environment;
    if (parser.isSet(busyOption)) {
        bool ok = false;
        environment.dao.busyTimeoutMs = parser.value(busyOption).toInt(&ok);
        if (!ok || environment.dao.busyTimeoutMs < 0)
            return usageError(QStringLiteral("--busy-timeout takes a number of milliseconds"));
    }
    // The settings and the log follow the rule even with --db.
    QString placesError;
    const FilePlaces places = ReadyFilePlaces(!parser.isSet(dbOption), &placesError);
    if (!placesError.isEmpty())
        err() << "kqxs-update: " << placesError << Qt::endl;
    const QString databasePath = parser.isSet(dbOption) ? parser.value(dbOption) : places.database;
    environment.configFile = places.settings;
    if (!QFile::exists(databasePath))
        return usageError(QStringLiteral("results file %1 not found").arg(databasePath));

    std::optional<bool> succeeded;
    std::vector<std::pair<DayNumber, QString>> notStored;
    {
        TKQXSAutoUpdater updater(databasePath, environment);
        // Days after the latest published draw, or before the history the
        // program keeps, are never fetched.
        if (range)
            if (const QString problem = updater.RangeProblem(range->first, range->second);
                !problem.isEmpty())
                return usageError(QStringLiteral("range refused: ") + problem);
        updater.setOnProgress([](DayNumber date, int processed, int total, const QString& message) {
            out() << "[" << processed << "/" << total << "] ";
            if (date != 0)
                out() << FormatNgayText(date) << " ";
            out() << message << Qt::endl;
        });
        updater.setOnComplete([&succeeded](bool success, int count, const QString& message) {
            out() << (success ? "Completed: " : "Failed: ") << message << " (" << count << " dates)"
                  << Qt::endl;
            succeeded = success;
            QCoreApplication::exit(0);
        });
        if (range)
            updater.UpdateDateRange(range->first, range->second);
        else
            updater.UpdateMissingDates();
        // With nothing to do the completion has already run.
        if (!succeeded)
            QCoreApplication::exec();
        for (DayNumber day : updater.DaysNotStored())
            notStored.emplace_back(day, updater.NotStoredReason(day));
    }
    // A completed update may still have left days out (refused pages, failed
    // writes, sources down): only a range that is whole counts as success.
    for (const auto& [day, reason] : notStored) {
        out() << "Not stored: " << FormatNgayText(day);
        if (!reason.isEmpty())
            out() << " (" << reason << ")";
        out() << Qt::endl;
    }
    return succeeded.value_or(false) && notStored.empty() ? 0 : 1;
}
