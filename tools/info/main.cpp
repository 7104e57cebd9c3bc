// kqxs-info: loads the results file as the program does and prints its
// summary: how many days are stored, how many are usable for statistics, and
// the newest day.
#include "application/FilePlaces.h"
#include "core/DrawStore.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace {

// Passes the store's messages on to stderr and remembers that there was one, which lets
// PrintSummary turn a message from connecting or loading into an exit status. The flag is never
// cleared, so one object serves one attempt.
class PrintedMessages : public MessageSink {
public:
    void showMessage(const QString& text) override {
        PrintErr(text + u'\n');
        failed = true;
    }
    bool failed = false;
};

// The results file of --db; empty: where the program keeps it.
QString ParseOptions(const QStringList& arguments) {
    ProgramCommandLine line(
        QStringLiteral("kqxs-info"),
        QStringLiteral("In tóm tắt file kết quả: số ngày đã lưu, số ngày dùng được cho thống kê "
                       "và ngày mới nhất."),
        {QStringLiteral("kqxs-info\nTóm tắt KQXS.db của chương trình."),
         QStringLiteral("kqxs-info --db ~/KQXS.db\nTóm tắt một file kết quả khác.")});
    const QCommandLineOption db{
        "db", QStringLiteral("File kết quả (mặc định: KQXS.db của chương trình)."), "PATH"};
    line.add(db);
    line.parse(arguments);
    // A bare path, as in "kqxs-info KQXS.db", is refused: ignoring it would summarise the default
    // file instead of the one named.
    if (!line.positional().isEmpty())
        line.refuse(QStringLiteral("tham số thừa: %1").arg(line.positional().first()));
    return line.value(db);
}

int PrintSummary(QString databasePath) {
    if (databasePath.isEmpty()) {
        QString error;
        databasePath = ReadyFilePlaces(true, &error).database;
        // An error here is only reported; the path that came back is still tried, and the file
        // check below decides.
        if (!error.isEmpty())
            PrintErr(QStringLiteral("kqxs-info: ") + error + u'\n');
    }
    if (!QFileInfo(databasePath).isFile()) {
        PrintErr(QStringLiteral("kqxs-info: không tìm thấy file %1\n").arg(databasePath));
        return kExitFileMissing;
    }
    // Declared before the store that is given it, so it is destroyed after the store.
    PrintedMessages messages;
    DrawStore store(messages, databasePath);
    store.ConnectDatabase();
    if (messages.failed || !store.isConnected())
        return kExitFileMissing;
    store.LoadKQXSData();
    // Connecting left the flag unset, so a message seen here came from loading.
    if (messages.failed)
        return kExitFileMissing;
    PrintOut(store.DataSummaryText(QLocale()) + u'\n');
    PrintOut(QStringLiteral("Ngày dùng được: %1 trên %2\n")
                 .arg(store.FFullLookupTable().days())
                 .arg(store.draws().size()));
    // An empty results file is no failure: the hint goes to stdout and the status stays kExitDone.
    if (store.draws().empty())
        PrintOut(DrawStore::EmptyDataHint() + u'\n');
    return kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    // Shared by both lambdas: parse fills it before run reads it.
    QString databasePath;
    return RunToolMain(
        argc, argv,
        {.program = QStringLiteral("kqxs-info"),
         .parse = [&](const QStringList& arguments) { databasePath = ParseOptions(arguments); },
         .run = [&] { return PrintSummary(databasePath); }});
}
