// kqxs-update: brings the results file up to date without a window, for use
// from a scheduler. Reads and writes KQXSUpdater.ini and KQXSUpdater.log where
// the program keeps them (FilePlaces), like the program.
//
//   kqxs-update [--db PATH] [--from YYYY-MM-DD --to YYYY-MM-DD [--verify]]
//               [--busy-timeout MS]
//
// --verify asks again for every stored day of the range too; a day whose
// sources now agree on other prizes is replaced (listed as "Mended: ...").
//
// Progress and a completed update's summary go to stdout; a failed update,
// the days not stored with their reasons and a settings file that cannot be
// read go to stderr. The update side's debug lines only with KQXS_DEBUG set.
//
// Exit status: 0 when every day of the range is stored or known to have no
// draw; 1 otherwise (the days not stored are listed with their reasons, or one
// line says the results file cannot be read); 2 for a usage error, a range
// after the latest published draw or before 2005-01-01, or a missing results
// file.

#include "application/FilePlaces.h"
#include "application/RunStatusText.h"
#include "core/KQXSDatabase.h"
#include "core/NgayText.h"
#include "tools/common/ToolMain.h"
#include "update/TKQXSAutoUpdater.h"
#include "update/UpdateLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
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

// The command line: QCommandLineParser's options and what they say.
class UpdateOptions {
public:
    UpdateOptions();
    // Throws UsageError for a refused command line, with an empty message for --help.
    void parse(const QStringList& arguments);
    // --help: the parser's help text; otherwise the message after the program's name.
    int refuse(const UsageError& error);

    std::optional<std::pair<DayNumber, DayNumber>> range;
    bool verify = false;
    TKQXSAutoUpdater::Environment environment;
    bool databaseGiven() const { return m_parser.isSet(m_db); }
    QString databasePath() const { return m_parser.value(m_db); }

private:
    QCommandLineParser m_parser;
    const QCommandLineOption m_db{QStringLiteral("db"),
                                  QStringLiteral("Results file (default: the program's KQXS.db)."),
                                  QStringLiteral("PATH")};
    const QCommandLineOption m_from{QStringLiteral("from"),
                                    QStringLiteral("First day of a range to fill."),
                                    QStringLiteral("YYYY-MM-DD")};
    const QCommandLineOption m_to{QStringLiteral("to"),
                                  QStringLiteral("Last day of a range to fill."),
                                  QStringLiteral("YYYY-MM-DD")};
    const QCommandLineOption m_verify{
        QStringLiteral("verify"),
        QStringLiteral("Also ask again for every stored day of the range; a day whose sources "
                       "now agree on other prizes is replaced.")};
    const QCommandLineOption m_busy{
        QStringLiteral("busy-timeout"),
        QStringLiteral("How long a write waits for a results file another program holds "
                       "locked, in milliseconds (default 10000)."),
        QStringLiteral("MS")};
};

UpdateOptions::UpdateOptions() {
    m_parser.setApplicationDescription(
        QStringLiteral("Fetches missing draw days into the results file."));
    m_parser.addHelpOption();
    m_parser.addOptions({m_db, m_from, m_to, m_verify, m_busy});
}

void UpdateOptions::parse(const QStringList& arguments) {
    if (!m_parser.parse(arguments))
        throw UsageError{m_parser.errorText()};
    if (m_parser.isSet(QStringLiteral("help")))
        throw UsageError{};
    if (!m_parser.positionalArguments().isEmpty())
        throw UsageError{
            QStringLiteral("unexpected argument %1").arg(m_parser.positionalArguments().first())};
    if (m_parser.isSet(m_from) != m_parser.isSet(m_to))
        throw UsageError{QStringLiteral("--from and --to go together")};
    if (m_parser.isSet(m_from)) {
        const DayNumber from = ParseNgayText(m_parser.value(m_from));
        const DayNumber to = ParseNgayText(m_parser.value(m_to));
        if (from == 0 || to == 0)
            throw UsageError{QStringLiteral("dates are written YYYY-MM-DD")};
        if (from > to)
            throw UsageError{QStringLiteral("--from is later than --to")};
        range.emplace(from, to);
    }
    verify = m_parser.isSet(m_verify);
    if (verify && !range)
        throw UsageError{QStringLiteral("--verify needs --from and --to")};
    if (m_parser.isSet(m_busy)) {
        bool ok = false;
        environment.dao.busyTimeoutMs = m_parser.value(m_busy).toInt(&ok);
        if (!ok || environment.dao.busyTimeoutMs < 0)
            throw UsageError{QStringLiteral("--busy-timeout takes a number of milliseconds")};
    }
}

