// kqxs-import ARCHIVE.csv [--db PATH]
// Writes every day of a results archive into the results file in one
// transaction; with any bad line, reports every bad line and writes nothing.
#include "ArchiveReader.h"
#include "FilePlaces.h"
#include "KQXSDatabase.h"
#include "KqxsError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print(FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

int usage() {
    print(stderr, QStringLiteral("usage: kqxs-import ARCHIVE.csv [--db PATH]"));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString archive;
    QString dbPath;
    for (int i = 0; i < args.size(); ++i) {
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
        KQXSDatabase db(dbPath, KQXSDatabase::OpenMode::CreateIfMissing);
        db.open();
        db.upsertAll(read.records);
        if (read.records.empty()) {
            print(stdout, QStringLiteral("0 days written"));
        } else {
            auto [first, last] = std::minmax_element(
                read.records.begin(), read.records.end(),
                [](const TKQXSRecord& a, const TKQXSRecord& b) { return a.NgayDate < b.NgayDate; });
            print(stdout, QStringLiteral("%1 days written, from %2 to %3")
                              .arg(read.records.size())
                              .arg(first->Ngay, last->Ngay));
        }
        return 0;
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("kqxs-import: ") + ErrorMessage(e));
        return 1;
    }
}
