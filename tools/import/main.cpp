// kqxs-import: writes every new or changed day of a results archive into the
// results file in one transaction; with any bad line (the first 20 are named),
// an archive without a day, or a results file that fails SQLite's quick check,
// reports it and writes nothing. A day whose draw cannot be published yet
// (today before 18:45) is a bad line.
#include "application/FilePlaces.h"
#include "core/ArchiveImporter.h"
#include "core/ArchiveReader.h"
#include "core/KQXSDatabase.h"
#include "core/PublicationTime.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Options {
    QString archive;
    QString databasePath; // empty: where the program keeps it
};

Options ParseOptions(const QStringList& arguments) {
    ProgramCommandLine line(
        QStringLiteral("kqxs-import"),
        QStringLiteral("Ghi mọi ngày mới hoặc đã đổi của một file lưu trữ kết quả (CSV, có thể "
                       "nén gzip) vào file kết quả trong một giao dịch. Có dòng sai thì báo (20 "
                       "dòng đầu) và không ghi gì. File kết quả chưa có thì được tạo."),
        {QStringLiteral("kqxs-import xsmb.csv.gz\nGhi các ngày của file lưu trữ vào KQXS.db của "
                        "chương trình."),
         QStringLiteral("kqxs-import --db ~/KQXS.db ketqua.csv\nGhi vào một file kết quả khác "
                        "(tạo nó nếu chưa có).")});
    const QCommandLineOption db{
        "db", QStringLiteral("File kết quả (mặc định: KQXS.db của chương trình)."), "PATH"};
    line.add(db);
    line.addPositional(QStringLiteral("ARCHIVE"),
                       QStringLiteral("File lưu trữ: mỗi dòng một ngày, YYYY-MM-DD rồi 27 giải."),
                       QStringLiteral("ARCHIVE.csv[.gz]"));
    line.parse(arguments);
    const QStringList positional = line.positional();
    if (positional.isEmpty())
        line.refuse(QStringLiteral("thiếu file lưu trữ"));
    if (positional.size() > 1)
        line.refuse(QStringLiteral("tham số thừa: %1").arg(positional[1]));
    return {positional.first(), line.value(db)};
}

int Import(Options& o) {
    if (!QFileInfo(o.archive).isFile()) {
        PrintErr(QStringLiteral("kqxs-import: không tìm thấy file %1\n").arg(o.archive));
        return kExitFileMissing;
    }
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
            PrintErr(QStringLiteral("… và còn nữa\nhơn %1 dòng sai; không ghi gì\n")
                         .arg(read.errors.size()));
        else
            PrintErr(QStringLiteral("%1 dòng sai; không ghi gì\n").arg(read.errors.size()));
        return kExitFailed;
    }
    PrintOut(ArchiveImporter::summaryText(ArchiveImporter::write(read.records, o.databasePath)) +
             u'\n');
    return kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    return RunToolMain(
        argc, argv,
        {.program = QStringLiteral("kqxs-import"),
         .parse = [&](const QStringList& arguments) { options = ParseOptions(arguments); },
         .run = [&] { return Import(options); }});
}