int UpdateOptions::refuse(const UsageError& error) {
    if (error.message.isEmpty()) {
        out() << m_parser.helpText();
        out().flush();
        return 0;
    }
    err() << "kqxs-update: " << error.message << Qt::endl;
    return kExitUsage;
}

int Update(UpdateOptions& options) {
    // The settings and the log follow the rule even with --db.
    QString placesError;
    const FilePlaces places = ReadyFilePlaces(!options.databaseGiven(), &placesError);
    if (!placesError.isEmpty())
        err() << "kqxs-update: " << placesError << Qt::endl;
    const QString databasePath = options.databaseGiven() ? options.databasePath() : places.database;
    options.environment.configFile = places.settings;
    if (!QFile::exists(databasePath))
        throw UsageError{QStringLiteral("results file %1 not found").arg(databasePath)};

    const auto& range = options.range;
    std::optional<bool> succeeded;
    std::vector<std::pair<DayNumber, QString>> notStored;
    {
        TKQXSAutoUpdater updater(databasePath, options.environment);
        // The run goes on with the defaults, but the user learns why the
        // values written there are not used.
        if (const QString problem =
                RunStatusText::SettingsProblemText(places.settings, updater.SettingsReadError());
            !problem.isEmpty())
            err() << "kqxs-update: " << problem << Qt::endl;
        // Days after the latest published draw, or before the history the
        // program keeps, are never fetched.
        if (range)
            if (const QString problem = updater.RangeProblem(range->first, range->second);
                !problem.isEmpty())
                throw UsageError{QStringLiteral("range refused: ") + problem};
        updater.setOnProgress([](DayNumber date, int processed, int total, const QString& message) {
            out() << "[" << processed << "/" << total << "] ";
            if (date != 0)
                out() << FormatNgayText(date) << " ";
            out() << message << Qt::endl;
        });
        // The outcome goes where a scheduler looks for it: a failure on stderr.
        updater.setOnComplete([&succeeded](bool success, int count, const QString& message) {
            QTextStream& stream = success ? out() : err();
            stream << (success ? "Completed: " : "Failed: ") << message << " (" << count
                   << " dates)" << Qt::endl;
            succeeded = success;
            QCoreApplication::exit(0);
        });
        if (range && options.verify)
            updater.VerifyDateRange(range->first, range->second);
        else if (range)
            updater.UpdateDateRange(range->first, range->second);
        else
            updater.UpdateMissingDates();
        // With nothing to do the completion has already run.
        if (!succeeded)
            QCoreApplication::exec();
        for (DayNumber day : updater.DaysNotStored())
            notStored.emplace_back(day, updater.NotStoredReason(day));
        for (const QString& mended : updater.MendedDays())
            out() << "Mended: " << mended << Qt::endl;
    }
    // A completed update may still have left days out (refused pages, failed
    // writes, sources down): only a range that is whole counts as success.
    for (const auto& [day, reason] : notStored) {
        err() << "Not stored: " << FormatNgayText(day);
        if (!reason.isEmpty())
            err() << " (" << reason << ")";
        err() << Qt::endl;
    }
    return succeeded.value_or(false) && notStored.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The terminal gets the tool's own lines; the update side's debug lines
    // go to KQXSUpdater.log, and to the terminal only with KQXS_DEBUG set.
    ShowDebugLinesOnlyWhenAsked();
    UpdateOptions options;
    return RunToolMain(argc, argv,
                       {.parse =
                            [&](const QStringList& arguments) {
                                QCoreApplication::setApplicationName(QStringLiteral("kqxs-update"));
                                options.parse(arguments);
                            },
                        .refuse = [&](const UsageError& error) { return options.refuse(error); },
                        .run = [&] { return Update(options); },
                        .failurePrefix = QStringLiteral("kqxs-update: ")});
}
