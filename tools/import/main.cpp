// kqxs-import ARCHIVE.csv [--db PATH]
// Writes every new or changed day of a results archive into the results file in
// one transaction; with any bad line, or a results file that fails SQLite's
// quick check, reports it and writes nothing.
#include "application/FilePlaces.h"
#include "core/ArchiveImporter.h"
#include "core/ArchiveReader.h"
#include "core/KQXSDatabase.h"
#include "core/KqxsError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

const char kUsage[] = "usage: kqxs-import ARCHIVE.csv [--db PATH]";

int usage() {
    print(stderr, QString::fromLatin1(kUsage));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString archive;
    QString dbPath;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            print(stdout, QString::fromLatin1(kUsage));
            return 0;
        }
        if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            dbPath = args[++i];
        else if (args[i].startsWith(QLatin1String("-")) || !archive.isEmpty())
            return usage();
        else
            archive = args[i];
    }
    if (archive.isEmpty())
        return usage();
    if (dbPath.isEmpty()) {
        QString error;
        dbPath = ReadyFilePlaces(true, &error).database;
        if (!error.isEmpty())
            print(stderr, QStringLiteral("kqxs-import: ") + error);
    }

    try {
        const ArchiveReader::Result read = ArchiveReader::readFile(archive);
        if (!read.errors.empty()) {
            for (const auto& e : read.errors)
                print(stderr, QStringLiteral("%1:%2: %3").arg(archive).arg(e.line).arg(e.reason));
            print(stderr,
                  QStringLiteral("%1 bad line(s); nothing was written").arg(read.errors.size()));
            return 1;
        }
        print(stdout, ArchiveImporter::summaryText(ArchiveImporter::write(read.records, dbPath)));
        return 0;
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("kqxs-import: ") + ErrorMessage(e));
        return 1;
    }
}
