// kqxs-import ARCHIVE.csv [--db PATH]
// Writes every new or changed day of a results archive into the results file in
// one transaction; with any bad line (the first 20 are named), an archive
// without a day, or a results file that fails SQLite's quick check, reports it
// and writes nothing. A day whose draw cannot be published yet (today before
// 18:45) is a bad line.
#include "application/FilePlaces.h"
#include "core/ArchiveImporter.h"
#include "core/ArchiveReader.h"
#include "core/KQXSDatabase.h"
#include "core/PublicationTime.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QDateTime>
#include <QStringList>

namespace {

const char kUsage[] = "usage: kqxs-import ARCHIVE.csv [--db PATH]";

struct Options {
    QString archive;
    QString databasePath; // empty: where the program keeps it
};

Options ParseOptions(const QStringList& arguments) {
    const QStringList args = arguments.mid(1);
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            throw UsageError{};
        if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            o.databasePath = args[++i];
        else if (args[i].startsWith(QLatin1String("-")) || !o.archive.isEmpty())
            throw UsageError{QStringLiteral("unexpected argument %1").arg(args[i])};
        else
            o.archive = args[i];
    }
    if (o.archive.isEmpty())
        throw UsageError{QStringLiteral("no archive given")};
    return o;
}

int Import(Options& o) {
    if (o.databasePath.isEmpty()) {
        QString error;
        o.databasePath = ReadyFilePlaces(true, &error).database;
        if (!error.isEmpty())
            PrintErr(QStringLiteral("kqxs-import: ") + error + u'\n');
    }
    const ArchiveReader::Result read =
        ArchiveReader::readFile(o.archive, LatestPublishedDay(QDateTime::currentDateTime()));
    if (!read.errors.empty()) {
        for (const auto& e : read.errors)
            PrintErr(QStringLiteral("%1:%2: %3\n").arg(o.archive).arg(e.line).arg(e.reason));
        if (read.moreErrors)
            PrintErr(QStringLiteral("… and more\nmore than %1 bad lines; nothing was written\n")
                         .arg(read.errors.size()));
        else
            PrintErr(
                QStringLiteral("%1 bad line(s); nothing was written\n").arg(read.errors.size()));
        return 1;
    }
    PrintOut(ArchiveImporter::summaryText(ArchiveImporter::write(read.records, o.databasePath)) +
             u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    return RunToolMain(
        argc, argv,
        {.parse = [&](const QStringList& arguments) { options = ParseOptions(arguments); },
         .refuse = [](const UsageError& error) { return ReportUsageLine(error, kUsage); },
         .run = [&] { return Import(options); },
         .failurePrefix = QStringLiteral("kqxs-import: ")});
}
