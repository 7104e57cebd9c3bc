// kqxs-info [--db PATH]
// Loads the results file as the program does and prints its summary: how many
// days are stored, how many are usable for statistics, and the newest day.
#include "application/FilePlaces.h"
#include "core/DrawStore.h"
#include "tools/common/ToolMain.h"
#include "tools/common/ToolSupport.h"

#include <QLocale>
#include <QStringList>

namespace {

const char kUsage[] = "usage: kqxs-info [--db PATH]";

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
    const QStringList args = arguments.mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")))
        throw UsageError{};
    if (args.size() == 2 && args[0] == QLatin1String("--db"))
        return args[1];
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("unexpected arguments")};
    return {};
}

int PrintSummary(QString databasePath) {
    if (databasePath.isEmpty()) {
        QString error;
        databasePath = ReadyFilePlaces(true, &error).database;
        if (!error.isEmpty())
            PrintErr(QStringLiteral("kqxs-info: ") + error + u'\n');
    }
    PrintedMessages messages;
    DrawStore store(messages, databasePath);
    store.ConnectDatabase();
    store.LoadKQXSData();
    if (messages.failed)
        return 1;
    PrintOut(store.DataSummaryText(QLocale()) + u'\n');
    PrintOut(QStringLiteral("usable days: %1 of %2\n")
                 .arg(store.FFullLookupTable().days())
                 .arg(store.draws().size()));
    if (store.draws().empty())
        PrintOut(DrawStore::EmptyDataHint() + u'\n');
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QString databasePath;
    return RunToolMain(
        argc, argv,
        {.parse = [&](const QStringList& arguments) { databasePath = ParseOptions(arguments); },
         .refuse = [](const UsageError& error) { return ReportUsageLine(error, kUsage); },
         .run = [&] { return PrintSummary(databasePath); },
         .failurePrefix = QStringLiteral("kqxs-info: ")});
}
